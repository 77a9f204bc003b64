/*
 * Smooths a picture along one axis per pass while keeping edges, by giving less weight to
 * neighbours whose colour differs from the centre. renderPass works out where the eight side
 * samples lie, then bands of rows are processed in parallel. Each band converts its input rows to
 * float planes, points the samples into them, and lets a row kernel compute and pack the output
 * row. The two directions differ only in how the planes are stored: a padded row for the
 * horizontal case, a ring of rows for the vertical one.
 */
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

// Both passes run their own program with its own copy of the factor, so the two uniforms have to
// be set together.
void GPUImageBilateral2Filter::setDistanceNormalizationFactor(float newValue) {
    distanceNormalizationFactor_ = newValue;
    setFloat(newValue, firstDistanceNormalizationFactorUniform_, filterProgram);
    setFloat(newValue, secondDistanceNormalizationFactorUniform_, secondFilterProgram);
}

namespace {

// One side sample: a bilinear read between two texels (per channel arrays, already at the
// pixel's position) with fraction f, and its base weight.
struct Side {
    const float* a[4];
    const float* b[4];
    // The share of b: 0 gives a alone, 0.5 the average. Even at 0 the kernel still reads b, so b
    // must point at valid texels.
    float f;
    float weight;
};

// Per pixel of one output row: the centre, then the eight side samples weighted by
// base × (1 − min(distance × factor, 1)), the distance taken over all four channels.
// Channel-planar rows keep every step lane-wise, so the loop over x vectorises.
[[gnu::always_inline]] inline void bilateralRow(const float* const* centre, const Side* sides,
                                                float factor, float* const* result, int w) {
    // Local copies: the output bytes may alias anything, which would otherwise force the
    // pointers to be reloaded for every pixel.
    const float* const cp0 = centre[0];
    const float* const cp1 = centre[1];
    const float* const cp2 = centre[2];
    const float* const cp3 = centre[3];
    float* const r0 = result[0];
    float* const r1 = result[1];
    float* const r2 = result[2];
    float* const r3 = result[3];
    const float* A[8][4];
    const float* B[8][4];
    float F[8], W[8];
    for (int t = 0; t < 8; ++t) {
        for (int k = 0; k < 4; ++k) {
            A[t][k] = sides[t].a[k];
            B[t][k] = sides[t].b[k];
        }
        F[t] = sides[t].f;
        W[t] = sides[t].weight;
    }
#pragma GCC ivdep
    for (int x = 0; x < w; ++x) {
        const float c0 = cp0[x], c1 = cp1[x], c2 = cp2[x], c3 = cp3[x];
        // The centre counts with a fixed 0.18 whatever its neighbours are. If all eight sides drop
        // to weight 0, total stays 0.18 and the division returns the centre colour instead of
        // dividing by zero.
        float total = 0.18f;
        float s0 = c0 * 0.18f, s1 = c1 * 0.18f, s2 = c2 * 0.18f, s3 = c3 * 0.18f;
#pragma GCC unroll 8
        for (int t = 0; t < 8; ++t) {
            const float f = F[t];
            const float v0 = A[t][0][x] + (B[t][0][x] - A[t][0][x]) * f;
            const float v1 = A[t][1][x] + (B[t][1][x] - A[t][1][x]) * f;
            const float v2 = A[t][2][x] + (B[t][2][x] - A[t][2][x]) * f;
            const float v3 = A[t][3][x] + (B[t][3][x] - A[t][3][x]) * f;
            const float d2 = (v0 - c0) * (v0 - c0) + (v1 - c1) * (v1 - c1) + (v2 - c2) * (v2 - c2) +
                             (v3 - c3) * (v3 - c3);
            // With a factor of 8, a colour distance of 0.05 gives 0.4 and leaves 60 percent of the
            // base weight; from 0.125 on, about 32 of 255 steps in a single channel, the sample is
            // ignored. The cap at 1 keeps the weight from turning negative.
            const float dist = std::min(std::sqrt(d2) * factor, 1.0f);
            const float weight = W[t] * (1.0f - dist);
            total += weight;
            s0 += v0 * weight;
            s1 += v1 * weight;
            s2 += v2 * weight;
            s3 += v3 * weight;
        }
        const float inv = 1.0f / total;
        r0[x] = s0 * inv;
        r1[x] = s1 * inv;
        r2[x] = s2 * inv;
        r3[x] = s3 * inv;
    }
}

[[gnu::always_inline]] inline void packPlanes(const float* const* result, std::uint8_t* out,
                                              int w) {
    const float* const r0 = result[0];
    const float* const r1 = result[1];
    const float* const r2 = result[2];
    const float* const r3 = result[3];
    for (int x = 0; x < w; ++x) {
        out[4 * x] = gpu::kernel::pack(r0[x]);
        out[4 * x + 1] = gpu::kernel::pack(r1[x]);
        out[4 * x + 2] = gpu::kernel::pack(r2[x]);
        out[4 * x + 3] = gpu::kernel::pack(r3[x]);
    }
}

// Same kernel as bilateralRowBase, compiled for AVX2: flatten pulls the shared bodies in so that
// they are built with this function's instruction set. It may run only on a processor that has
// AVX2.
[[gnu::target("avx2"), gnu::flatten]] void bilateralRowAvx2(const float* const* centre,
                                                            const Side* sides, float factor,
                                                            float* const* result, std::uint8_t* out,
                                                            int w) {
    bilateralRow(centre, sides, factor, result, w);
    packPlanes(result, out, w);
}

[[gnu::flatten]] void bilateralRowBase(const float* const* centre, const Side* sides, float factor,
                                       float* const* result, std::uint8_t* out, int w) {
    bilateralRow(centre, sides, factor, result, w);
    packPlanes(result, out, w);
}

// Splits `count` RGBA8 texels into four channel arrays of floats in 0..1.
void toPlanes(const std::uint8_t* s, int count, float* const* planes, int at) {
    for (int i = 0; i < count; ++i) {
        for (int k = 0; k < 4; ++k)
            planes[k][at + i] = s[4 * i + k] * gpu::kernel::kInv255;
    }
}

}  // namespace

