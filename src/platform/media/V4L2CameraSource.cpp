#include "platform/media/V4L2CameraSource.h"

#include <fcntl.h>
#include <linux/videodev2.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/graphics/ImageIO.h"

namespace media {
namespace {

foundation::Error deviceCameraError(long code, const std::string& message) {
    return foundation::Error(kCameraErrorDomain, code,
                             {{foundation::kLocalizedDescriptionKey, message}});
}

int xioctl(int fd, unsigned long request, void* arg) {
    int r;
    do {
        r = ioctl(fd, request, arg);
    } while (r < 0 && errno == EINTR);
    return r;
}

std::uint8_t clamp8(int v) {
    return static_cast<std::uint8_t>(std::clamp(v, 0, 255));
}

graphics::Image fromYUYV(const std::uint8_t* data, std::size_t size, unsigned width,
                         unsigned height) {
    graphics::Image image(static_cast<int>(width), static_cast<int>(height));
    const std::size_t needed = static_cast<std::size_t>(width) * height * 2;
    if (size < needed) {
        return graphics::Image();
    }
    for (unsigned y = 0; y < height; ++y) {
        const std::uint8_t* row = data + static_cast<std::size_t>(y) * width * 2;
        for (unsigned x = 0; x + 1 < width; x += 2) {
            const int y0 = row[x * 2] - 16, u = row[x * 2 + 1] - 128, y1 = row[x * 2 + 2] - 16,
                      v = row[x * 2 + 3] - 128;
            const int ys[2] = {y0, y1};
            for (int k = 0; k < 2 && x + k < width; ++k) {
                const int c = 298 * ys[k];
                auto* p = image.pixel(static_cast<int>(x + k), static_cast<int>(y));
                p[0] = clamp8((c + 409 * v + 128) >> 8);
                p[1] = clamp8((c - 100 * u - 208 * v + 128) >> 8);
                p[2] = clamp8((c + 516 * u + 128) >> 8);
                p[3] = 255;
            }
        }
    }
    return image;
}

}  // namespace

V4L2CameraSource::V4L2CameraSource(std::string devicePath) : path_(std::move(devicePath)) {}

V4L2CameraSource::~V4L2CameraSource() {
    std::lock_guard lock(mutex_);
    stopLocked();
}

bool V4L2CameraSource::isCaptureDevice(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    v4l2_capability cap{};
    bool ok = xioctl(fd, VIDIOC_QUERYCAP, &cap) == 0;
    if (ok) {
        const unsigned caps =
            (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;
        ok = (caps & V4L2_CAP_VIDEO_CAPTURE) && (caps & V4L2_CAP_STREAMING);
    }
    ::close(fd);
    return ok;
}

CameraCapabilities V4L2CameraSource::capabilities() const {
    CameraCapabilities c;
    c.focusPointOfInterest = false;
    c.exposurePointOfInterest = false;
    return c;
}

bool V4L2CameraSource::lockForConfiguration(foundation::Error* error) {
    std::lock_guard lock(mutex_);
    return fd_ >= 0 || startLocked(error);
}

bool V4L2CameraSource::startLocked(foundation::Error* error) {
    fd_ = ::open(path_.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) {
        if (error)
            *error = deviceCameraError(errno == EBUSY ? kCameraBusy : kCameraDeviceFailed,
                                       path_ + ": " + std::strerror(errno));
        return false;
    }
    v4l2_format format{};
    format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    format.fmt.pix.width = 1280;
    format.fmt.pix.height = 960;
    format.fmt.pix.pixelformat = V4L2_PIX_FMT_MJPEG;
    format.fmt.pix.field = V4L2_FIELD_ANY;
    if (xioctl(fd_, VIDIOC_S_FMT, &format) < 0 ||
        format.fmt.pix.pixelformat != V4L2_PIX_FMT_MJPEG) {
        format.fmt.pix.width = 640;
        format.fmt.pix.height = 480;
        format.fmt.pix.pixelformat = V4L2_PIX_FMT_YUYV;
        if (xioctl(fd_, VIDIOC_S_FMT, &format) < 0 ||
            format.fmt.pix.pixelformat != V4L2_PIX_FMT_YUYV) {
            if (error)
                *error =
                    deviceCameraError(kCameraDeviceFailed, path_ + ": no MJPEG or YUYV format");
            stopLocked();
            return false;
        }
    }
    width_ = format.fmt.pix.width;
    height_ = format.fmt.pix.height;
    pixelFormat_ = format.fmt.pix.pixelformat;

    v4l2_requestbuffers request{};
    request.count = 4;
    request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    request.memory = V4L2_MEMORY_MMAP;
    if (xioctl(fd_, VIDIOC_REQBUFS, &request) < 0 || request.count < 2) {
        if (error)
            *error = deviceCameraError(kCameraDeviceFailed, path_ + ": no streaming buffers");
        stopLocked();
        return false;
    }
    for (unsigned i = 0; i < request.count; ++i) {
        v4l2_buffer buffer{};
        buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buffer.memory = V4L2_MEMORY_MMAP;
        buffer.index = i;
        if (xioctl(fd_, VIDIOC_QUERYBUF, &buffer) < 0) {
            if (error)
                *error = deviceCameraError(kCameraDeviceFailed, path_ + ": cannot query a buffer");
            stopLocked();
            return false;
        }
        void* start =
            mmap(nullptr, buffer.length, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, buffer.m.offset);
        if (start == MAP_FAILED) {
            if (error)
                *error = deviceCameraError(kCameraDeviceFailed, path_ + ": cannot map a buffer");
            stopLocked();
            return false;
        }
        buffers_.push_back({start, buffer.length});
        if (xioctl(fd_, VIDIOC_QBUF, &buffer) < 0) {
            if (error)
                *error = deviceCameraError(kCameraDeviceFailed, path_ + ": cannot queue a buffer");
            stopLocked();
            return false;
        }
    }
    v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (xioctl(fd_, VIDIOC_STREAMON, &type) < 0) {
        if (error)
            *error = deviceCameraError(kCameraDeviceFailed, path_ + ": cannot start streaming");
        stopLocked();
        return false;
    }
    return true;
}

void V4L2CameraSource::stopLocked() {
    if (fd_ >= 0) {
        v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        xioctl(fd_, VIDIOC_STREAMOFF, &type);
    }
    for (const auto& buffer : buffers_) {
        munmap(buffer.start, buffer.length);
    }
    buffers_.clear();
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

std::optional<graphics::Image> V4L2CameraSource::grabLocked(int timeoutMs,
                                                            foundation::Error* error) {
    if (fd_ < 0 && !startLocked(error)) {
        return std::nullopt;
    }
    pollfd p{fd_, POLLIN, 0};
    int ready;
    do {
        ready = poll(&p, 1, timeoutMs);
    } while (ready < 0 && errno == EINTR);
    if (ready <= 0) {
        return std::nullopt;
    }
    v4l2_buffer buffer{};
    buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    buffer.memory = V4L2_MEMORY_MMAP;
    if (xioctl(fd_, VIDIOC_DQBUF, &buffer) < 0) {
        if (errno != EAGAIN && error) {
            *error = deviceCameraError(kCameraDeviceFailed, path_ + ": " + std::strerror(errno));
        }
        return std::nullopt;
    }
    std::optional<graphics::Image> image;
    if (buffer.index < buffers_.size()) {
        const auto* data = static_cast<const std::uint8_t*>(buffers_[buffer.index].start);
        const std::size_t used =
            std::min<std::size_t>(buffer.bytesused, buffers_[buffer.index].length);
        if (pixelFormat_ == V4L2_PIX_FMT_MJPEG) {
            image = graphics::decodeImage(std::span<const std::uint8_t>(data, used));
        } else {
            auto converted = fromYUYV(data, used, width_, height_);
            if (!converted.empty())
                image = std::move(converted);
        }
    }
    xioctl(fd_, VIDIOC_QBUF, &buffer);
    if (image) {
        last_ = image;
    }
    return image;
}

std::optional<graphics::Image> V4L2CameraSource::previewFrame(foundation::Error* error) {
    std::lock_guard lock(mutex_);
    if (auto frame = grabLocked(0, error)) {
        return frame;
    }
    return last_;
}

std::optional<std::vector<std::uint8_t>> V4L2CameraSource::captureStill(foundation::Error* error) {
    std::lock_guard lock(mutex_);
    auto frame = grabLocked(2000, error);
    if (!frame) {
        frame = last_;
    }
    if (!frame) {
        if (error && error->domain.empty()) {
            *error = deviceCameraError(kCameraDeviceFailed, path_ + ": no picture came");
        }
        return std::nullopt;
    }
    return graphics::encodeJPEG(*frame, 0.9);
}

}  // namespace media
