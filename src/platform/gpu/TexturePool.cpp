#include "platform/gpu/TexturePool.h"

#include <algorithm>

#include "platform/foundation/MemoryAtRest.h"

namespace gpu {

TexturePool& TexturePool::shared() {
    // Never destroyed: textures may come back from objects released during exit.
    static TexturePool* pool = new TexturePool();
    return *pool;
}

TexturePool::TexturePool() {
    // Never removed: the pool lives as long as the program.
    foundation::MemoryAtRest::add([this] { purge(); });
}

std::unique_ptr<Texture> TexturePool::take(Shelf& shelf, int width, int height) {
    // The one given back last: the likeliest to be still in the caches.
    auto [first, end] = shelf.equal_range({width, height});
    if (first == end)
        return nullptr;
    auto it = std::prev(end);
    auto texture = std::move(it->second);
    shelf.erase(it);
    return texture;
}

std::shared_ptr<Texture> TexturePool::acquire(int width, int height, Use use) {
    std::unique_ptr<Texture> texture;
    {
        std::lock_guard lock(mutex_);
        Shelf& preferred = use == Use::Draw ? drawn_ : blank_;
        Shelf& other = use == Use::Draw ? blank_ : drawn_;
        texture = take(preferred, width, height);
        if (!texture)
            texture = take(other, width, height);
        if (texture)
            bytes_ -= texture->byteCount();
    }
    // Whoever acquires draws the texture whole (or defers it): no pass to clear it first.
    if (!texture)
        texture = std::make_unique<Texture>(width, height, Texture::Uninitialised{});
    if (use == Use::Draw)
        texture->markDrawn();
    {
        std::lock_guard lock(mutex_);
        outstanding_ += texture->byteCount();
        peakOutstanding_ = std::max(peakOutstanding_, outstanding_);
    }
    return std::shared_ptr<Texture>(texture.release(), [this](Texture* t) { giveBack(t); });
}

void TexturePool::giveBack(Texture* texture) {
    std::unique_ptr<Texture> owned(texture);
    // Outside the lock: letting go of these may hand other textures back.
    owned->setMipmaps({});
    owned->discardDeferral();
    std::lock_guard lock(mutex_);
    outstanding_ -= std::min(outstanding_, owned->byteCount());
    if (bytes_ + owned->byteCount() > cachedLimit())
        return;
    bytes_ += owned->byteCount();
    Shelf& shelf = owned->wasDrawn() ? drawn_ : blank_;
    shelf.emplace(std::make_pair(owned->width(), owned->height()), std::move(owned));
}

std::size_t TexturePool::cachedLimit() const {
    return std::clamp(peakOutstanding_, kMinCachedBytes, kMaxCachedBytes);
}

void TexturePool::purge() {
    Shelf oldDrawn, oldBlank;
    std::lock_guard lock(mutex_);
    oldDrawn.swap(drawn_);
    oldBlank.swap(blank_);
    bytes_ = 0;
    peakOutstanding_ = outstanding_;
}

std::size_t TexturePool::cachedCount() const {
    std::lock_guard lock(mutex_);
    return drawn_.size() + blank_.size();
}

std::size_t TexturePool::cachedBytes() const {
    std::lock_guard lock(mutex_);
    return bytes_;
}

}  // namespace gpu
