#pragma once

#include "platform/gpu/GPUImageFilter.h"

// A filter drawn in two passes through an 8-bit intermediate texture, each pass with its
// own program (uniform set 0 and 1). The passes run along the two axes; the order given at
// construction is swapped when input 0 is turned a quarter turn.
class GPUImageTwoPassFilter : public GPUImageFilter {
  public:
    static constexpr int filterProgram = 0;
    static constexpr int secondFilterProgram = 1;

  protected:
    explicit GPUImageTwoPassFilter(bool firstPassVertical);

    void renderToTexture(const std::vector<const gpu::Texture*>& inputs,
                         gpu::Texture& output) override;
    // One pass (0 or 1) along one axis.
    virtual void renderPass(int pass, const gpu::Texture& input, gpu::Texture& output,
                            bool vertical) = 0;

  private:
    bool firstPassVertical_;
};
