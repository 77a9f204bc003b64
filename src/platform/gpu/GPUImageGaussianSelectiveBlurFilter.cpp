#include "platform/gpu/GPUImageGaussianSelectiveBlurFilter.h"

#include <algorithm>
#include <cmath>
#include <utility>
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
        const float inner = radius - edge;
        gpu::KernelPool::shared().parallelRows(h, w, [&](int y0, int y1) {
            // Across a row only the vertical distance changes.
            std::vector<float> across(std::size_t(w), 0.0f), t(std::size_t(w), 0.0f);
            for (int x = 0; x < w; ++x) {
                const float u = (float(x) + 0.5f) / float(w);
                across[std::size_t(x)] = (u - cx) * (u - cx);
            }
            // The column nearest the centre, in every row.
            const auto nearest =
                int(std::min_element(across.begin(), across.end()) - across.begin());
            auto sharpScratch = gpu::kernel::rowScratch(sharp, output);
            auto blurredScratch = gpu::kernel::rowScratch(blurred, output);
            for (int y = y0; y < y1; ++y) {
                const float v = (float(y) + 0.5f) / float(h);
                const float ty = v * aspect + 0.5f - 0.5f * aspect;
                const float down = (ty - cy) * (ty - cy);
                const auto [from, to] = rowInside(across, nearest, down, inner, radius);
                std::fill(t.begin(), t.begin() + from, 1.0f);
                std::fill(t.begin() + to, t.end(), 1.0f);
                for (int x = from; x < to; ++x) {
                    t[std::size_t(x)] = gpu::kernel::smoothstep(
                        inner, radius, std::sqrt(across[std::size_t(x)] + down));
                }
                gpu::kernel::mixRow(sharp.row(y, sharpScratch.data()),
                                    blurred.row(y, blurredScratch.data()), t.data(), output.row(y),
                                    w);
            }
        });
    }
    bool readsPendingTables() const override { return true; }

  private:
    // The run [from, to) of a row where the weight may be below 1; outside it the weight is 1
    // without its square root and division. A squared distance d at or beyond outer² (exact
    // in double) has a rounded square root of at least |outer|, so the ratio smoothstep
    // clamps is at least 1 and the weight exactly 1 when outer > inner. The row's squared
    // distances fall and then rise (the rounded terms are monotonic), so that set is a run at
    // each end, found by halving on either side of the nearest point.
    static std::pair<int, int> rowInside(const std::vector<float>& across, int nearest, float down,
                                         float inner, float outer) {
        const int w = int(across.size());
        if (!(outer > inner))
            return {0, w};
        const double far = double(outer) * double(outer);
        auto beyond = [&](int x) { return double(across[std::size_t(x)] + down) >= far; };
        if (beyond(nearest))
            return {0, 0};
        // Left of the nearest point: beyond, then not; right of it: not, then beyond.
        int lo = -1, hi = nearest;
        while (hi - lo > 1) {
            const int mid = lo + (hi - lo) / 2;
            (beyond(mid) ? lo : hi) = mid;
        }
        const int from = hi;
        lo = nearest;
        hi = w;
        while (hi - lo > 1) {
            const int mid = lo + (hi - lo) / 2;
            (beyond(mid) ? hi : lo) = mid;
        }
        return {from, hi};
    }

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