void GPUImageBilateral2Filter::renderPass(int pass, const gpu::Texture& input, gpu::Texture& output,
                                          bool vertical) {
    // The uniform index and the program must come from the same pass, as each index was looked up
    // in its own program.
    const float factor = uniformFloat(pass == 0 ? firstDistanceNormalizationFactorUniform_
                                                : secondDistanceNormalizationFactorUniform_,
                                      pass == 0 ? filterProgram : secondFilterProgram);
    const float step = appliedBlurSize();
    // Each side sample is a bilinear read at k × step texels: whole offset i0 and fraction f.
    int offsets[8];
    float fractions[8];
    float weights[8];
    int n = 0;
    // Range of texel offsets the samples touch, centre included. hi also covers the second texel
    // of each bilinear read.
    int lo = 0, hi = 1;
    for (int k = -4; k <= 4; ++k) {
        if (k == 0)
            continue;
        const double o = double(k) * step;
        // Rounding down, not towards zero, keeps the fraction in 0..1 on the negative side too:
        // with step 1.5 and k = -3, o is -4.5, giving offset -5 and fraction 0.5.
        const double fl = std::floor(o);
        offsets[n] = static_cast<int>(fl);
        fractions[n] = static_cast<float>(o - fl);
        // The centre's weight is not taken from this table but is the 0.18 in bilateralRow, so the
        // two have to be changed together.
        weights[n] = kWeights[k + 4];
        lo = std::min(lo, offsets[n]);
        hi = std::max(hi, offsets[n] + 1);
        ++n;
    }
    const int w = input.width();
    const int h = input.height();
    const bool wide = gpu::kernel::wideKernels();
    gpu::KernelPool::shared().parallelRows(h, long(w) * 16, [&](int y0, int y1) {
        // Allocated inside the band, so that bands running at the same time never share scratch
        // memory.
        std::vector<float> resultStorage(static_cast<std::size_t>(w) * 4);
        float* result[4];
        for (int k = 0; k < 4; ++k)
            result[k] = resultStorage.data() + static_cast<std::size_t>(k) * w;
        auto row = [&](const float* const* centre, const Side* sides, std::uint8_t* out) {
            wide ? bilateralRowAvx2(centre, sides, factor, result, out, w)
                 : bilateralRowBase(centre, sides, factor, result, out, w);
        };
        Side sides[8];
        if (!vertical) {
            // One padded row in planes: texels −reach..w+reach, edges repeated.
            const int reach = std::max(-lo, hi);
            const int padded = w + 2 * reach;
            std::vector<float> storage(static_cast<std::size_t>(padded) * 4);
            float* planes[4];
            for (int k = 0; k < 4; ++k)
                planes[k] = storage.data() + static_cast<std::size_t>(k) * padded;
            for (int y = y0; y < y1; ++y) {
                const std::uint8_t* s = input.row(y);
                for (int x = 0; x < reach; ++x) {
                    toPlanes(s, 1, planes, x);
                    toPlanes(s + 4 * (w - 1), 1, planes, reach + w + x);
                }
                toPlanes(s, w, planes, reach);
                const float* centre[4];
                for (int k = 0; k < 4; ++k)
                    centre[k] = planes[k] + reach;
                for (int t = 0; t < 8; ++t) {
                    for (int k = 0; k < 4; ++k) {
                        // Shifting the base pointer lets the kernel index every sample with the
                        // same x; near the borders the shifted reads land in the padding.
                        sides[t].a[k] = planes[k] + reach + offsets[t];
                        sides[t].b[k] = planes[k] + reach + offsets[t] + 1;
                    }
                    sides[t].f = fractions[t];
                    sides[t].weight = weights[t];
                }
                row(centre, sides, output.row(y));
            }
        } else {
            // A ring of input rows in planes, each converted once.
            const int span = hi - lo + 1;
            std::vector<float> storage(static_cast<std::size_t>(span) * w * 4);
            auto plane = [&](int virtualRow, int k) {
                // Rows that lie span apart share a slot. With lo = -6 and hi = 7, span is 14, and
                // loading row y + 7 overwrites row y - 7, which row y no longer needs.
                int m = (virtualRow - lo) % span;
                if (m < 0)
                    m += span;
                return storage.data() + (static_cast<std::size_t>(m) * 4 + k) * w;
            };
            auto load = [&](int virtualRow) {
                float* planes[4] = {plane(virtualRow, 0), plane(virtualRow, 1),
                                    plane(virtualRow, 2), plane(virtualRow, 3)};
                // Rows above or below the picture repeat its first or last row, matching the
                // horizontal padding.
                toPlanes(input.row(std::clamp(virtualRow, 0, h - 1)), w, planes, 0);
            };
            // Fills all but the last row of the first window; the loop below adds the missing one
            // before each output row.
            for (int v = y0 + lo; v < y0 + hi; ++v)
                load(v);
            for (int y = y0; y < y1; ++y) {
                load(y + hi);
                // The slots rotate with y, so the pointers have to be looked up again for each
                // row, after the load.
                const float* centre[4] = {plane(y, 0), plane(y, 1), plane(y, 2), plane(y, 3)};
                for (int t = 0; t < 8; ++t) {
                    for (int k = 0; k < 4; ++k) {
                        sides[t].a[k] = plane(y + offsets[t], k);
                        sides[t].b[k] = plane(y + offsets[t] + 1, k);
                    }
                    sides[t].f = fractions[t];
                    sides[t].weight = weights[t];
                }
                row(centre, sides, output.row(y));
            }
        }
    });
}
