/*
 * Shrinks a four-channel picture to a smaller size with integer weights. areaAveraged plans each
 * axis on its own, then passes pixels through up to three grids of bytes: block averages, the same
 * columns cut to the final height, and the finished picture. Colour is premultiplied one source
 * row at a time as the blocks are summed, and made straight again in the output as the last step.
 * The loops over whole rows run through a table of functions chosen once for the processor, while
 * the pass along the rows is plain code.
 */
#include "platform/graphics/ImageScaling.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/graphics/CpuFeatures.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/PixelConversion.h"

namespace graphics::ImageScaling {

namespace {

// Fourteen bits leave ample room in 32-bit sums: weights adding up to 2^14 over bytes of 255, plus
// the rounding half, reach 255 × 16384 + 8192 = 4,186,112, which shifts back down to 255.
constexpr int kWeightBits = 14;
constexpr std::int32_t kOne = 1 << kWeightBits;

// How one axis shrinks: whole blocks of `block` pixels averaged into `blocked` values, then
// each output value a weighted sum of `taps` of those (weights in 1/2^14, summing to 2^14).
struct Axis {
    int block = 1;
    // Counts a shorter last block too, so it is the length of the axis that the weights apply to.
    int blocked = 0;
    // The same for all outputs of the axis, so entry j starts at j × taps in both tables; taps
    // that an output does not need carry weight 0.
    int taps = 0;
    std::vector<int> index;             // output × taps
    std::vector<std::int32_t> weights;  // output × taps
};

// Needs 0 < to <= from, which isReduction has checked for both axes. For 1000 to 300 the ratio is
// 3.33, so blocks of 3 give 334 values and s = 1.11 remains, with 4 taps. When the ratio is whole,
// s is 1 and u falls exactly on j, so one tap takes the full weight and the block averages pass
// through unchanged; an axis that keeps its size is the case of ratio 1.
Axis planAxis(int from, int to) {
    Axis axis;
    const double ratio = double(from) / to;
    axis.block = std::max(1, static_cast<int>(std::floor(ratio + 1e-9)));
    axis.blocked = (from + axis.block - 1) / axis.block;
    // The scale left after the blocks, in 1..2: the tent's half-width in block units.
    const double s = std::max(1.0, ratio / axis.block);
    // The tent is above zero strictly between u - s and u + s, which holds at most ceil(2s) whole
    // positions; the extra tap is room to spare.
    axis.taps = static_cast<int>(std::ceil(2 * s)) + 1;
    axis.index.assign(std::size_t(to) * axis.taps, 0);
    axis.weights.assign(std::size_t(to) * axis.taps, 0);
    std::vector<double> w(std::size_t(axis.taps));
    for (int j = 0; j < to; ++j) {
        // The output centre in block units (block i is centred on i).
        const double u = (j + 0.5) * ratio / axis.block - 0.5;
        // The first whole position strictly inside the tent. For 1000 to 300 and j = 0, u is 0.056
        // and u - s is -1.056, so first is -1.
        const int first = static_cast<int>(std::floor(u - s)) + 1;
        double sum = 0;
        for (int t = 0; t < axis.taps; ++t) {
            w[std::size_t(t)] = std::max(0.0, s - std::abs(first + t - u));
            sum += w[std::size_t(t)];
        }
        int* index = &axis.index[std::size_t(j) * axis.taps];
        std::int32_t* weight = &axis.weights[std::size_t(j) * axis.taps];
        std::int32_t total = 0;
        // The rounding error goes to the heaviest tap, where it shows least. For 3 to 2 pixels and
        // j = 0 the weights round to 1820, 9102, 5461 and 0, one short of 16384, so 9102 becomes
        // 9103.
        int largest = 0;
        for (int t = 0; t < axis.taps; ++t) {
            // Positions beyond either end read the edge value again, so the tables never point
            // outside the blocked axis and the weights need no special case there.
            index[t] = std::clamp(first + t, 0, axis.blocked - 1);
            weight[t] = static_cast<std::int32_t>(std::lround(w[std::size_t(t)] / sum * kOne));
            total += weight[t];
            if (weight[t] > weight[largest])
                largest = t;
        }
        // Exactly one in sum, so that a flat colour stays flat.
        weight[largest] += kOne - total;
    }
    return axis;
}

// Divides by a count below 4096 by multiplying: exact for numerators up to 256 × count.
struct Divider {
    // 2^32 / count rounded up. Rounding up keeps exact multiples from falling one short, and the
    // excess stays too small to reach the next whole number within the stated range.
    std::uint64_t factor;
    explicit Divider(std::uint32_t count)
        : factor(((std::uint64_t(1) << 32) + count - 1) / count) {}
    std::uint32_t operator()(std::uint32_t n) const {
        return static_cast<std::uint32_t>((n * factor) >> 32);
    }
};

// Adds a row of bytes into 32-bit sums.
[[gnu::always_inline]] inline void addRow(std::uint32_t* sums, const std::uint8_t* row, int n) {
    for (int i = 0; i < n; ++i)
        sums[i] += row[i];
}

// Weighted rows into one: out = Σ weight × row, rounded from 1/2^14.
[[gnu::always_inline]] inline void blendRows(const std::uint8_t* const* rows,
                                             const std::int32_t* weights, int taps,
                                             std::int32_t* acc, std::uint8_t* out, int n) {
    for (int i = 0; i < n; ++i)
        acc[i] = kOne / 2;
    // Taps are the outer loop so that the inner one runs over consecutive bytes, which vectorises;
    // acc carries the sums from one tap to the next.
    for (int t = 0; t < taps; ++t) {
        const std::uint8_t* row = rows[t];
        const std::int32_t w = weights[t];
        if (w == 0)
            continue;
        for (int i = 0; i < n; ++i)
            acc[i] += w * row[i];
    }
    for (int i = 0; i < n; ++i)
        out[i] = static_cast<std::uint8_t>(std::min(acc[i] >> kWeightBits, 255));
}

void addRowBase(std::uint32_t* sums, const std::uint8_t* row, int n) {
    addRow(sums, row, n);
}
void blendRowsBase(const std::uint8_t* const* rows, const std::int32_t* weights, int taps,
                   std::int32_t* acc, std::uint8_t* out, int n) {
    blendRows(rows, weights, taps, acc, out, n);
}
#if defined(__x86_64__) || defined(__i386__)
// The shared loop is inlined here, so it is compiled with AVX2 instructions for this function
// alone; it may be called only after hasAvx2() has said yes.
[[gnu::target("avx2")]] void addRowAvx2(std::uint32_t* sums, const std::uint8_t* row, int n) {
    addRow(sums, row, n);
}
[[gnu::target("avx2")]] void blendRowsAvx2(const std::uint8_t* const* rows,
                                           const std::int32_t* weights, int taps, std::int32_t* acc,
                                           std::uint8_t* out, int n) {
    blendRows(rows, weights, taps, acc, out, n);
}
#endif

// Starts with the baseline functions and replaces both together when AVX2 is present. Both
// versions come from the same integer loops, so the results do not depend on the processor.
struct RowKernels {
    void (*addRow)(std::uint32_t*, const std::uint8_t*, int) = addRowBase;
    void (*blendRows)(const std::uint8_t* const*, const std::int32_t*, int, std::int32_t*,
                      std::uint8_t*, int) = blendRowsBase;
    RowKernels() {
#if defined(__x86_64__) || defined(__i386__)
        if (CpuFeatures::hasAvx2()) {
            addRow = addRowAvx2;
            blendRows = blendRowsAvx2;
        }
#endif
    }
};

const RowKernels& kernels() {
    // Built at the first call, once even when several threads arrive together, and only read
    // afterwards.
    static const RowKernels k;
    return k;
}

// Premultiplied pixels of a picture, one row at a time (the source itself when opaque).
class PremultipliedRows {
  public:
    PremultipliedRows(const Image& image, bool opaque)
        : image_(image), opaque_(opaque), row_(opaque ? 0 : image.stride()) {}
    // For a picture with transparency the pointer leads into row_, which the next call overwrites,
    // so a row must be used up before another is asked for.
    const std::uint8_t* row(int y) {
        const std::uint8_t* s = image_.pixel(0, y);
        if (opaque_)
            return s;
        PixelConversion::premultiply(s, row_.data(), std::size_t(image_.width()));
        return row_.data();
    }

