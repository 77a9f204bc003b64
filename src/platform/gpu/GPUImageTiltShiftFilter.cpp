#include "platform/gpu/GPUImageTiltShiftFilter.h"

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
        const gpu::Texture& sharp = *inputs[0];
        const gpu::Texture& blurred = *inputs[1];
        const int h = output.height();
        const int w = output.width();
        gpu::KernelPool::shared().parallelRows(h, w, [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y) {
                const float v = (float(y) + 0.5f) / float(h);
                const float t = 1.0f - gpu::kernel::smoothstep(top - f, top, v) +
                                gpu::kernel::smoothstep(bottom, bottom + f, v);
                const std::uint8_t* s = sharp.row(y);
                const std::uint8_t* b = blurred.row(y);
                std::uint8_t* d = output.row(y);
                for (int k = 0; k < 4 * w; ++k) {
                    d[k] = gpu::kernel::pack(gpu::kernel::mix(float(s[k]), float(b[k]), t) *
                                             gpu::kernel::kInv255);
                }
            }
        });
    }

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
