#include "platform/gpu/TexturePool.h"

namespace gpu {

TexturePool& TexturePool::shared() {
    // Never destroyed: textures may come back from objects released during exit.
    static TexturePool* pool = new TexturePool();
    return *pool;
}

std::shared_ptr<Texture> TexturePool::acquire(int width, int height) {
    std::unique_ptr<Texture> texture;
    {
        std::lock_guard lock(mutex_);
        auto it = free_.find({width, height});
        if (it != free_.end()) {
            texture = std::move(it->second);
            free_.erase(it);
            bytes_ -= texture->byteCount();
        }
    }
    if (!texture)
        texture = std::make_unique<Texture>(width, height);
    return std::shared_ptr<Texture>(texture.release(), [this](Texture* t) { giveBack(t); });
}

void TexturePool::giveBack(Texture* texture) {
    std::unique_ptr<Texture> owned(texture);
    // Outside the lock: letting go of these may hand other textures back.
    owned->setMipmaps({});
    owned->discardDeferral();
    std::lock_guard lock(mutex_);
    if (bytes_ + owned->byteCount() > kMaxCachedBytes)
        return;
    bytes_ += owned->byteCount();
    free_.emplace(std::make_pair(owned->width(), owned->height()), std::move(owned));
}

void TexturePool::purge() {
    std::multimap<std::pair<int, int>, std::unique_ptr<Texture>> old;
    std::lock_guard lock(mutex_);
    old.swap(free_);
    bytes_ = 0;
}

std::size_t TexturePool::cachedCount() const {
    std::lock_guard lock(mutex_);
    return free_.size();
}

std::size_t TexturePool::cachedBytes() const {
    std::lock_guard lock(mutex_);
    return bytes_;
}

}  // namespace gpu
