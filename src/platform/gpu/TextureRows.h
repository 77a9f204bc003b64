#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/gpu/PendingStep.h"
#include "platform/gpu/TableLookup.h"

namespace gpu {
class Texture;
}

namespace gpu::kernel {

// The rows of a texture as a kernel reads them. A texture whose steps are still pending
// (Texture::defer) is read through them from its source, a row at a time as the kernel goes,
// so that its pixels never make a trip through memory of their own: a run of per-pixel stages
// then works on one row while it is in cache. A texture with pending kernels (not only tables)
// that is read this way a second time is resolved instead, so that its kernels run once.
class TextureRows {
  public:
    // Made on the calling thread, before the kernel's bands start.
    explicit TextureRows(const Texture& texture);
    // For the texture's own resolve: reads through its steps without counting the read.
    struct Resolving {};
    TextureRows(const Texture& texture, Resolving);

    // Row y, 4 × width bytes: the texture's own, or made in `scratch`.
    const std::uint8_t* row(int y, std::uint8_t* scratch) const;
    // Whether rows are made in the scratch buffer.
    bool pending() const { return !steps_.empty(); }

  private:
    void readSteps();

    const Texture& texture_;
    // The steps and their source are the reader's own: another reader may resolve the texture
    // meanwhile, which lets go of them.
    std::shared_ptr<const Texture> source_;
    std::vector<PendingStep> steps_;
    std::vector<std::optional<TableLookup>> lookups_;  // one per step, for tables
    int floatWidth_ = 0;
};

}  // namespace gpu::kernel
