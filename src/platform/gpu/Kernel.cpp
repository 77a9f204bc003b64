#include "platform/gpu/Kernel.h"

#include <atomic>
#include <cstring>
#include <map>
#include <vector>

namespace gpu::kernel {

void applyTables(const Texture& in, Texture& out, const ChannelTables& tables) {
    const int w = out.width();
    KernelPool::shared().parallelRows(out.height(), w / 4, [&](int y0, int y1) {
        const auto& tr = tables[0];
        const auto& tg = tables[1];
        const auto& tb = tables[2];
        const auto& ta = tables[3];
        for (int y = y0; y < y1; ++y) {
            const std::uint8_t* s = in.row(y);
            std::uint8_t* d = out.row(y);
            for (int x = 0; x < w; ++x) {
                d[4 * x] = tr[s[4 * x]];
                d[4 * x + 1] = tg[s[4 * x + 1]];
                d[4 * x + 2] = tb[s[4 * x + 2]];
                d[4 * x + 3] = ta[s[4 * x + 3]];
            }
        }
    });
}

namespace {

// Folds fractional taps into weights on whole texel offsets: a tap at offset o covers
// floor(o) with weight (1 - f) and floor(o) + 1 with weight f, f = o - floor(o), which is
// exactly a bilinear read at that offset.
std::vector<std::pair<int, float>> foldTaps(const Tap* taps, int count) {
    std::map<int, float> weights;
    for (int i = 0; i < count; ++i) {
        double o = taps[i].offset;
        double fl = std::floor(o);
        float f = static_cast<float>(o - fl);
        int i0 = static_cast<int>(fl);
        weights[i0] += taps[i].weight * (1.0f - f);
        if (f != 0.0f)
            weights[i0 + 1] += taps[i].weight * f;
    }
    return {weights.begin(), weights.end()};
}

}  // namespace

namespace {

[[gnu::always_inline]] inline void toFloats(const std::uint8_t* s, float* d, int n) {
    for (int k = 0; k < n; ++k)
        d[k] = static_cast<float>(s[k]);
}

[[gnu::always_inline]] inline void accumulate(float* acc, const float* src, float weight, int n) {
    for (int k = 0; k < n; ++k)
        acc[k] += weight * src[k];
}

[[gnu::always_inline]] inline void accumulate4(float* acc, const float* const* src, const float* w,
                                               int n) {
    const float* s0 = src[0];
    const float* s1 = src[1];
    const float* s2 = src[2];
    const float* s3 = src[3];
    const float w0 = w[0], w1 = w[1], w2 = w[2], w3 = w[3];
    for (int k = 0; k < n; ++k) {
        acc[k] += w0 * s0[k] + w1 * s1[k] + w2 * s2[k] + w3 * s3[k];
    }
}

// acc = Σ weight[t] × source[t], four taps per sweep over the row.
[[gnu::always_inline]] inline void sumTaps(float* acc, const float* const* src, const float* w,
                                           int count, int n) {
    for (int k = 0; k < n; ++k)
        acc[k] = 0.0f;
    int t = 0;
    for (; t + 4 <= count; t += 4)
        accumulate4(acc, src + t, w + t, n);
    for (; t < count; ++t)
        accumulate(acc, src[t], w[t], n);
}

[[gnu::always_inline]] inline void packRow(const float* acc, std::uint8_t* d, int n) {
    for (int k = 0; k < n; ++k)
        d[k] = pack(acc[k]);
}

struct ConvolveJob {
    const Texture* in;
    Texture* out;
    const int* offsets;
    const float* weights;  // already divided by 255
    int count;
    int reach;
};

// Horizontal: each row is turned into floats once, with `reach` texels of edge repeated on
// each side (clamp to edge), then every tap is a shifted multiply-add over the row.
[[gnu::always_inline]] inline void horizontalRows(const ConvolveJob& job, int y0, int y1) {
    const Texture& in = *job.in;
    const int w = in.width();
    const int n = 4 * w;
    std::vector<float> padded(static_cast<std::size_t>(w + 2 * job.reach) * 4);
    std::vector<float> acc(static_cast<std::size_t>(n));
    std::vector<const float*> sources(static_cast<std::size_t>(job.count));
    for (int y = y0; y < y1; ++y) {
        const std::uint8_t* s = in.row(y);
        float* p = padded.data();
        for (int x = 0; x < job.reach; ++x) {
            toFloats(s, p + 4 * x, 4);
            toFloats(s + 4 * (w - 1), p + 4 * (job.reach + w + x), 4);
        }
        toFloats(s, p + 4 * job.reach, n);
        for (int t = 0; t < job.count; ++t)
            sources[std::size_t(t)] = p + 4 * (job.reach + job.offsets[t]);
        sumTaps(acc.data(), sources.data(), job.weights, job.count, n);
        packRow(acc.data(), job.out->row(y), n);
    }
}

// Vertical: input rows are turned into floats once each, into a ring holding the rows the
// taps of the current output row reach.
[[gnu::always_inline]] inline void verticalRows(const ConvolveJob& job, int y0, int y1) {
    const Texture& in = *job.in;
    const int w = in.width();
    const int h = in.height();
    const int n = 4 * w;
    const int lo = job.offsets[0];
    const int hi = job.offsets[job.count - 1];
    const int span = hi - lo + 1;
    std::vector<float> ring(static_cast<std::size_t>(span) * n);
    std::vector<float> acc(static_cast<std::size_t>(n));
    std::vector<const float*> sources(static_cast<std::size_t>(job.count));
    auto slot = [&](int virtualRow) {
        int m = (virtualRow - lo) % span;
        if (m < 0)
            m += span;
        return ring.data() + static_cast<std::size_t>(m) * n;
    };
    auto load = [&](int virtualRow) {
        toFloats(in.row(std::clamp(virtualRow, 0, h - 1)), slot(virtualRow), n);
    };
    for (int v = y0 + lo; v < y0 + hi; ++v)
        load(v);
    for (int y = y0; y < y1; ++y) {
        load(y + hi);
        for (int t = 0; t < job.count; ++t)
            sources[std::size_t(t)] = slot(y + job.offsets[t]);
        sumTaps(acc.data(), sources.data(), job.weights, job.count, n);
        packRow(acc.data(), job.out->row(y), n);
    }
}

[[gnu::target("avx2")]] void horizontalAvx2(const ConvolveJob& job, int y0, int y1) {
    horizontalRows(job, y0, y1);
}
void horizontalBase(const ConvolveJob& job, int y0, int y1) {
    horizontalRows(job, y0, y1);
}
[[gnu::target("avx2")]] void verticalAvx2(const ConvolveJob& job, int y0, int y1) {
    verticalRows(job, y0, y1);
}
void verticalBase(const ConvolveJob& job, int y0, int y1) {
    verticalRows(job, y0, y1);
}

}  // namespace

bool hasAvx2() {
    static const bool supported = [] {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
#else
        return false;
#endif
    }();
    return supported;
}

namespace {
std::atomic<bool> wideAllowed{true};
}  // namespace

bool wideKernels() {
    return hasAvx2() && wideAllowed.load(std::memory_order_relaxed);
}
void setWideKernelsAllowed(bool allowed) {
    wideAllowed = allowed;
}

void convolve(const Texture& in, Texture& out, const Tap* taps, int tapCount, bool vertical) {
    const auto folded = foldTaps(taps, tapCount);
    const int count = static_cast<int>(folded.size());
    std::vector<int> offsets(static_cast<std::size_t>(count));
    std::vector<float> weights(static_cast<std::size_t>(count));
    int reach = 0;
    for (int i = 0; i < count; ++i) {
        offsets[std::size_t(i)] = folded[std::size_t(i)].first;
        weights[std::size_t(i)] = folded[std::size_t(i)].second * kInv255;
        reach = std::max(reach, std::abs(offsets[std::size_t(i)]));
    }
    const ConvolveJob job{&in, &out, offsets.data(), weights.data(), count, reach};
    const bool wide = wideKernels();
    KernelPool::shared().parallelRows(
        in.height(), long(in.width()) * count / 2, [&](int y0, int y1) {
            if (vertical) {
                wide ? verticalAvx2(job, y0, y1) : verticalBase(job, y0, y1);
            } else {
                wide ? horizontalAvx2(job, y0, y1) : horizontalBase(job, y0, y1);
            }
        });
}

Pixel sampleBilinear(const Texture& t, float u, float v) {
    float x = u * static_cast<float>(t.width()) - 0.5f;
    float y = v * static_cast<float>(t.height()) - 0.5f;
    // Far outside (or NaN) reads the edge, and keeps the conversions below defined.
    if (!(x >= -1.0f))
        x = -1.0f;
    if (!(y >= -1.0f))
        y = -1.0f;
    x = std::min(x, static_cast<float>(t.width()));
    y = std::min(y, static_cast<float>(t.height()));
    const float fx0 = std::floor(x);
    const float fy0 = std::floor(y);
    const float fx = x - fx0;
    const float fy = y - fy0;
    const int x0 = std::clamp(static_cast<int>(fx0), 0, t.width() - 1);
    const int x1 = std::clamp(static_cast<int>(fx0) + 1, 0, t.width() - 1);
    const int y0 = std::clamp(static_cast<int>(fy0), 0, t.height() - 1);
    const int y1 = std::clamp(static_cast<int>(fy0) + 1, 0, t.height() - 1);
    const std::uint8_t* p00 = t.pixel(x0, y0);
    const std::uint8_t* p10 = t.pixel(x1, y0);
    const std::uint8_t* p01 = t.pixel(x0, y1);
    const std::uint8_t* p11 = t.pixel(x1, y1);
    float c[4];
    for (int k = 0; k < 4; ++k) {
        float top = p00[k] + (p10[k] - p00[k]) * fx;
        float bottom = p01[k] + (p11[k] - p01[k]) * fx;
        c[k] = (top + (bottom - top) * fy) * kInv255;
    }
    return {c[0], c[1], c[2], c[3]};
}

}  // namespace gpu::kernel

