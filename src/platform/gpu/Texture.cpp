/*
 * Holds a texture's pixel memory and carries out pixel work that was put off. The pixels lie
 * either in an adopted buffer or in memory from allocatePixels, and data_ points at whichever is
 * in use; only the latter is freed by release. A deferral stores a source and steps without
 * touching the pixels. Resolving runs the steps into the texture's own memory and ends the
 * deferral, while readPixels runs them into the caller's memory and keeps it.
 */
#include "platform/gpu/Texture.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <utility>

#include "platform/gpu/Kernel.h"

namespace gpu {

namespace {

// Large textures are laid on huge pages: fresh memory is faulted in a page at a time, and
// with 4 KB pages that costs far more than the kernel that first writes the texture (tens of
// milliseconds for a 2048² one on a virtual machine); 2 MB pages take 512 times fewer faults.
constexpr std::size_t kHugePage = std::size_t(2) << 20;
constexpr std::size_t kRowAlignment = 64;

std::uint8_t* allocatePixels(std::size_t bytes) {
    const std::size_t alignment = bytes >= kHugePage ? kHugePage : kRowAlignment;
    // aligned_alloc is given a size that is a multiple of the alignment: 100 bytes (5 × 5 pixels)
    // become 128.
    const std::size_t rounded = (bytes + alignment - 1) / alignment * alignment;
    void* memory = std::aligned_alloc(alignment, rounded);
    if (!memory)
        throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    // Only advice: without huge pages the memory works the same.
    if (alignment == kHugePage)
        madvise(memory, rounded, MADV_HUGEPAGE);
#endif
    return static_cast<std::uint8_t*>(memory);
}

std::size_t byteCountOf(int width, int height) {
    // Widened before multiplying, since 32768 × 32768 × 4 would overflow an int.
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
}

}  // namespace

Texture::Texture(int width, int height, Uninitialised)
    : width_(std::max(width, 1)), height_(std::max(height, 1)) {
    // Sized from the clamped members, not the arguments: a 0 × 5 request holds 1 × 5 pixels, 20
    // bytes.
    bytes_ = byteCountOf(width_, height_);
    own_ = allocatePixels(bytes_);
    data_ = own_;
}

Texture::Texture(int width, int height) : Texture(width, height, Uninitialised{}) {
    std::memset(data_, 0, bytes_);
    drawn_ = true;
}

Texture::Texture(int width, int height, graphics::PixelBuffer&& pixels)
    : width_(std::max(width, 1)), height_(std::max(height, 1)), adopted_(std::move(pixels)) {
    // The clamped size counts here too, so an empty buffer for 0 × 0 throws: 4 bytes are expected.
    if (adopted_.size() != byteCountOf(width_, height_))
        throw std::invalid_argument("gpu::Texture: pixel buffer does not match its size");
    data_ = adopted_.data();
    bytes_ = adopted_.size();
    drawn_ = true;
}

// Nulling the other's own_ keeps the memory from being freed twice. data_ moves as a bare pointer,
// so an adopted buffer must keep its address when moved.
Texture::Texture(Texture&& other) noexcept
    : width_(other.width_),
      height_(other.height_),
      adopted_(std::move(other.adopted_)),
      own_(std::exchange(other.own_, nullptr)),
      data_(std::exchange(other.data_, nullptr)),
      bytes_(std::exchange(other.bytes_, 0)),
      drawn_(other.drawn_),
      mipmaps_(std::move(other.mipmaps_)),
      deferredSource_(std::move(other.deferredSource_)),
      steps_(std::move(other.steps_)),
      pendingReads_(other.pendingReads_) {}

Texture& Texture::operator=(Texture&& other) noexcept {
    if (this != &other) {
        // Must come before own_ is overwritten, or the old memory would leak.
        release();
        width_ = other.width_;
        height_ = other.height_;
        adopted_ = std::move(other.adopted_);
        own_ = std::exchange(other.own_, nullptr);
        data_ = std::exchange(other.data_, nullptr);
        bytes_ = std::exchange(other.bytes_, 0);
        drawn_ = other.drawn_;
        mipmaps_ = std::move(other.mipmaps_);
        deferredSource_ = std::move(other.deferredSource_);
        steps_ = std::move(other.steps_);
        pendingReads_ = other.pendingReads_;
    }
    return *this;
}

Texture::~Texture() {
    release();
}

void Texture::release() {
    std::free(own_);
    own_ = nullptr;
}

void Texture::defer(std::shared_ptr<Texture> source, const kernel::ChannelTables& tables) {
    std::vector<kernel::PendingStep> steps(1);
    steps[0].tables = tables;
    defer(std::move(source), std::move(steps));
}

void Texture::defer(std::shared_ptr<Texture> source, std::vector<kernel::PendingStep> steps) {
    steps_ = std::move(steps);
    // Reads counted for earlier steps do not carry over to the new ones.
    pendingReads_ = 0;
    deferredSource_ = std::move(source);
}

bool Texture::hasPendingKernels() const {
    return std::any_of(steps_.begin(), steps_.end(),
                       [](const kernel::PendingStep& step) { return step.kernel != nullptr; });
}

void Texture::discardDeferral() {
    deferredSource_.reset();
    steps_.clear();
}

void Texture::resolve() {
    if (!deferredSource_)
        return;
    // The steps read the source's pixels, so these must exist first.
    deferredSource_->resolve();
    kernel::applyPending(*this, data_);
    // Dropped only now, because applyPending is handed this texture with its deferral still in
    // place.
    deferredSource_.reset();
    steps_.clear();
    drawn_ = true;
}

void Texture::readPixels(std::uint8_t* destination) const {
    if (!deferredSource_) {
        std::memcpy(destination, data_, bytes_);
        return;
    }
    // Although this method is const, a deferred source is itself resolved and changed here.
    deferredSource_->resolve();
    kernel::applyPending(*this, destination);
}

}  // namespace gpu
