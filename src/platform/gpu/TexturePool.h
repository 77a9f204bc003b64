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
// acquired texture are undefined. While the program rests (foundation::MemoryAtRest) the pool
// lets go of every texture it keeps: the next render finds none. Safe from any thread.
class TexturePool {
  public:
    static TexturePool& shared();

    // What the texture is for: drawn into, or deferred (Texture::defer), which may never
    // touch its memory. A texture to draw is taken from those drawn before where there is one,
    // so that a steady render writes only memory already faulted in.
    enum class Use { Draw, Defer };
    std::shared_ptr<Texture> acquire(int width, int height, Use use = Use::Draw);
    // Frees every cached texture.
    void purge();
    std::size_t cachedCount() const;
    std::size_t cachedBytes() const;

  private:
    TexturePool();
    void giveBack(Texture* texture);

    // The pool keeps as many bytes as were ever out at once (since the last purge), so that a
    // render, or a chain built anew for the same size, finds every texture it needs: a fresh
    // one costs its memory faulted in, which on a large texture is more than its kernel. At
    // least kMinCachedBytes, at most kMaxCachedBytes; above that it frees textures instead.
    static constexpr std::size_t kMinCachedBytes = std::size_t(96) << 20;
    static constexpr std::size_t kMaxCachedBytes = std::size_t(512) << 20;
    std::size_t cachedLimit() const;

    mutable std::mutex mutex_;
    using Shelf = std::multimap<std::pair<int, int>, std::unique_ptr<Texture>>;
    static std::unique_ptr<Texture> take(Shelf& shelf, int width, int height);
    Shelf drawn_;  // textures whose memory has been written
    Shelf blank_;  // textures only ever deferred
    std::size_t bytes_ = 0;
    std::size_t outstanding_ = 0;  // handed out and not yet back
    std::size_t peakOutstanding_ = 0;
};

}  // namespace gpu
