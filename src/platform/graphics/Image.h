#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "platform/graphics/PixelBuffer.h"

namespace graphics {

enum class ResizingMode { Tile = 0, Stretch = 1 };
enum class InterpolationQuality;

// A bitmap: RGBA8 pixels, straight (not premultiplied) alpha, rows top to bottom with no
// padding, and a scale factor (pixels per point). An image of no pixels is "empty".
//
// A value: copies share their pixels until one of them is written (the non-const data(),
// pixel() or releasePixels()), which first gives that copy pixels of its own. So handing an
// image around (a named image to every button that shows it, a cache, a view) copies no
// pixels. As for any value, one Image object is not to be used from two threads at once
// unless both only read; two copies may be, each on its own thread, even when one writes.
class Image {
  public:
    Image() = default;
    Image(const Image& other) noexcept;
    Image(Image&& other) noexcept;
    Image& operator=(const Image& other) noexcept;
    Image& operator=(Image&& other) noexcept;
    ~Image();
    // Transparent black.
    Image(int widthPixels, int heightPixels, double scale = 1.0);
    // Takes over (or copies) width × height × 4 bytes; anything else throws.
    Image(int widthPixels, int heightPixels, PixelBuffer rgba, double scale = 1.0);
    template <class Allocator>
    requires(!std::is_same_v<Allocator, PixelBuffer::allocator_type>)
        Image(int widthPixels, int heightPixels, const std::vector<std::uint8_t, Allocator>& rgba,
              double scale = 1.0)
        : Image(widthPixels, heightPixels, PixelBuffer(rgba.begin(), rgba.end()), scale) {}
    // An image whose pixels are left unset, for a caller that writes every one of them
    // (a decoder, a kernel, a copy): it skips clearing memory that is overwritten anyway.
    static Image uninitialised(int widthPixels, int heightPixels, double scale = 1.0);
    // The same, in the buffer of `reuse` when `reuse` alone holds pixels of that size: a
    // stream of pictures (a camera's frames) then fills one buffer again rather than having
    // fresh memory faulted in for each.
    static Image uninitialised(int widthPixels, int heightPixels, double scale, Image&& reuse);
    // The picture in a PNG or JPEG file whose header gave its size, decoded only when its
    // pixels are first looked at (drawn, read or written), on whichever thread that is: an
    // image that is only held (a button's other states) costs no decoding. A file that
    // then fails to decode, or decodes to another size, gives transparent pixels.
    static Image decodedOnFirstUse(const std::string& file, int widthPixels, int heightPixels,
                                   double scale = 1.0);

    bool empty() const { return width_ == 0 || height_ == 0; }
    int width() const { return width_; }    // pixels
    int height() const { return height_; }  // pixels
    double scale() const { return scale_; }
    void setScale(double scale) { scale_ = scale; }
    // Size in points.
    double pointWidth() const { return width_ / scale_; }
    double pointHeight() const { return height_ / scale_; }
    Size size() const { return {pointWidth(), pointHeight()}; }

    std::size_t stride() const { return static_cast<std::size_t>(width_) * 4; }
    // For writing: the pixels become this image's own first (a copy of them when shared).
    std::uint8_t* data() {
        makeOwn();
        return shared_ ? shared_->bytes.data() : nullptr;
    }
    const std::uint8_t* data() const {
        decodeIfPending();
        return shared_ ? shared_->bytes.data() : nullptr;
    }
    const PixelBuffer& pixels() const;
    // Moves the pixel buffer out (to be worked on in place), leaving the image empty; a copy
    // of it when other images share it.
    PixelBuffer releasePixels();
    // Whether this image's pixels are decoded and no other image shares them: what a cache
    // holding it could let go of without anyone losing a picture they hold.
    bool holdsDecodedPixelsAlone() const {
        return shared_ && !shared_->pending.load(std::memory_order_acquire) &&
               shared_->owners.load(std::memory_order_acquire) == 1;
    }
    // Whether the pixels are still to be decoded from their file (decodedOnFirstUse).
    bool isDecodePending() const {
        return shared_ && shared_->pending.load(std::memory_order_acquire);
    }
    // Decodes them now, if they are still to be: a thread that knows they will be looked at
    // soon decodes them ahead, beside the one that will look.
    void decode() const { decodeIfPending(); }
    // Whether this image and `other` share one pixel buffer (copies not written since).
    bool sharesPixelsWith(const Image& other) const { return shared_ && shared_ == other.shared_; }
    // A number for the buffer the pixels are in that no buffer had before, 0 for an empty
    // image: a buffer filled again for another picture gets a new one, though its address
    // stays.
    std::uint64_t pixelsSerial() const { return shared_ ? shared_->serial : 0; }

