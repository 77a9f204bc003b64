#include "platform/media/StoredPhoto.h"

#include <algorithm>
#include <utility>

#include "platform/graphics/HeifDecoder.h"
#include "platform/graphics/WebpDecoder.h"

namespace media {
namespace {

using graphics::ImageFormat;

// The size a file's header gives, in the stored picture's own directions.
std::optional<graphics::PixelSize> storedSizeOf(std::span<const std::uint8_t> bytes,
                                                ImageFormat format) {
    switch (format) {
        case ImageFormat::JPEG:
        case ImageFormat::PNG:
            return graphics::imagePixelSize(bytes);
        case ImageFormat::WebP:
            return graphics::webpPixelSize(bytes);
        case ImageFormat::HEIC:
            return graphics::heifPixelSize(bytes);
        case ImageFormat::Unknown:
            break;
    }
    return std::nullopt;
}

graphics::ImageOrientation orientationOf(std::span<const std::uint8_t> bytes, ImageFormat format) {
    if (format == ImageFormat::JPEG)
        return graphics::jpegOrientation(bytes);
    if (format == ImageFormat::WebP)
        return graphics::webpOrientation(bytes);
    if (format == ImageFormat::HEIC)
        return graphics::heifOrientation(bytes);
    return graphics::ImageOrientation::Upright;
}

}  // namespace

StoredPhoto::StoredPhoto(std::vector<std::uint8_t> bytes, ImageFormat format,
                         graphics::PixelSize stored, graphics::ImageOrientation orientation)
    : bytes_(std::move(bytes)), format_(format), stored_(stored), orientation_(orientation) {}

std::optional<StoredPhoto> StoredPhoto::open(std::vector<std::uint8_t> bytes) {
    const ImageFormat format = graphics::detectFormat(bytes);
    const auto size = storedSizeOf(bytes, format);
    if (!size)
        return std::nullopt;
    const auto orientation = orientationOf(bytes, format);
    return StoredPhoto(std::move(bytes), format, *size, orientation);
}

std::optional<graphics::PixelSize> StoredPhoto::uprightSizeFromHead(
    std::span<const std::uint8_t> head) {
    const ImageFormat format = graphics::detectFormat(head);
    // A HEIC's boxes may lie anywhere in the file: its size is read from the whole of it.
    if (format == ImageFormat::HEIC)
        return std::nullopt;
    auto size = storedSizeOf(head, format);
    if (size && graphics::swapsAxes(orientationOf(head, format)))
        std::swap(size->width, size->height);
    return size;
}

graphics::PixelSize StoredPhoto::upright() const {
    return graphics::swapsAxes(orientation_) ? graphics::PixelSize{stored_.height, stored_.width}
                                             : stored_;
}

bool StoredPhoto::decodesReduced() const {
    return format_ == ImageFormat::JPEG || format_ == ImageFormat::WebP;
}

std::optional<graphics::Image> StoredPhoto::decodeUpright(graphics::DecodeFailure* why) const {
    switch (format_) {
        case ImageFormat::WebP:
            if (auto image = graphics::decodeWebp(bytes_, 1, nullptr, nullptr,
                                                  graphics::kMaximumImagePixels, why))
                return graphics::orientedImage(*image, orientation_);
            return std::nullopt;
        case ImageFormat::HEIC:
            if (auto image = graphics::decodeHeif(bytes_, graphics::kMaximumImagePixels, why))
                return graphics::orientedImage(*image, orientation_);
            return std::nullopt;
        default:
            return graphics::decodeImageUpright(bytes_, orientation_,
                                                graphics::kMaximumImagePixels, why);
    }
}

std::optional<graphics::Image> StoredPhoto::decodeLeaving(int atLeast, bool alongLonger,
                                                          graphics::DecodeFailure* why) const {
    const int length = alongLonger ? std::max(stored_.width, stored_.height)
                                   : std::min(stored_.width, stored_.height);
    const int reduction = graphics::decodeReductionFor(length, atLeast);
    switch (format_) {
        case ImageFormat::WebP:
            return graphics::decodeWebp(bytes_, reduction, nullptr, nullptr,
                                        graphics::kMaximumImagePixels, why);
        case ImageFormat::HEIC:
            return graphics::decodeHeif(bytes_, graphics::kMaximumImagePixels, why);
        default:
            return graphics::decodeImageReduced(bytes_, reduction, why);
    }
}

std::optional<graphics::Image> StoredPhoto::decodeRegion(int reduction, graphics::PixelRect region,
                                                         graphics::PixelRect* origin,
                                                         graphics::DecodeFailure* why) const {
    switch (format_) {
        case ImageFormat::WebP:
            return graphics::decodeWebp(bytes_, reduction, &region, origin,
                                        graphics::kMaximumImagePixels, why);
        case ImageFormat::HEIC: {
            auto whole = graphics::decodeHeif(bytes_, graphics::kMaximumImagePixels, why);
            if (whole && origin)
                *origin = graphics::PixelRect{0, 0, whole->width(), whole->height()};
            return whole;
        }
        default:
            return graphics::decodeImageRegion(bytes_, reduction, region, origin, why);
    }
}

graphics::PixelRect StoredPhoto::storedPart(int x0, int y0, int x1, int y1) const {
    using O = graphics::ImageOrientation;
    const int w = stored_.width, h = stored_.height;
    switch (orientation_) {
        case O::MirroredAcross:
            return {w - x1, y0, x1 - x0, y1 - y0};
        case O::Turned180:
            return {w - x1, h - y1, x1 - x0, y1 - y0};
        case O::MirroredDown:
            return {x0, h - y1, x1 - x0, y1 - y0};
        case O::Transposed:
            return {y0, x0, y1 - y0, x1 - x0};
        case O::Turned90:
            return {y0, h - x1, y1 - y0, x1 - x0};
        case O::Transversed:
            return {w - y1, h - x1, y1 - y0, x1 - x0};
        case O::Turned270:
            return {w - y1, x0, y1 - y0, x1 - x0};
        case O::Upright:
            break;
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace media
