#pragma once

#include <memory>

#include "platform/gpu/GPUImageTypes.h"

namespace gpu {
class Texture;
}

// Texture-to-texture operations the pipeline does between stages.
namespace gpu::TextureOps {

// The texture as a filter sees it through an input rotation (a permutation of texels).
std::shared_ptr<Texture> rotated(const std::shared_ptr<Texture>& source, GPUImageRotationMode mode);

// The texture drawn over a target of another size: bilinear, clamp to edge; when the
// texture carries mipmaps and is being made smaller, trilinear between the two nearest levels.
std::shared_ptr<Texture> resampled(const std::shared_ptr<Texture>& source, int width, int height);

// Builds the mipmap chain of a texture (each level the 2×2 mean of the one above).
void generateMipmaps(Texture& texture);

}  // namespace gpu::TextureOps
