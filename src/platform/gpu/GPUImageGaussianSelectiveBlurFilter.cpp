#include "platform/gpu/GPUImageGaussianSelectiveBlurFilter.h"

#include <cmath>
#include <vector>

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
        const gpu::kernel::TextureRows sharp(*inputs[0]);
        const gpu::kernel::TextureRows blurred(*inputs[1]);
        const int h = output.height();
        const int w = output.width();
        gpu::KernelPool::shared().parallelRows(h, w, [&](int y0, int y1) {
            // Across a row only the vertical distance changes.
            std::vector<float> across(std::size_t(w), 0.0f), t(std::size_t(w), 0.0f);
            for (int x = 0; x < w; ++x) {
                const float u = (float(x) + 0.5f) / float(w);
                across[std::size_t(x)] = (u - cx) * (u - cx);
            }
            auto sharpScratch = gpu::kernel::rowScratch(sharp, output);
            auto blurredScratch = gpu::kernel::rowScratch(blurred, output);
            for (int y = y0; y < y1; ++y) {
                const float v = (float(y) + 0.5f) / float(h);
                const float ty = v * aspect + 0.5f - 0.5f * aspect;
                const float down = (ty - cy) * (ty - cy);
                for (std::size_t x = 0; x < t.size(); ++x)
                    t[x] =
                        gpu::kernel::smoothstep(radius - edge, radius, std::sqrt(across[x] + down));
                gpu::kernel::mixRow(sharp.row(y, sharpScratch.data()),
                                    blurred.row(y, blurredScratch.data()), t.data(), output.row(y),
                                    w);
            }
        });
    }
    bool readsPendingTables() const override { return true; }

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
