/*
 * Keeps a bitmap as a size, a scale and a pointer to a counted block of pixels, and derives
 * cropped, masked and resized images from it. Copying an image adds one to the block's owner
 * count; release() takes one off and frees the block with its last holder. Reading the pixels
 * first runs a decode that is still pending; writing goes through makeOwn(), which also calls
 * copyPixels() when another image holds the block. A null block goes with zero width and height,
 * so the size and the pointer must change together.
 */
#include "platform/graphics/Image.h"

#include <stdexcept>

#include "platform/graphics/ImageIO.h"

namespace graphics {

// Belongs to the block's `pending` pointer: decodePending() deletes it after the decode, or
// release() does if nobody ever looked at the pixels.
struct Image::PendingDecode {
    std::string file;
};

// If either side is zero or negative, both become 0, so a 10 by 0 request gives the same empty
// image as 0 by 0.
Image::Image(int widthPixels, int heightPixels, double scale)
    : width_(widthPixels > 0 && heightPixels > 0 ? widthPixels : 0),
      height_(widthPixels > 0 && heightPixels > 0 ? heightPixels : 0),
      scale_(scale > 0 ? scale : 1.0) {
    // Widening to size_t before multiplying keeps big pictures from overflowing int: 30000 by
    // 30000 pixels take 3,600,000,000 bytes.
    if (width_ > 0)
        shared_ =
            new SharedPixels{{1}, PixelBuffer(static_cast<std::size_t>(width_) * height_ * 4, 0)};
}

// Unlike the constructor above, a size of zero or less throws here, even with an empty buffer.
// Every check comes before the first member changes.
Image::Image(int widthPixels, int heightPixels, PixelBuffer rgba, double scale) : Image() {
    if (widthPixels <= 0 || heightPixels <= 0 ||
        rgba.size() != static_cast<std::size_t>(widthPixels) * heightPixels * 4) {
        throw std::invalid_argument("graphics::Image: pixel buffer does not match its size");
    }
    width_ = widthPixels;
    height_ = heightPixels;
    scale_ = scale > 0 ? scale : 1.0;
    shared_ = new SharedPixels{{1}, std::move(rgba)};
}

Image Image::uninitialised(int widthPixels, int heightPixels, double scale) {
    Image image;
    if (widthPixels > 0 && heightPixels > 0) {
        image.width_ = widthPixels;
        image.height_ = heightPixels;
        image.shared_ = new SharedPixels{
            {1}, PixelBuffer(static_cast<std::size_t>(widthPixels) * heightPixels * 4)};
    }
    image.scale_ = scale > 0 ? scale : 1.0;
    return image;
}

// Reuse needs an exact byte count, not the same shape: 640 by 480 can take over the buffer of 480
// by 640. When the buffer doesn't qualify, fresh memory is allocated and `reuse` keeps its pixels.
Image Image::uninitialised(int widthPixels, int heightPixels, double scale, Image&& reuse) {
    const std::size_t bytes = widthPixels > 0 && heightPixels > 0
                                  ? static_cast<std::size_t>(widthPixels) * heightPixels * 4
                                  : 0;
    SharedPixels* spare = reuse.shared_;
    // Acquire: what the images that held the buffer before did with it comes first.
    if (bytes == 0 || !spare || spare->owners.load(std::memory_order_acquire) != 1 ||
        spare->pending.load(std::memory_order_acquire) || spare->bytes.size() != bytes)
        return uninitialised(widthPixels, heightPixels, scale);
    // Ownership passes over without touching the count, which stays 1; `reuse` has to forget the
    // block or both images would release it.
    reuse.shared_ = nullptr;
    reuse.width_ = reuse.height_ = 0;
    // The old picture's serial must not survive, or whoever remembers pictures by pixelsSerial()
    // would take the new one for it.
    spare->serial = nextSerial();
    Image image;
    image.width_ = widthPixels;
    image.height_ = heightPixels;
    image.scale_ = scale > 0 ? scale : 1.0;
    image.shared_ = spare;
    return image;
}

// Counting starts at 1 because pixelsSerial() gives 0 for an empty image. Relaxed order is enough,
// since the numbers only have to differ.
std::uint64_t Image::nextSerial() noexcept {
    static std::atomic<std::uint64_t> serials{0};
    return serials.fetch_add(1, std::memory_order_relaxed) + 1;
}

Image Image::decodedOnFirstUse(const std::string& file, int widthPixels, int heightPixels,
                               double scale) {
    Image image;
    if (widthPixels > 0 && heightPixels > 0) {
        image.width_ = widthPixels;
        image.height_ = heightPixels;
        image.shared_ = new SharedPixels{{1}, PixelBuffer()};
        // No other thread can see the block yet, so the store needs no ordering. `bytes` stays
        // empty until decodePending() fills it.
        image.shared_->pending.store(new PendingDecode{file}, std::memory_order_relaxed);
    }
    image.scale_ = scale > 0 ? scale : 1.0;
    return image;
}

// Claims the decode by swapping `pending` for a marker, fills `bytes`, then stores null and wakes
// the waiters. It is const yet changes the shared block, so one decode serves every copy.
void Image::decodePending() const {
    // What the pending decode is while a thread decodes it: two copies of one picture may be
    // looked at on two threads at once, and only one of them decodes it (the other waits);
    // two pictures decode side by side.
    static PendingDecode* const kBeingDecoded = new PendingDecode;
    std::atomic<PendingDecode*>& state = shared_->pending;
    PendingDecode* pending = state.load(std::memory_order_acquire);
    // A failed exchange reloads `pending`, so each pass judges the current value: the marker means
    // wait, null means done, anything else is a file to claim.
    while (pending) {
        if (pending == kBeingDecoded) {
            state.wait(pending, std::memory_order_acquire);
            pending = state.load(std::memory_order_acquire);
        } else if (state.compare_exchange_weak(pending, kBeingDecoded, std::memory_order_acquire)) {
            break;
        }
    }
    // Null here means another thread finished the decode while this one was waiting or trying to
    // claim it.
    if (!pending)
        return;
    try {
        const std::size_t size = static_cast<std::size_t>(width_) * height_ * 4;
        auto decoded = decodeImageFile(pending->file);
        if (decoded && decoded->width() == width_ && decoded->height() == height_)
            shared_->bytes = decoded->releasePixels();
        else
            shared_->bytes = PixelBuffer(size, 0);
    } catch (...) {
        // Still to be decoded, by the next to look (out of memory now).
        state.store(pending, std::memory_order_release);
        // Waiters sleep on the marker, so they must be woken on failure too; one of them then
        // claims the decode and tries again.
        state.notify_all();
        throw;
    }
    state.store(nullptr, std::memory_order_release);
    state.notify_all();
    // Only the claiming thread still has this pointer, as the others saw the marker or null from
    // the exchange on.
    delete pending;
}

Image::Image(const Image& other) noexcept
    : width_(other.width_),
      height_(other.height_),
      scale_(other.scale_),
      shared_(other.shared_),
      capInsets_(other.capInsets_),
      resizingMode_(other.resizingMode_),
      resizable_(other.resizable_) {
    // Relaxed is enough to add a holder: `other` already holds the block, so it can't be freed
    // meanwhile. A pending decode is shared, not started.
    if (shared_)
        shared_->owners.fetch_add(1, std::memory_order_relaxed);
}

Image::Image(Image&& other) noexcept
    : width_(other.width_),
      height_(other.height_),
      scale_(other.scale_),
      shared_(other.shared_),
      capInsets_(other.capInsets_),
      resizingMode_(other.resizingMode_),
      resizable_(other.resizable_) {
    other.shared_ = nullptr;
    other.width_ = other.height_ = 0;
}

Image& Image::operator=(const Image& other) noexcept {
    if (this != &other) {
        // The copy takes its hold before the old block is released, and the move then hands that
        // hold over.
        Image copy(other);
        *this = std::move(copy);
    }
    return *this;
}

Image& Image::operator=(Image&& other) noexcept {
    if (this != &other) {
        // If both images share one block, the count is at least 2 here, so this release can't free
        // what is taken over below.
        release(shared_);
        width_ = other.width_;
        height_ = other.height_;
        scale_ = other.scale_;
        shared_ = other.shared_;
        capInsets_ = other.capInsets_;
        resizingMode_ = other.resizingMode_;
        resizable_ = other.resizable_;
        other.shared_ = nullptr;
        other.width_ = other.height_ = 0;
    }
    return *this;
}

Image::~Image() {
    release(shared_);
}

void Image::release(SharedPixels* shared) noexcept {
    // Acquire and release: the last holder deletes the pixels after every other holder's
    // use of them.
    if (shared && shared->owners.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        // No thread decodes it: one that did would hold it.
        delete shared->pending.load(std::memory_order_relaxed);
        delete shared;
    }
}

// Called from makeOwn() after any pending decode, so `bytes` is complete. The new block is built
// before the old one is let go, so a failed allocation leaves the image as it was.
void Image::copyPixels() {
    auto* own = new SharedPixels{{1}, PixelBuffer(shared_->bytes.begin(), shared_->bytes.end())};
    release(shared_);
    shared_ = own;
}

// The reference points into the shared block, or to a static empty buffer for an empty image. It
// lasts only while some image holds that block.
const PixelBuffer& Image::pixels() const {
    static const PixelBuffer kNone;
    decodeIfPending();
    return shared_ ? shared_->bytes : kNone;
}

PixelBuffer Image::releasePixels() {
    // Without this, the move below would empty the buffer under every other image sharing it.
    makeOwn();
    PixelBuffer pixels = shared_ ? std::move(shared_->bytes) : PixelBuffer();
    release(shared_);
    shared_ = nullptr;
    width_ = height_ = 0;
    return pixels;
}

}  // namespace graphics

