#include "platform/gpu/TextureRows.h"

#include "platform/gpu/Texture.h"

namespace gpu::kernel {

TextureRows::TextureRows(const Texture& texture) : texture_(texture) {
    if (!texture.isDeferred())
        return;
    const auto& source = texture.deferredSource();
    source->resolve();
    source_ = source.get();
    lookup_.emplace(texture.deferredTables());
}

const std::uint8_t* TextureRows::row(int y, std::uint8_t* scratch) const {
    if (!lookup_)
        return texture_.row(y);
    lookup_->apply(source_->row(y), scratch, texture_.width());
    return scratch;
}

}  // namespace gpu::kernel
