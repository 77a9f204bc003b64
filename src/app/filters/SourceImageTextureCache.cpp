#include "app/filters/SourceImageTextureCache.h"

#include <chrono>

#include "platform/foundation/Shared.h"
#include "platform/gpu/GPUImageContext.h"
#include "platform/gpu/KernelPool.h"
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
    std::promise<Textures> made;
    std::shared_future<Textures> found;
    {
        std::lock_guard lock(mutex_);
        std::erase_if(entries_, [](const Entry& e) { return e.image.expired(); });
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (it->purpose == purpose && sameOwner(it->image, image)) {
                Entry entry = std::move(*it);
                entries_.erase(it);
                entries_.push_front(std::move(entry));
                found = entries_.front().textures;
                break;
            }
        }
        if (!found.valid()) {
            entries_.push_front({image, purpose, made.get_future().share()});
            while (entries_.size() > kLimit)
                entries_.pop_back();
        }
    }
    // Being made by another thread, or made: its textures. The maker may be work in the
    // background, which a render waiting here hurries; work in the background that waits (for a
    // part a render is making) hurries nothing, so that the rest of it keeps giving way.
    if (found.valid()) {
        if (found.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            if (GPUImageContext::isInBackground()) {
                found.wait();
            } else {
                // The render's thread has nothing else to do meanwhile: it lends itself to the
                // kernels that make them.
                const gpu::KernelPool::Hurry waiting;
                gpu::KernelPool::shared().helpUntil([&found] {
                    return found.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
                });
            }
        }
        return found.get();
    }
    try {
        Textures textures = make();
        made.set_value(textures);
        return textures;
    } catch (...) {
        made.set_exception(std::current_exception());
        std::lock_guard lock(mutex_);
        std::erase_if(entries_, [&](const Entry& e) {
            return e.purpose == purpose && sameOwner(e.image, image);
        });
        throw;
    }
}

void SourceImageTextureCache::removeAllObjects() {
    std::lock_guard lock(mutex_);
    entries_.clear();
}

std::size_t SourceImageTextureCache::count() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}