  private:
    // Held by reference, so the picture must outlive this object.
    const Image& image_;
    bool opaque_;
    std::vector<std::uint8_t> row_;
};

// Averages blocks of bx × by pixels (smaller at the right and bottom edges).
std::vector<std::uint8_t> blockAverages(PremultipliedRows& rows, int width, int height, int bx,
                                        int by, int outWidth, int outHeight) {
    const auto& k = kernels();
    std::vector<std::uint8_t> out(std::size_t(outWidth) * outHeight * 4);
    std::vector<std::uint32_t> sums(std::size_t(width) * 4);
    for (int oy = 0; oy < outHeight; ++oy) {
        const int y0 = oy * by;
        const int y1 = std::min(y0 + by, height);
        std::fill(sums.begin(), sums.end(), 0u);
        // Columns are summed down the block's height first, in one pass per source row; the loop
        // below then only adds neighbouring column sums.
        for (int y = y0; y < y1; ++y)
            k.addRow(sums.data(), rows.row(y), width * 4);
        std::uint8_t* d = &out[std::size_t(oy) * outWidth * 4];
        const int cy = y1 - y0;
        // Serves the blocks of full width in this row of blocks; cy is smaller in a short last
        // row, so the divider is made anew for each.
        const Divider full(std::uint32_t(bx * cy));
        for (int ox = 0; ox < outWidth; ++ox, d += 4) {
            const int x0 = ox * bx;
            const int x1 = std::min(x0 + bx, width);
            const std::uint32_t count = std::uint32_t((x1 - x0) * cy);
            std::uint32_t s[4] = {0, 0, 0, 0};
            for (int x = x0; x < x1; ++x) {
                const std::uint32_t* p = &sums[std::size_t(x) * 4];
                s[0] += p[0];
                s[1] += p[1];
                s[2] += p[2];
                s[3] += p[3];
            }
            for (int c = 0; c < 4; ++c) {
                // Half the count rounds to the nearest value: four pixels summing to 510 give 512
                // / 4 = 128. The numerator stays below 256 × count, as Divider requires.
                const std::uint32_t n = s[c] + count / 2;
                // A block cut off at the right edge has its own count: with 1000 columns in blocks
                // of 3, the last one holds a single column. Counts from 4096 up are beyond
                // Divider's exact range and are divided plainly.
                d[c] = static_cast<std::uint8_t>(
                    count < 4096 ? (x1 - x0 == bx ? full(n) : Divider(count)(n)) : n / count);
            }
        }
    }
    return out;
}

}  // namespace

bool isReduction(const Image& source, int width, int height) {
    return !source.empty() && width > 0 && height > 0 && width <= source.width() &&
           height <= source.height() && (width < source.width() || height < source.height());
}

Image areaAveraged(const Image& source, int width, int height) {
    if (!isReduction(source, width, height))
        return Image();
    const auto& k = kernels();
    const bool opaque = PixelConversion::isOpaque(source.data(), source.pixels().size() / 4);
    const Axis ax = planAxis(source.width(), width);
    const Axis ay = planAxis(source.height(), height);

    // Blocks first; without blocks the (premultiplied) source is read as it is.
    PremultipliedRows rows(source, opaque);
    std::vector<std::uint8_t> blocked;
    const std::uint8_t* grid = source.data();
    // Transparency alone also leads here: blocks of 1 × 1 change no size and yield a premultiplied
    // copy of the whole picture.
    if (ax.block > 1 || ay.block > 1 || !opaque) {
        blocked = blockAverages(rows, source.width(), source.height(), ax.block, ay.block,
                                ax.blocked, ay.blocked);
        grid = blocked.data();
    }
    // Without blocks the grid is the source itself and ax.blocked its width, so this stride relies
    // on the source's rows lying without padding.
    const std::size_t gridStride = std::size_t(ax.blocked) * 4;

    // The tent down the columns, over whole rows at once.
    std::vector<std::uint8_t> tall(gridStride * height);
    std::vector<std::int32_t> acc(gridStride);
    std::vector<const std::uint8_t*> tapRows(std::size_t(ay.taps));
    for (int y = 0; y < height; ++y) {
        // Near the top and bottom the same row may appear under several taps, since the indices
        // were clamped.
        for (int t = 0; t < ay.taps; ++t)
            tapRows[std::size_t(t)] = grid + gridStride * ay.index[std::size_t(y) * ay.taps + t];
        k.blendRows(tapRows.data(), &ay.weights[std::size_t(y) * ay.taps], ay.taps, acc.data(),
                    &tall[gridStride * y], int(gridStride));
    }

    // Then along the rows.
    Image out = Image::uninitialised(width, height);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* s = &tall[gridStride * y];
        std::uint8_t* d = out.pixel(0, y);
        for (int x = 0; x < width; ++x, d += 4) {
            const int* index = &ax.index[std::size_t(x) * ax.taps];
            const std::int32_t* weight = &ax.weights[std::size_t(x) * ax.taps];
            std::int32_t c[4] = {kOne / 2, kOne / 2, kOne / 2, kOne / 2};
            for (int t = 0; t < ax.taps; ++t) {
                const std::uint8_t* p = s + 4 * index[t];
                c[0] += weight[t] * p[0];
                c[1] += weight[t] * p[1];
                c[2] += weight[t] * p[2];
                c[3] += weight[t] * p[3];
            }
            for (int i = 0; i < 4; ++i)
                d[i] = static_cast<std::uint8_t>(std::min(c[i] >> kWeightBits, 255));
        }
    }
    // An opaque picture skips this: its alpha stays 255 through both passes because the weights
    // sum to exactly one, and its colours were never premultiplied.
    if (!opaque)
        PixelConversion::unpremultiply(out.data(), out.data(), out.pixels().size() / 4);
    return out;
}

}  // namespace graphics::ImageScaling
