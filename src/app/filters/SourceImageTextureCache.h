#pragma once

#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace foundation {
template <class T>
class Shared;
}
namespace graphics {
class Image;
}
namespace gpu {
class Texture;
}

// Textures computed from a render's source image (Fantasy's masks, Xross1's streaks, the star
// layers of Xross2 and Xross3), kept
// for the few source images seen last: the editor renders the same photo again at every
// change, and each build would otherwise compute them anew. An entry belongs to the very
// image object; it goes with that object. Safe from any thread (off the processing queue, where
// the textures are made): a thread that asks for what another is making waits for it rather
// than making it again, and, for a render, hurries it when it is work in the background.
class SourceImageTextureCache {
  public:
    using Textures = std::vector<std::shared_ptr<gpu::Texture>>;

    static SourceImageTextureCache& shared();

    // What `make` gives for this image and purpose, made on first use (what `make` throws
    // reaches whoever waits for it, and the next one to ask makes it anew).
    Textures texturesForImage(const std::shared_ptr<const graphics::Image>& image,
                              const std::string& purpose, const std::function<Textures()>& make);
    void removeAllObjects();
    std::size_t count() const;

  private:
    friend class foundation::Shared<SourceImageTextureCache>;
    SourceImageTextureCache() = default;

    struct Entry {
        std::weak_ptr<const graphics::Image> image;
        std::string purpose;
        std::shared_future<Textures> textures;  // ready, or being made
    };
    // The preview's (Xross1's, Fantasy's) and the full photo's (those and three star layers,
    // prepared once its highlights are stored), with room for a turned layer or two.
    static constexpr std::size_t kLimit = 10;
    mutable std::mutex mutex_;
    std::deque<Entry> entries_;  // most recent first
};
