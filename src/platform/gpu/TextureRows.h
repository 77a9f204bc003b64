#pragma once

#include <cstdint>
#include <optional>

#include "platform/gpu/TableLookup.h"

namespace gpu {
class Texture;
}

namespace gpu::kernel {

// The rows of a texture as a kernel reads them. A texture whose tables are still pending
// (Texture::defer) is read through them from its source, a row at a time as the kernel goes,
// so that its pixels never make a trip through memory of their own.
class TextureRows {
  public:
    // Made on the calling thread, before the kernel's bands start.
    explicit TextureRows(const Texture& texture);

    // Row y, 4 × width bytes: the texture's own, or made in `scratch`.
    const std::uint8_t* row(int y, std::uint8_t* scratch) const;
    // Whether rows are made in the scratch buffer.
    bool pending() const { return lookup_.has_value(); }

  private:
    const Texture& texture_;
    const Texture* source_ = nullptr;
    std::optional<TableLookup> lookup_;
};

}  // namespace gpu::kernel