namespace gpu::kernel {

void convolve2D(const Texture& in, Texture& out, const Tap2* taps, int tapCount) {
    struct Offset {
        int dx, dy;
        float weight;
    };
    std::map<std::pair<int, int>, float> folded;
    for (int i = 0; i < tapCount; ++i) {
        const double fx0 = std::floor(double(taps[i].dx));
        const double fy0 = std::floor(double(taps[i].dy));
        const float fx = static_cast<float>(taps[i].dx - fx0);
        const float fy = static_cast<float>(taps[i].dy - fy0);
        const int ix = static_cast<int>(fx0);
        const int iy = static_cast<int>(fy0);
        const float w = taps[i].weight;
        folded[{ix, iy}] += w * (1 - fx) * (1 - fy);
        if (fx != 0)
            folded[{ix + 1, iy}] += w * fx * (1 - fy);
        if (fy != 0)
            folded[{ix, iy + 1}] += w * (1 - fx) * fy;
        if (fx != 0 && fy != 0)
            folded[{ix + 1, iy + 1}] += w * fx * fy;
    }
    std::vector<Offset> offsets;
    for (const auto& [k, w] : folded)
        offsets.push_back({k.first, k.second, w * kInv255});
    const int w = in.width();
    const int h = in.height();
    KernelPool::shared().parallelRows(h, w * long(offsets.size()), [&](int y0, int y1) {
        std::vector<float> acc(static_cast<std::size_t>(w) * 4);
        for (int y = y0; y < y1; ++y) {
            std::fill(acc.begin(), acc.end(), 0.0f);
            for (const auto& o : offsets) {
                const std::uint8_t* s = in.row(std::clamp(y + o.dy, 0, h - 1));
                for (int x = 0; x < w; ++x) {
                    const std::uint8_t* p = s + 4 * std::clamp(x + o.dx, 0, w - 1);
                    float* a = &acc[std::size_t(4 * x)];
                    a[0] += o.weight * p[0];
                    a[1] += o.weight * p[1];
                    a[2] += o.weight * p[2];
                    a[3] += o.weight * p[3];
                }
            }
            std::uint8_t* d = out.row(y);
            for (int k = 0; k < 4 * w; ++k)
                d[k] = pack(acc[std::size_t(k)]);
        }
    });
}

}  // namespace gpu::kernel
