#include "platform/gpu/GPUImageGaussianSelectiveBlurFilter.h"

#include <cmath>

#include "platform/gpu/GPUImageGaussianBlurFilter.h"
#include "platform/gpu/GPUImageTwoInputFilter.h"
#include "platform/gpu/Kernel.h"

namespace {

// Input 0 sharp, input 1 blurred.
class SelectiveFocusFilter : public GPUImageTwoInputFilter {
  public:
    SelectiveFocusFilter()
        : radius_(uniformIndex("excludeCircleRadius")),
          point_(uniformIndex("excludeCirclePoint")),
          edge_(uniformIndex("excludeBlurSize")),
          aspect_(uniformIndex("aspectRatio")) {}

  protected:
    void renderToTexture(const std::vector<const gpu::Texture*>& inputs,
                         gpu::Texture& output) override {
        const float radius = uniformFloat(radius_);
        const gpu::Point c = uniformPoint(point_);
        const float cx = float(c.x);
        const float cy = float(c.y);
        const float edge = uniformFloat(edge_);
        const float aspect = uniformFloat(aspect_);
        const gpu::Texture& sharp = *inputs[0];
        const gpu::Texture& blurred = *inputs[1];
        const int h = output.height();
        const int w = output.width();
        gpu::KernelPool::shared().parallelRows(h, w, [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y) {
                const float v = (float(y) + 0.5f) / float(h);
                const float ty = v * aspect + 0.5f - 0.5f * aspect;
                const std::uint8_t* s = sharp.row(y);
                const std::uint8_t* b = blurred.row(y);
                std::uint8_t* d = output.row(y);
                for (int x = 0; x < w; ++x) {
                    const float u = (float(x) + 0.5f) / float(w);
                    const float dist = std::sqrt((u - cx) * (u - cx) + (ty - cy) * (ty - cy));
                    const float t = gpu::kernel::smoothstep(radius - edge, radius, dist);
                    for (int k = 4 * x; k < 4 * x + 4; ++k) {
                        d[k] = gpu::kernel::pack(gpu::kernel::mix(float(s[k]), float(b[k]), t) *
                                                 gpu::kernel::kInv255);
                    }
                }
            }
        });
    }

  private:
    int radius_, point_, edge_, aspect_;
};

}  // namespace

GPUImageGaussianSelectiveBlurFilter::GPUImageGaussianSelectiveBlurFilter()
    : blurFilter_(std::make_shared<GPUImageGaussianBlurFilter>()),
      selectiveFocusFilter_(std::make_shared<SelectiveFocusFilter>()) {
    addFilter(blurFilter_);
    addFilter(selectiveFocusFilter_);
    blurFilter_->addTarget(selectiveFocusFilter_, 1);
    setInitialFilters({blurFilter_, selectiveFocusFilter_});
    setTerminalFilter(selectiveFocusFilter_);
    setExcludeCircleRadius(60.0f / 320.0f);
    setExcludeCirclePoint({0.5, 0.5});
    setExcludeBlurSize(30.0f / 320.0f);
    selectiveFocusFilter_->setFloat(1.0f, "aspectRatio");
    setBlurSize(1.0f);
}

GPUImageGaussianSelectiveBlurFilter::~GPUImageGaussianSelectiveBlurFilter() = default;

float GPUImageGaussianSelectiveBlurFilter::blurSize() const {
    return blurFilter_->blurSize();
}
void GPUImageGaussianSelectiveBlurFilter::setBlurSize(float newValue) {
    blurFilter_->setBlurSize(newValue);
}

void GPUImageGaussianSelectiveBlurFilter::setExcludeCircleRadius(float newValue) {
    excludeCircleRadius_ = newValue;
    selectiveFocusFilter_->setFloat(newValue, "excludeCircleRadius");
}

void GPUImageGaussianSelectiveBlurFilter::setExcludeCirclePoint(gpu::Point newValue) {
    excludeCirclePoint_ = newValue;
    selectiveFocusFilter_->setPoint(newValue, "excludeCirclePoint");
}

void GPUImageGaussianSelectiveBlurFilter::setExcludeBlurSize(float newValue) {
    excludeBlurSize_ = newValue;
    selectiveFocusFilter_->setFloat(newValue, "excludeBlurSize");
}

void GPUImageGaussianSelectiveBlurFilter::setAspectRatio(float newValue) {
    hasOverriddenAspectRatio_ = true;
    aspectRatio_ = newValue;
    selectiveFocusFilter_->setFloat(newValue, "aspectRatio");
}

void GPUImageGaussianSelectiveBlurFilter::setInputSize(gpu::Size newSize, int atIndex) {
    GPUImageFilterGroup::setInputSize(newSize, atIndex);
    if (!hasOverriddenAspectRatio_ && newSize.width > 0 && newSize.height > 0) {
        aspectRatio_ = float(newSize.height / newSize.width);
        selectiveFocusFilter_->setFloat(aspectRatio_, "aspectRatio");
    }
}
