#include "platform/gpu/GPUImageTiltShiftFilter.h"

#include <algorithm>
#include <vector>

#include "platform/gpu/GPUImageGaussianBlurFilter.h"
#include "platform/gpu/GPUImageTwoInputFilter.h"
#include "platform/gpu/Kernel.h"

namespace {

// Input 0 sharp, input 1 blurred.
class TiltShiftFocusFilter : public GPUImageTwoInputFilter {
  public:
    TiltShiftFocusFilter()
        : top_(uniformIndex("topFocusLevel")),
          bottom_(uniformIndex("bottomFocusLevel")),
          fallOff_(uniformIndex("focusFallOffRate")) {}

  protected:
    void renderToTexture(const std::vector<const gpu::Texture*>& inputs,
                         gpu::Texture& output) override {
        const float top = uniformFloat(top_);
        const float bottom = uniformFloat(bottom_);
        const float f = uniformFloat(fallOff_);
        const gpu::kernel::TextureRows sharp(*inputs[0]);
        const gpu::kernel::TextureRows blurred(*inputs[1]);
        const int h = output.height();
        const int w = output.width();
        gpu::KernelPool::shared().parallelRows(h, w, [&](int y0, int y1) {
            std::vector<float> t(static_cast<std::size_t>(w));
            auto sharpScratch = gpu::kernel::rowScratch(sharp, output);
            auto blurredScratch = gpu::kernel::rowScratch(blurred, output);
            for (int y = y0; y < y1; ++y) {
                const float v = (float(y) + 0.5f) / float(h);
                std::fill(t.begin(), t.end(),
                          1.0f - gpu::kernel::smoothstep(top - f, top, v) +
                              gpu::kernel::smoothstep(bottom, bottom + f, v));
                gpu::kernel::mixRow(sharp.row(y, sharpScratch.data()),
                                    blurred.row(y, blurredScratch.data()), t.data(), output.row(y),
                                    w);
            }
        });
    }
    bool readsPendingTables() const override { return true; }

  private:
    int top_, bottom_, fallOff_;
};

}  // namespace

GPUImageTiltShiftFilter::GPUImageTiltShiftFilter()
    : blurFilter_(std::make_shared<GPUImageGaussianBlurFilter>()),
      tiltShiftFilter_(std::make_shared<TiltShiftFocusFilter>()) {
    addFilter(blurFilter_);
    addFilter(tiltShiftFilter_);
    blurFilter_->addTarget(tiltShiftFilter_, 1);
    setInitialFilters({blurFilter_, tiltShiftFilter_});
    setTerminalFilter(tiltShiftFilter_);
    setTopFocusLevel(0.4f);
    setBottomFocusLevel(0.6f);
    setFocusFallOffRate(0.2f);
    setBlurSize(2.0f);
}

GPUImageTiltShiftFilter::~GPUImageTiltShiftFilter() = default;

float GPUImageTiltShiftFilter::blurSize() const {
    return blurFilter_->blurSize();
}
void GPUImageTiltShiftFilter::setBlurSize(float newValue) {
    blurFilter_->setBlurSize(newValue);
}

void GPUImageTiltShiftFilter::setTopFocusLevel(float newValue) {
    topFocusLevel_ = newValue;
    tiltShiftFilter_->setFloat(newValue, "topFocusLevel");
}

void GPUImageTiltShiftFilter::setBottomFocusLevel(float newValue) {
    bottomFocusLevel_ = newValue;
    tiltShiftFilter_->setFloat(newValue, "bottomFocusLevel");
}

void GPUImageTiltShiftFilter::setFocusFallOffRate(float newValue) {
    focusFallOffRate_ = newValue;
    tiltShiftFilter_->setFloat(newValue, "focusFallOffRate");
}
