#include "app/filters/GPUImageTiltShiftRotationFilter.h"

#include <cmath>

#include "platform/gpu/GPUImageGaussianBlurFilter.h"
#include "platform/gpu/GPUImageTwoInputFilter.h"
#include "platform/gpu/Kernel.h"

namespace {

// Input 0 sharp, input 1 blurred.
class RotatedSelectiveFocusFilter : public GPUImageTwoInputFilter {
  public:
    RotatedSelectiveFocusFilter()
        : center_(uniformIndex("excludeCenterPoint")),
          size_(uniformIndex("excludeBlurSize")),
          angle_(uniformIndex("blurAngle")),
          aspect_(uniformIndex("aspectRatio")) {}

  protected:
    void renderToTexture(const std::vector<const gpu::Texture*>& inputs,
                         gpu::Texture& output) override {
        const gpu::Point c = uniformPoint(center_);
        const float cx = float(c.x);
        const float cy = float(c.y);
        const float w = uniformFloat(size_);
        float angle = uniformFloat(angle_);
        angle = angle - 360.0f * std::floor(angle / 360.0f);
        angle += 360.0f;
        angle = angle - 360.0f * std::floor(angle / 360.0f);
        // Keep off the angles where the slope is 0 or infinite.
        if (angle < 0.1f || angle > 359.9f)
            angle = 0.1f;
        if (angle > 89.9f && angle < 90.1f)
            angle = 89.9f;
        if (angle > 179.9f && angle < 180.1f)
            angle = 179.9f;
        if (angle > 269.9f && angle < 270.1f)
            angle = 269.9f;
        const float m = -std::tan(angle * 3.14159265358979f / 180.0f);
        const float denom = (m * m + 1.0f) / m;
        const gpu::Texture& sharp = *inputs[0];
        const gpu::Texture& blurred = *inputs[1];
        const int width = output.width();
        const int height = output.height();
        gpu::KernelPool::shared().parallelRows(height, width, [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y) {
                const float py = (float(y) + 0.5f) / float(height);
                const std::uint8_t* s = sharp.row(y);
                const std::uint8_t* b = blurred.row(y);
                std::uint8_t* d = output.row(y);
                for (int x = 0; x < width; ++x) {
                    const float px = (float(x) + 0.5f) / float(width);
                    const float ex = (py + px / m - cy + m * cx) / denom;
                    const float ey = m * ex + cy - m * cx;
                    const float dist = std::sqrt((px - ex) * (px - ex) + (py - ey) * (py - ey));
                    const float k = dist <= w ? 0.0f : dist <= 2.0f * w ? (dist - w) / w : 1.0f;
                    for (int i = 4 * x; i < 4 * x + 4; ++i) {
                        d[i] = gpu::kernel::pack((float(s[i]) * (1.0f - k) + float(b[i]) * k) *
                                                 gpu::kernel::kInv255);
                    }
                }
            }
        });
    }

  private:
    int center_, size_, angle_, aspect_;
};

}  // namespace

GPUImageTiltShiftRotationFilter::GPUImageTiltShiftRotationFilter()
    : blurFilter_(std::make_shared<GPUImageGaussianBlurFilter>()),
      selectiveFocusFilter_(std::make_shared<RotatedSelectiveFocusFilter>()) {
    addFilter(blurFilter_);
    addFilter(selectiveFocusFilter_);
    blurFilter_->addTarget(selectiveFocusFilter_, 1);
    setInitialFilters({blurFilter_, selectiveFocusFilter_});
    setTerminalFilter(selectiveFocusFilter_);
    setBlurSize(2.0f);
    setExcludeCenterPoint({0.5, 0.5});
    setExcludeBlurSize(0.09375f);
    setBlurAngle(0.0f);
}

GPUImageTiltShiftRotationFilter::~GPUImageTiltShiftRotationFilter() = default;

float GPUImageTiltShiftRotationFilter::blurSize() const {
    return blurFilter_->blurSize();
}
void GPUImageTiltShiftRotationFilter::setBlurSize(float newValue) {
    blurFilter_->setBlurSize(newValue);
}

void GPUImageTiltShiftRotationFilter::setExcludeCenterPoint(gpu::Point newValue) {
    excludeCenterPoint_ = newValue;
    selectiveFocusFilter_->setPoint(newValue, "excludeCenterPoint");
}

void GPUImageTiltShiftRotationFilter::setExcludeBlurSize(float newValue) {
    excludeBlurSize_ = newValue;
    selectiveFocusFilter_->setFloat(newValue, "excludeBlurSize");
}

void GPUImageTiltShiftRotationFilter::setBlurAngle(float newValue) {
    blurAngle_ = newValue;
    selectiveFocusFilter_->setFloat(newValue, "blurAngle");
}

void GPUImageTiltShiftRotationFilter::setAspectRatio(float newValue) {
    hasOverriddenAspectRatio_ = true;
    aspectRatio_ = newValue;
    selectiveFocusFilter_->setFloat(newValue, "aspectRatio");
}

void GPUImageTiltShiftRotationFilter::setInputSize(gpu::Size newSize, int atIndex) {
    const gpu::Size old = inputSize_;
    GPUImageFilterGroup::setInputSize(newSize, atIndex);
    inputSize_ = newSize;
    if (!(newSize == old) && newSize.width > 0 && newSize.height > 0 &&
        !hasOverriddenAspectRatio_) {
        aspectRatio_ = float(newSize.width / newSize.height);
        selectiveFocusFilter_->setFloat(aspectRatio_, "aspectRatio");
    }
}
