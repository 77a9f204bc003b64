#pragma once

#include <vector>

#include "platform/gpu/GPUImageFilter.h"

namespace gpu::kernel {
struct Tap;
}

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
    bool readsPendingTables() const override;
    // A pass (0 or 1) that is a plain convolution along its axis gives its taps here
    // (processing queue). When both do, the two run in one sweep, the intermediate rows
    // never leaving the cache; the bytes are those of the two passes.
    virtual bool passTaps(int pass, std::vector<gpu::kernel::Tap>& taps) const;
    // Draws one pass along one axis; by default the convolution of its taps.
    virtual void renderPass(int pass, const gpu::Texture& input, gpu::Texture& output,
                            bool vertical);

  private:
    bool convolutionsOnly() const;

    bool firstPassVertical_;
};
