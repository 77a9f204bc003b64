#include "app/filters/SourceImageTextureCache.h"

#include "platform/foundation/Shared.h"
#include "platform/gpu/Texture.h"
#include "platform/graphics/Image.h"

SourceImageTextureCache& SourceImageTextureCache::shared() {
    return foundation::Shared<SourceImageTextureCache>::instance();
}

namespace {

template <class A, class B>
bool sameOwner(const A& a, const B& b) {
    return !a.owner_before(b) && !b.owner_before(a);
}

}  // namespace

SourceImageTextureCache::Textures SourceImageTextureCache::texturesForImage(
    const std::shared_ptr<const graphics::Image>& image, const std::string& purpose,
    const std::function<Textures()>& make) {
    if (!image)
        return make();
    {
        std::lock_guard lock(mutex_);
        std::erase_if(entries_, [](const Entry& e) { return e.image.expired(); });
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (it->purpose == purpose && sameOwner(it->image, image)) {
                Entry entry = std::move(*it);
                entries_.erase(it);
                entries_.push_front(std::move(entry));
                return entries_.front().textures;
            }
        }
    }
    Textures textures = make();
    std::lock_guard lock(mutex_);
    entries_.push_front({image, purpose, textures});
    while (entries_.size() > kLimit)
        entries_.pop_back();
    return textures;
}

void SourceImageTextureCache::removeAllObjects() {
    std::lock_guard lock(mutex_);
    entries_.clear();
}

std::size_t SourceImageTextureCache::count() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}