#include <algorithm>
#include <cmath>

#include "platform/graphics/Context.h"
#include "platform/graphics/ImageLibrary.h"
#include "platform/graphics/ImageScaling.h"

namespace graphics {

Image Image::resizableImage(const EdgeInsets& capInsets, ResizingMode mode) const {
    Image copy = *this;
    copy.capInsets_ = {std::max(0.0, capInsets.top), std::max(0.0, capInsets.left),
                       std::max(0.0, capInsets.bottom), std::max(0.0, capInsets.right)};
    copy.resizingMode_ = mode;
    copy.resizable_ = true;
    return copy;
}

// A 21-point width with a left cap of 10 gets a right cap of 21 - 10 - 1 = 10, leaving one point
// to stretch. A cap of 0 makes the opposite one 0 too.
Image Image::stretchableImage(double leftCapWidth, double topCapHeight) const {
    double left = std::max(0.0, leftCapWidth), top = std::max(0.0, topCapHeight);
    // The one-point column right of the left cap (row below the top cap) stretches.
    double right = left > 0 ? std::max(0.0, pointWidth() - left - 1.0) : 0;
    double bottom = top > 0 ? std::max(0.0, pointHeight() - top - 1.0) : 0;
    return resizableImage({top, left, bottom, right}, ResizingMode::Stretch);
}

Image Image::cropped(int x, int y, int width, int height) const {
    int x0 = std::max(x, 0), y0 = std::max(y, 0);
    // Added as long long so that a large x plus width can't overflow. With x = -5 and width = 8,
    // columns 0 to 2 remain.
    int x1 = std::min<long long>(static_cast<long long>(x) + width, width_);
    int y1 = std::min<long long>(static_cast<long long>(y) + height, height_);
    if (width <= 0 || height <= 0 || x1 <= x0 || y1 <= y0)
        return Image();
    Image out = uninitialised(x1 - x0, y1 - y0);
    for (int row = y0; row < y1; ++row)
        std::copy_n(pixel(x0, row), std::size_t(x1 - x0) * 4, out.pixel(0, row - y0));
    return out;
}

Image Image::resized(int width, int height) const {
    return resized(width, height, InterpolationQuality::Default);
}

Image Image::resized(int width, int height, InterpolationQuality quality) const {
    if (width <= 0 || height <= 0)
        return Image();
    // Cairo's good and best filters sample every source pixel through a wide kernel and are
    // slow on big reductions (a camera shot to a post, a photo to a thumbnail: three times
    // slower at 2048 to 640); averaging areas is as good and much faster. The default quality
    // is a good one: a caller that names none gets it too.
    const bool good =
        quality == InterpolationQuality::High || quality == InterpolationQuality::Default;
    if (good && ImageScaling::isReduction(*this, width, height))
        return ImageScaling::areaAveraged(*this, width, height);
    Context context(Size{double(width), double(height)}, false, 1.0);
    context.setInterpolationQuality(quality);
    // Cap insets and scale would affect the drawing, so a copy without them is drawn: at scale 1,
    // points in the context equal pixels. The copy shares its pixels.
    Image plain = *this;
    plain.resizable_ = false;
    plain.setScale(1.0);
    context.drawImageInRect(plain, Rect(0, 0, width, height), BlendMode::Copy);
    return context.makeImage();
}

Image Image::masked(const Image& mask) const {
    if (empty() || mask.empty())
        return *this;
    Image out = *this;
    out.resizable_ = false;
    out.capInsets_ = {};
    // The pixels are reached through their rows: a call per pixel costs more than the
    // arithmetic in builds without inlining.
    std::uint8_t* pixels = out.data();
    const std::uint8_t* maskPixels = mask.data();
    const std::size_t maskStride = mask.stride();
    for (int y = 0; y < height_; ++y) {
        // Samples at pixel centres: with 4 rows over a 2-row mask, row 1 gives 1.5 * 2 / 4 = 0.75,
        // so mask row 0, and row 2 gives 1.25, so row 1.
        int my = std::min(mask.height() - 1, int(std::floor((y + 0.5) * mask.height() / height_)));
        std::uint8_t* row = pixels + std::size_t(y) * stride();
        const std::uint8_t* maskRow = maskPixels + std::size_t(my) * maskStride;
        for (int x = 0; x < width_; ++x) {
            int mx = std::min(mask.width() - 1, int(std::floor((x + 0.5) * mask.width() / width_)));
            std::uint8_t* p = row + std::size_t(x) * 4;
            // Adding 127 rounds to nearest: alpha 200 under mask alpha 128 gives (25600 + 127) /
            // 255 = 100.
            p[3] = static_cast<std::uint8_t>((p[3] * maskRow[std::size_t(mx) * 4 + 3] + 127) / 255);
        }
    }
    return out;
}

Image Image::imageMask(const Image& source) {
    if (source.empty())
        return Image();
    Image out = uninitialised(source.width(), source.height(), source.scale());
    const std::uint8_t* from = source.data();
    std::uint8_t* to = out.data();
    const std::size_t count = std::size_t(source.width()) * source.height();
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* s = from + i * 4;
        // Grey level over white (so transparency hides), then black = coverage.
        double a = s[3] / 255.0;
        double grey = (0.299 * s[0] + 0.587 * s[1] + 0.114 * s[2]) / 255.0;
        // Opaque black has level 0 and becomes alpha 255; opaque white and fully transparent
        // pixels have level 1 and become 0. Opaque grey 128 comes out as 127.
        double level = grey * a + (1.0 - a);
        std::uint8_t* p = to + i * 4;
        p[0] = p[1] = p[2] = 0;
        p[3] = static_cast<std::uint8_t>(std::lround((1.0 - level) * 255.0));
    }
    return out;
}

Image Image::named(const std::string& name) {
    return ImageLibrary::shared().imageNamed(name);
}

Image Image::localizedNamed(const std::string& name) {
    return ImageLibrary::shared().localizedImageNamed(name);
}

// Images sharing a block compare equal in pixels without a decode or a byte comparison. Otherwise
// pixels() decodes whatever is pending, so comparing can read files, but only once size and scale
// match.
bool Image::operator==(const Image& other) const {
    return width_ == other.width_ && height_ == other.height_ && scale_ == other.scale_ &&
           (shared_ == other.shared_ || pixels() == other.pixels()) &&
           capInsets_ == other.capInsets_ && resizingMode_ == other.resizingMode_ &&
           resizable_ == other.resizable_;
}

}  // namespace graphics
