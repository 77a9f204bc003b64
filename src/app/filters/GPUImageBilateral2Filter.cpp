#include "app/filters/GPUImageBilateral2Filter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/gpu/Kernel.h"

GPUImageBilateral2Filter::GPUImageBilateral2Filter()
    : firstDistanceNormalizationFactorUniform_(
          uniformIndex("distanceNormalizationFactor", filterProgram)),
      secondDistanceNormalizationFactorUniform_(
          uniformIndex("distanceNormalizationFactor", secondFilterProgram)) {
    setDistanceNormalizationFactor(1.5f);
}

void GPUImageBilateral2Filter::setDistanceNormalizationFactor(float newValue) {
    distanceNormalizationFactor_ = newValue;
    setFloat(newValue, firstDistanceNormalizationFactorUniform_, filterProgram);
    setFloat(newValue, secondDistanceNormalizationFactorUniform_, secondFilterProgram);
}

void GPUImageBilateral2Filter::renderPass(int pass, const gpu::Texture& input,
                                          gpu::Texture& output, bool vertical) {
    const float factor = uniformFloat(pass == 0 ? firstDistanceNormalizationFactorUniform_
                                                : secondDistanceNormalizationFactorUniform_,
                                      pass == 0 ? filterProgram : secondFilterProgram);
    const float step = appliedBlurSize();
    // Each side sample is a bilinear read at k × step texels: whole offset i0 and fraction f.
    struct Side {
        int i0;
        float f;
        float weight;
    };
    Side sides[8];
    int n = 0;
    for (int k = -4; k <= 4; ++k) {
        if (k == 0) continue;
        const double o = double(k) * step;
        const double fl = std::floor(o);
        sides[n++] = {static_cast<int>(fl), static_cast<float>(o - fl), kWeights[k + 4]};
    }
    const int w = input.width();
    const int h = input.height();
    const int along = vertical ? h : w;
    auto fetch = [&](int x, int y, int offset, float* c) {
        // Clamp to edge along the pass's axis.
        const std::uint8_t* p = vertical ? input.pixel(x, std::clamp(y + offset, 0, along - 1))
                                         : input.pixel(std::clamp(x + offset, 0, along - 1), y);
        for (int i = 0; i < 4; ++i) c[i] = p[i] * gpu::kernel::kInv255;
    };
    gpu::KernelPool::shared().parallelRows(h, w * 9, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            std::uint8_t* d = output.row(y);
            for (int x = 0; x < w; ++x) {
                float centre[4];
                fetch(x, y, 0, centre);
                float total = 0.18f;
                float sum[4] = {centre[0] * 0.18f, centre[1] * 0.18f, centre[2] * 0.18f,
                                centre[3] * 0.18f};
                for (const Side& s : sides) {
                    float a[4], b[4], c[4];
                    fetch(x, y, s.i0, a);
                    fetch(x, y, s.i0 + 1, b);
                    float dist2 = 0.0f;
                    for (int i = 0; i < 4; ++i) {
                        c[i] = a[i] + (b[i] - a[i]) * s.f;
                        dist2 += (c[i] - centre[i]) * (c[i] - centre[i]);
                    }
                    const float dist = std::min(std::sqrt(dist2) * factor, 1.0f);
                    const float weight = s.weight * (1.0f - dist);
                    total += weight;
                    for (int i = 0; i < 4; ++i) sum[i] += c[i] * weight;
                }
                for (int i = 0; i < 4; ++i) d[4 * x + i] = gpu::kernel::pack(sum[i] / total);
            }
        }
    });
}
