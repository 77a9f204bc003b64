#include "platform/gpu/TextureRows.h"

#include "platform/gpu/Kernel.h"
#include "platform/gpu/Texture.h"

namespace gpu::kernel {

TextureRows::TextureRows(const Texture& texture) : texture_(texture) {
    if (!texture.isDeferred())
        return;
    // A second reader would run the kernels again: they run once, into the texture's memory.
    // (The texture is only ever made by the pool, never const itself.)
    if (texture.hasPendingKernels() && texture.notePendingRead() > 0) {
        const_cast<Texture&>(texture).resolve();
        return;
    }
    readSteps();
}

TextureRows::TextureRows(const Texture& texture, Resolving) : texture_(texture) {
    if (texture.isDeferred())
        readSteps();
}

void TextureRows::readSteps() {
    const auto& source = texture_.deferredSource();
    source->resolve();
    source_ = source;
    floatWidth_ = floatWidth();
    steps_ = texture_.deferredSteps();
    // After the copy: a lookup keeps a reference to its tables.
    lookups_.resize(steps_.size());
    for (std::size_t i = 0; i < steps_.size(); ++i) {
        if (!steps_[i].kernel)
            lookups_[i].emplace(steps_[i].tables);
    }
}

const std::uint8_t* TextureRows::row(int y, std::uint8_t* scratch) const {
    if (steps_.empty())
        return texture_.row(y);
    const std::uint8_t* s = source_->row(y);
    const int w = texture_.width();
    for (std::size_t i = 0; i < steps_.size(); ++i) {
        if (steps_[i].kernel)
            steps_[i].kernel->apply(s, scratch, w, floatWidth_);
        else
            lookups_[i]->apply(s, scratch, w);
        s = scratch;
    }
    return scratch;
}

}  // namespace gpu::kernel
