#pragma once

#include "platform/gpu/GPUImageFilter.h"

// The low-middle ZEDEVAZ look in one pass over the photo: its Zedevaz and skin-tone remaps
// and the six blends mixed in with them, every stage rounded to 8 bits as a texture between
// two passes would round it. The bytes are those of the stages drawn one by one, for one read
// and one write of the picture instead of eight of each.
class GPUImageZedevazLowMiddleFilter : public GPUImageFilter {
  public:
    GPUImageZedevazLowMiddleFilter();

  protected:
    void renderToTexture(const std::vector<const gpu::Texture*>& inputs,
                         gpu::Texture& output) override;
    bool readsPendingTables() const override { return true; }
};
