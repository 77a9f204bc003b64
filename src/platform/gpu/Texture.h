#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gpu/ChannelTables.h"
#include "platform/gpu/PendingStep.h"
#include "platform/graphics/PixelBuffer.h"

namespace gpu {

// An RGBA8 texture: rows top to bottom, no padding. Optionally carries the smaller levels of
// a mipmap chain (level 1 is half the size, and so on) for smooth down-scaling.
//
// A texture can also stand for per-pixel steps (tables, or kernels whose every output pixel
// depends on its input pixel alone) over another texture of its size, its pixels made only
// when someone reads them: a run of such stages then costs one pass, however long, or none
// of its own when the next kernel reads its rows through the steps (TextureRows). Whoever
// reads pixels a filter handed on resolves them first, or reads them through TextureRows
// (processing queue).
class Texture {
  public:
    // Transparent black.
    Texture(int width, int height);
    // Pixels left as the memory comes: for a texture that is drawn whole (or never drawn, as a
    // deferred one), which then costs no pass over its memory of its own.
    struct Uninitialised {};
    Texture(int width, int height, Uninitialised);
    // Takes over a buffer of width × height RGBA pixels.
    Texture(int width, int height, graphics::PixelBuffer&& pixels);
    Texture(Texture&& other) noexcept;
    Texture& operator=(Texture&& other) noexcept;
    ~Texture();

    int width() const { return width_; }
    int height() const { return height_; }
    std::size_t stride() const { return static_cast<std::size_t>(width_) * 4; }
    std::size_t byteCount() const { return bytes_; }

    std::uint8_t* data() { return data_; }
    const std::uint8_t* data() const { return data_; }
    std::uint8_t* row(int y) { return data_ + stride() * static_cast<std::size_t>(y); }
    const std::uint8_t* row(int y) const { return data_ + stride() * static_cast<std::size_t>(y); }
    std::uint8_t* pixel(int x, int y) { return row(y) + 4 * static_cast<std::size_t>(x); }
    const std::uint8_t* pixel(int x, int y) const {
        return row(y) + 4 * static_cast<std::size_t>(x);
    }

    // Whether the pixels' memory has been written (by a kernel given it to draw, or resolve):
    // what the texture pool tells apart.
    bool wasDrawn() const { return drawn_; }
    void markDrawn() { drawn_ = true; }

    const std::vector<std::shared_ptr<Texture>>& mipmaps() const { return mipmaps_; }
    void setMipmaps(std::vector<std::shared_ptr<Texture>> levels) { mipmaps_ = std::move(levels); }

    // Makes this texture `tables` over `source` (of the same size), to be computed later.
    void defer(std::shared_ptr<Texture> source, const kernel::ChannelTables& tables);
    // Makes this texture the steps, one after another, over `source` (of the same size, not
    // deferred itself), to be computed later.
    void defer(std::shared_ptr<Texture> source, std::vector<kernel::PendingStep> steps);
    bool isDeferred() const { return deferredSource_ != nullptr; }
    const std::shared_ptr<Texture>& deferredSource() const { return deferredSource_; }
    const std::vector<kernel::PendingStep>& deferredSteps() const { return steps_; }
    // Whether a pending step is a kernel (more than a table lookup per pixel).
    bool hasPendingKernels() const;
    // Counts a read through the pending steps; the count before this one.
    int notePendingRead() const { return pendingReads_++; }
    // Computes the pixels of a deferred texture (nothing otherwise).
    void resolve();
    // Writes the pixels into `destination` (byteCount() bytes): a deferred texture's steps
    // go straight from its source into it, one pass instead of resolving and then copying.
    // The texture itself stays as it was.
    void readPixels(std::uint8_t* destination) const;
    // Forgets a deferral without computing it.
    void discardDeferral();

  private:
    void release();

    int width_;
    int height_;
    // The pixels: a buffer taken over, or memory of our own (allocatePixels).
    graphics::PixelBuffer adopted_;
    std::uint8_t* own_ = nullptr;
    std::uint8_t* data_ = nullptr;
    std::size_t bytes_ = 0;
    bool drawn_ = false;
    std::vector<std::shared_ptr<Texture>> mipmaps_;
    std::shared_ptr<Texture> deferredSource_;
    std::vector<kernel::PendingStep> steps_;
    mutable int pendingReads_ = 0;
};

}  // namespace gpu