    std::uint8_t* pixel(int x, int y) { return data() + (std::size_t(y) * width_ + x) * 4; }
    const std::uint8_t* pixel(int x, int y) const {
        return data() + (std::size_t(y) * width_ + x) * 4;
    }

    // Resizable images: the image plus cap insets (points) that stay unscaled when it is
    // drawn larger; the middle stretches. Only drawing looks at them.
    Image resizableImage(const EdgeInsets& capInsets, ResizingMode mode = ResizingMode::Tile) const;
    // The older form: the one-point column right of `leftCapWidth` and row below
    // `topCapHeight` stretch (0 stretches the whole axis).
    Image stretchableImage(double leftCapWidth, double topCapHeight) const;
    const EdgeInsets& capInsets() const { return capInsets_; }
    ResizingMode resizingMode() const { return resizingMode_; }
    bool isResizable() const { return resizable_; }

    // The pixels inside a pixel rectangle (clipped to the image; empty when apart), at
    // scale 1.
    Image cropped(int x, int y, int width, int height) const;
    // Redrawn stretched to a pixel size, at scale 1. Reductions at the default or high quality
    // average areas (ImageScaling); the rest is drawn by cairo with the quality's filter.
    Image resized(int width, int height, InterpolationQuality quality) const;
    Image resized(int width, int height) const;  // the default quality
    // Every pixel's alpha multiplied by the alpha of `mask` sampled at the same place
    // (nearest pixel, the mask stretched over the image).
    Image masked(const Image& mask) const;
    // An image mask from an image's pixels: black shows, white hides, grey between; the
    // result is black with that coverage as its alpha (transparent source pixels hide).
    static Image imageMask(const Image& source);

    // Application images by resource name (see ImageLibrary): empty when there is none.
    static Image named(const std::string& name);
    // The variant "<name>_<first preferred language>" when there is one, else `name`.
    static Image localizedNamed(const std::string& name);

    bool operator==(const Image& other) const;

  private:
    // The file a decodedOnFirstUse() image's pixels are still in.
    struct PendingDecode;
    // The pixels and the number of images that hold them; `pending` is set while the pixels
    // are still to be decoded (cleared, with release order, once `bytes` holds them).
    struct SharedPixels {
        std::atomic<long> owners{1};
        PixelBuffer bytes;
        std::atomic<PendingDecode*> pending{nullptr};
        std::uint64_t serial = nextSerial();
    };
    static std::uint64_t nextSerial() noexcept;
    void decodeIfPending() const {
        if (shared_ && shared_->pending.load(std::memory_order_acquire))
            decodePending();
    }
    void decodePending() const;
    void makeOwn() {
        decodeIfPending();
        // Acquire: what the other holders did with the pixels before letting go of them
        // comes before this image's writes.
        if (shared_ && shared_->owners.load(std::memory_order_acquire) != 1)
            copyPixels();
    }
    void copyPixels();
    static void release(SharedPixels* shared) noexcept;

    int width_ = 0;
    int height_ = 0;
    double scale_ = 1.0;
    SharedPixels* shared_ = nullptr;  // null when empty
    EdgeInsets capInsets_;
    ResizingMode resizingMode_ = ResizingMode::Tile;
    bool resizable_ = false;
};

}  // namespace graphics
