#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include "platform/gpu/Texture.h"

namespace gpu {

// Textures keyed by size, handed out as shared pointers that come back to the pool when the
// last holder lets go; a steady render therefore reuses the same buffers. Contents of an
// acquired texture are undefined. Safe from any thread.
class TexturePool {
  public:
    static TexturePool& shared();

    std::shared_ptr<Texture> acquire(int width, int height);
    // Frees every cached texture.
    void purge();
    std::size_t cachedCount() const;
    std::size_t cachedBytes() const;

  private:
    TexturePool() = default;
    void giveBack(Texture* texture);

    // Above this the pool frees textures instead of keeping them.
    static constexpr std::size_t kMaxCachedBytes = std::size_t(96) << 20;

    mutable std::mutex mutex_;
    std::multimap<std::pair<int, int>, std::unique_ptr<Texture>> free_;
    std::size_t bytes_ = 0;
};

}  // namespace gpu
