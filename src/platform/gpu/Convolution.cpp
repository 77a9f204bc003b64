// The convolutions of the blur kinds in fixed point: bilinear taps fold into weights on whole
// texels, weights become 16-bit integers in 1/2^15 (fewer bits for a weight of 1 or more;
// their sum kept exact, so a flat image stays flat), and each output byte is Σ weight × input
// byte, rounded. Input rows are copied once, with the edge texels repeated (clamp to edge),
// into a ring of the rows the taps reach; taps of equal weight are added before they are
// multiplied, and two terms share one multiply-add instruction. Integer sums make every build
// (baseline, AVX2, AVX-512) give the same bytes.
//
// A separable pair of passes runs row by row without an intermediate texture: the first
// pass's rows, rounded to 8 bits as a texture would hold them, stay in a small buffer the
// second pass reads while they are in cache. Rows are kept as bytes throughout, and widened
// only in registers: the rows a tall kernel reaches then take half the cache they would as
// words.

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "platform/foundation/MemoryAtRest.h"
#include "platform/gpu/Kernel.h"
#include "platform/gpu/RowSums.h"
#include "platform/gpu/TexturePool.h"
#include "platform/gpu/TextureRows.h"

namespace gpu::kernel {

namespace {

using Weights = std::map<std::pair<int, int>, float>;  // (dx, dy) → weight

using rowsums::kForms;
using rowsums::pickBuild;
using rowsums::RowSum;
using rowsums::SumRow;
using rowsums::TermPair;

// A term is one tap, or two taps of the same weight added first. Terms are summed two at a
// time; each such pair has a form (which of its rows are there, see TermPair), and the pairs
// are kept in order of form.
struct FixedKernel {
    int shift = 15;
    int minDx = 0, maxDx = 0, minDy = 0, maxDy = 0;
    struct Term {
        int dx[2], dy[2];
        bool pair;
        std::int32_t weight;
    };
    std::vector<Term> terms;
    struct Pair {
        int first, second;  // term indices, second −1 when there is none
        int form;
        std::int32_t weights;  // low 16 bits the first term's, high 16 the second's
    };
    std::vector<Pair> pairs;
    std::array<int, kForms> formEnd{};  // the pairs of form f end at formEnd[f]
};

void planPairs(FixedKernel& k) {
    for (std::size_t t = 0; t < k.terms.size(); t += 2) {
        const auto& first = k.terms[t];
        FixedKernel::Pair p{int(t), -1, first.pair ? 1 : 0, first.weight & 0xFFFF};
        if (t + 1 < k.terms.size()) {
            const auto& second = k.terms[t + 1];
            p.second = int(t + 1);
            p.form += second.pair ? 4 : 2;
            p.weights = static_cast<std::int32_t>(std::uint32_t(p.weights) |
                                                  (std::uint32_t(second.weight) << 16));
        }
        k.pairs.push_back(p);
    }
    std::stable_sort(k.pairs.begin(), k.pairs.end(),
                     [](const auto& a, const auto& b) { return a.form < b.form; });
    for (int f = 0; f < kForms; ++f) {
        k.formEnd[std::size_t(f)] = int(std::count_if(k.pairs.begin(), k.pairs.end(),
                                                      [f](const auto& p) { return p.form <= f; }));
    }
}

FixedKernel quantise(const Weights& weights) {
    FixedKernel k;
    float largest = 0.0f;
    double sum = 0.0;
    for (const auto& [offset, w] : weights) {
        largest = std::max(largest, std::abs(w));
        sum += w;
    }
    // 16-bit weights: 15 fraction bits below 1, fewer only for larger weights.
    while (k.shift > 0 && std::ldexp(double(largest), k.shift) >= 32767.0)
        --k.shift;
    std::vector<std::pair<std::pair<int, int>, std::int32_t>> taps;
    std::int32_t total = 0;
    for (const auto& [offset, w] : weights) {
        const auto q = static_cast<std::int32_t>(std::lround(std::ldexp(double(w), k.shift)));
        taps.push_back({offset, q});
        total += q;
    }
    if (taps.empty())
        return k;
    // The rounding error of the sum goes to the largest weight.
    auto biggest = std::max_element(taps.begin(), taps.end(), [](const auto& a, const auto& b) {
        return std::abs(a.second) < std::abs(b.second);
    });
    const std::int32_t wanted = static_cast<std::int32_t>(std::lround(std::ldexp(sum, k.shift)));
    biggest->second = std::clamp(biggest->second + wanted - total, -32767, 32767);
    std::erase_if(taps, [](const auto& t) { return t.second == 0; });
    if (taps.empty())
        return k;
    k.minDx = k.maxDx = taps[0].first.first;
    k.minDy = k.maxDy = taps[0].first.second;
    for (const auto& [o, w] : taps) {
        k.minDx = std::min(k.minDx, o.first);
        k.maxDx = std::max(k.maxDx, o.first);
        k.minDy = std::min(k.minDy, o.second);
        k.maxDy = std::max(k.maxDy, o.second);
    }
    // Pairs of equal weight (the two sides of a symmetric kernel) share one multiply.
    std::stable_sort(taps.begin(), taps.end(),
                     [](const auto& a, const auto& b) { return a.second < b.second; });
    for (std::size_t i = 0; i < taps.size();) {
        FixedKernel::Term t{
            {taps[i].first.first, 0}, {taps[i].first.second, 0}, false, taps[i].second};
        if (i + 1 < taps.size() && taps[i + 1].second == taps[i].second) {
            t.dx[1] = taps[i + 1].first.first;
            t.dy[1] = taps[i + 1].first.second;
            t.pair = true;
            i += 2;
        } else {
            i += 1;
        }
        k.terms.push_back(t);
    }
    planPairs(k);
    return k;
}

// The memory of the large row buffers, kept between kernels: a buffer of a few hundred
// kilobytes (a kernel that reaches many rows) is mapped afresh by the allocator and costs its
// pages faulted in, more than the rows it holds take to sum, and a render makes one for each
// band of each pass. Smaller ones the allocator keeps at hand itself. At most kKeptBytes wait
// here; all go while the program rests.
class RowMemory {
  public:
    static RowMemory& shared() {
        // Never destroyed: kernels may run while the program exits.
        static RowMemory* memory = new RowMemory();
        return *memory;
    }

    // A block of at least `bytes` (a multiple of 64), 64-byte aligned; `bytes` becomes its size.
    std::uint8_t* take(std::size_t& bytes) {
        if (bytes >= kLeastKept) {
            std::lock_guard lock(mutex_);
            // Not one much larger than asked for, which a larger buffer may want next.
            auto fit = kept_.lower_bound(bytes);
            if (fit != kept_.end() && fit->first <= 2 * bytes) {
                bytes = fit->first;
                void* block = fit->second;
                keptBytes_ -= fit->first;
                kept_.erase(fit);
                return static_cast<std::uint8_t*>(block);
            }
        }
        void* block = std::aligned_alloc(64, bytes);
        if (!block)
            throw std::bad_alloc();
        return static_cast<std::uint8_t*>(block);
    }

    void giveBack(std::uint8_t* block, std::size_t bytes) {
        if (bytes >= kLeastKept) {
            std::lock_guard lock(mutex_);
            if (keptBytes_ + bytes <= kKeptBytes) {
                kept_.emplace(bytes, block);
                keptBytes_ += bytes;
                return;
            }
        }
        std::free(block);
    }

  private:
    static constexpr std::size_t kKeptBytes = std::size_t(4) << 20;
    static constexpr std::size_t kLeastKept = std::size_t(128) << 10;

    RowMemory() {
        // Never removed: the memory lives as long as the program.
        foundation::MemoryAtRest::add([this] { release(); });
    }
    void release() {
        std::multimap<std::size_t, void*> kept;
        {
            std::lock_guard lock(mutex_);
            kept.swap(kept_);
            keptBytes_ = 0;
        }
        for (const auto& [bytes, block] : kept)
            std::free(block);
    }

    std::mutex mutex_;
    std::multimap<std::size_t, void*> kept_;  // by size
    std::size_t keptBytes_ = 0;
};

// Rows on 64-byte boundaries.
struct RowBlock {
    explicit RowBlock(std::size_t bytes)
        : bytes((bytes + 63) / 64 * 64), data(RowMemory::shared().take(this->bytes)) {}
    RowBlock(const RowBlock&) = delete;
    RowBlock& operator=(const RowBlock&) = delete;
    ~RowBlock() { RowMemory::shared().giveBack(data, bytes); }
    std::uint8_t* get() const { return data; }
    std::size_t bytes;
    std::uint8_t* data;
};

// Repeats the first pixel of a row of w pixels `left` times before it and its last `right`
// times after it (the row starts 4 × left bytes into `row`).
void padEdges(std::uint8_t* row, int w, int left, int right) {
    std::uint32_t first, last;
    std::memcpy(&first, row + 4 * left, 4);
    std::memcpy(&last, row + 4 * (left + w - 1), 4);
    for (int x = 0; x < left; ++x)
        std::memcpy(row + 4 * x, &first, 4);
    for (int x = left + w; x < left + w + right; ++x)
        std::memcpy(row + 4 * x, &last, 4);
}

// Row `source` of w pixels into `row`, 4 × left bytes in, its edges repeated.
void copyPadded(const std::uint8_t* source, std::uint8_t* row, int w, int left, int right) {
    std::memcpy(row + 4 * left, source, std::size_t(w) * 4);
    padEdges(row, w, left, right);
}

// The row sum of a kernel's terms, each tap's row found by `rowAt(dx, dy)`; `pairs` holds
// its pairs.
template <class RowAt>
RowSum pairUp(const FixedKernel& k, RowAt rowAt, std::vector<TermPair>& pairs) {
    pairs.resize(k.pairs.size());
    for (std::size_t i = 0; i < k.pairs.size(); ++i) {
        const auto& plan = k.pairs[i];
        const auto& first = k.terms[std::size_t(plan.first)];
        TermPair& p = pairs[i];
        p = {rowAt(first.dx[0], first.dy[0]),
             first.pair ? rowAt(first.dx[1], first.dy[1]) : nullptr, nullptr, nullptr,
             plan.weights};
        if (plan.second >= 0) {
            const auto& second = k.terms[std::size_t(plan.second)];
            p.a1 = rowAt(second.dx[0], second.dy[0]);
            p.b1 = second.pair ? rowAt(second.dx[1], second.dy[1]) : nullptr;
        }
    }
    return {pairs.data(), int(pairs.size()), k.shift, k.formEnd};
}

// The rows a kernel reaches: `span` rows of `stride` bytes (virtual rows clamped to the image
// later), slot of row v at (v − first) mod the ring's size, the power of two from `span` up:
// every tap of every output row asks for its slot, which then costs a mask rather than a
// division.
struct Ring {
    Ring(int span, std::size_t stride, int first)
        : owned(std::in_place, bytes(span, stride)),
          rows(owned->get()),
          mask(size(span) - 1),
          stride(stride),
          first(first) {}
    // In `memory`, of bytes(span, stride) at least.
    Ring(int span, std::size_t stride, int first, std::uint8_t* memory)
        : rows(memory), mask(size(span) - 1), stride(stride), first(first) {}
    static std::size_t bytes(int span, std::size_t stride) { return stride * size(span); }
    std::uint8_t* slot(int v) const {
        // Two's complement: a row above `first` wraps to the top slots.
        return rows + stride * (std::size_t(unsigned(v - first)) & mask);
    }
    static std::size_t size(int span) { return std::bit_ceil(std::size_t(std::max(span, 1))); }
    std::optional<RowBlock> owned;
    std::uint8_t* rows;
    std::size_t mask;
    std::size_t stride;
    int first;
};

// A general kernel over a band of the output's rows.
void convolveRows(const TextureRows& in, Texture& out, const FixedKernel& k, SumRow sumRow,
                  KernelPool::Band& band) {
    const int w = out.width();
    const int h = out.height();
    const int left = std::max(0, -k.minDx);
    const int right = std::max(0, k.maxDx);
    const Ring ring(k.maxDy - k.minDy + 1, std::size_t(w + left + right) * 4, k.minDy);
    std::vector<std::uint8_t> scratch(in.pending() ? std::size_t(w) * 4 : 0);
    auto load = [&](int v) {
        copyPadded(in.row(std::clamp(v, 0, h - 1), scratch.data()), ring.slot(v), w, left, right);
    };
    std::vector<TermPair> pairs;
    const int y0 = band.first();
    for (int v = y0 + k.minDy; v < y0 + k.maxDy; ++v)
        load(v);
    for (int y, end; band.next(y, end);) {
        load(y + k.maxDy);
        const RowSum sum = pairUp(
            k, [&](int dx, int dy) { return ring.slot(y + dy) + 4 * (left + dx); }, pairs);
        sumRow(sum, out.row(y), 4 * w);
    }
}

// Two one-dimensional kernels over rows [y0, y1) of the output, the first along y (`across`
// along x) or the other way round.
void separableRows(const TextureRows& in, Texture& out, const FixedKernel& first,
                   const FixedKernel& second, bool firstVertical, SumRow sumRow, int y0, int y1) {
    const int w = out.width();
    const int h = out.height();
    const FixedKernel& across = firstVertical ? second : first;
    const FixedKernel& down = firstVertical ? first : second;
    const int left = std::max(0, -across.minDx);
    const int right = std::max(0, across.maxDx);
    // The row the pass along x reads, padded at both ends.
    RowBlock padded(std::size_t(w + left + right) * 4);
    std::vector<TermPair> acrossPairs;
    const RowSum acrossSum = pairUp(
        across, [&](int dx, int) { return padded.get() + 4 * (left + dx); }, acrossPairs);
    std::vector<TermPair> downPairs;
    std::vector<std::uint8_t> scratch(in.pending() ? std::size_t(w) * 4 : 0);
    auto inputRow = [&](int v) { return in.row(std::clamp(v, 0, h - 1), scratch.data()); };
    if (firstVertical) {
        // The ring holds input rows padded as the pass along x needs them, so that the pass
        // along y makes the padded row whole; each output row is the pass along x over it.
        const int paddedWidth = w + left + right;
        const Ring ring(down.maxDy - down.minDy + 1, std::size_t(paddedWidth) * 4, down.minDy);
        auto load = [&](int v) { copyPadded(inputRow(v), ring.slot(v), w, left, right); };
        for (int v = y0 + down.minDy; v < y0 + down.maxDy; ++v)
            load(v);
        for (int y = y0; y < y1; ++y) {
            load(y + down.maxDy);
            const RowSum sum = pairUp(
                down, [&](int, int dy) { return ring.slot(y + dy); }, downPairs);
            sumRow(sum, padded.get(), 4 * paddedWidth);
            sumRow(acrossSum, out.row(y), 4 * w);
        }
    } else {
        const Ring ring(down.maxDy - down.minDy + 1, std::size_t(w) * 4, down.minDy);
        // The ring holds rows of the pass along x; each output row sums them along y.
        auto load = [&](int v) {
            copyPadded(inputRow(v), padded.get(), w, left, right);
            sumRow(acrossSum, ring.slot(v), 4 * w);
        };
        for (int v = y0 + down.minDy; v < y0 + down.maxDy; ++v)
            load(v);
        for (int y = y0; y < y1; ++y) {
            load(y + down.maxDy);
            const RowSum sum = pairUp(
                down, [&](int, int dy) { return ring.slot(y + dy); }, downPairs);
            sumRow(sum, out.row(y), 4 * w);
        }
    }
}

// Passes of one kernel along x then one along y, repeated: each pass's rows come from the
// last one's as they are needed, so that the image goes through memory once rather than once a
// pass. A pass's result rows hold the bytes a texture would (sums rounded and clamped), so
// that the bytes are those of the passes one by one.
class PassChain {
  public:
    // `early`, when given, also takes the rows of pass `earlyPass` (counted from 0, before the
    // last).
    PassChain(const TextureRows& in, Texture& out, const FixedKernel& across,
              const FixedKernel& down, int passes, SumRow sumRow, Texture* early = nullptr,
              int earlyPass = -1)
        : in_(in),
          out_(out),
          across_(across),
          down_(down),
          sumRow_(sumRow),
          w_(out.width()),
          h_(out.height()),
          left_(std::max(0, -across.minDx)),
          right_(std::max(0, across.maxDx)),
          scratch_(in.pending() ? std::size_t(out.width()) * 4 : 0),
          early_(early),
          earlyPass_(early ? earlyPass : -1),
          paddedBytes_(rounded(std::size_t(w_ + left_ + right_) * 4)),
          ringBytes_(rounded(Ring::bytes(down.maxDy - down.minDy + 1, std::size_t(w_) * 4))),
          memory_(std::size_t(passes) * (paddedBytes_ + ringBytes_)) {
        stages_.reserve(std::size_t(passes));
        for (int p = 0; p < passes; ++p) {
            std::uint8_t* at = memory_.get() + std::size_t(p) * (paddedBytes_ + ringBytes_);
            stages_.push_back(std::make_unique<Stage>(*this, at, at + paddedBytes_));
        }
    }

    // The band's rows of the last pass into the output, and of the early pass into its
    // texture. A band makes early rows past its own too, up to the chain's reach ahead of its
    // row, which are another band's to write: it writes only those before its end.
    void run(KernelPool::Band& band) {
        y0_ = band.first();
        for (int y, end; band.next(y, end);) {
            y1_ = end;
            produce(int(stages_.size()) - 1, y);
        }
    }

  private:
    // A stage's rows in 64-byte blocks.
    static std::size_t rounded(std::size_t bytes) { return (bytes + 63) / 64 * 64; }

    struct Stage {
        Stage(const PassChain& c, std::uint8_t* paddedRow, std::uint8_t* ringRows)
            : padded(paddedRow),
              ring(c.down_.maxDy - c.down_.minDy + 1, std::size_t(c.w_) * 4, c.down_.minDy,
                   ringRows) {
            acrossSum = pairUp(
                c.across_, [&](int dx, int) { return padded + 4 * (c.left_ + dx); }, acrossPairs);
        }
        std::uint8_t* padded;  // the input row of the pass along x, its edges repeated
        Ring ring;             // rows of the pass along x, by virtual row
        std::vector<TermPair> acrossPairs, downPairs;
        RowSum acrossSum{};
        bool started = false;
        int nextRow = 0;     // the next virtual row the ring takes
        int lastInput = -1;  // the input row of the ring's newest row
        std::uint8_t* lastSlot = nullptr;
    };

    // Row y (within the image) of pass `s`: the bytes of the output for the last pass, else
    // the padded input row of the next.
    void produce(int s, int y) {
        Stage& st = *stages_[std::size_t(s)];
        if (!st.started) {
            st.started = true;
            st.nextRow = y + down_.minDy;
        }
        while (st.nextRow <= y + down_.maxDy)
            take(s, st.nextRow++);
        const RowSum sum = pairUp(
            down_, [&](int, int dy) { return st.ring.slot(y + dy); }, st.downPairs);
        if (s + 1 == int(stages_.size())) {
            sumRow_(sum, out_.row(y), 4 * w_);
            return;
        }
        std::uint8_t* next = stages_[std::size_t(s) + 1]->padded;
        sumRow_(sum, next + 4 * left_, 4 * w_);
        if (s == earlyPass_ && y >= y0_ && y < y1_)
            std::memcpy(early_->row(y), next + 4 * left_, std::size_t(w_) * 4);
        padEdges(next, w_, left_, right_);
    }

    // Virtual row v of pass `s`'s ring: rows above and below the image repeat its edge rows,
    // which are made once.
    void take(int s, int v) {
        Stage& st = *stages_[std::size_t(s)];
        const int row = std::clamp(v, 0, h_ - 1);
        std::uint8_t* slot = st.ring.slot(v);
        if (row == st.lastInput) {
            std::memcpy(slot, st.lastSlot, st.ring.stride);
        } else {
            if (s == 0)
                copyPadded(in_.row(row, scratch_.data()), st.padded, w_, left_, right_);
            else
                produce(s - 1, row);
            sumRow_(st.acrossSum, slot, 4 * w_);
            st.lastInput = row;
        }
        st.lastSlot = slot;
    }

    const TextureRows& in_;
    Texture& out_;
    const FixedKernel& across_;
    const FixedKernel& down_;
    SumRow sumRow_;
    int w_, h_, left_, right_;
    std::vector<std::uint8_t> scratch_;
    Texture* early_;
    int earlyPass_;
    int y0_ = 0, y1_ = 0;
    // Every stage's rows in one block: for a long chain it is large enough to be kept for the
    // next one (see RowMemory), where a block per stage would be fresh memory each time, its
    // pages faulted in again.
    std::size_t paddedBytes_, ringBytes_;
    RowBlock memory_;
    std::vector<std::unique_ptr<Stage>> stages_;
};

// body(band) over rows [0, h) of a chain of passes, where a band costs `overlap` rows of work
// besides its own: few enough bands that each is long beside that, and one a thread at most (a
// six-pass chain at 640 rows: each band past the first does a sixth more work in four bands,
// half that in two).
void chainBands(int h, int overlap, long rowCost,
                const std::function<void(KernelPool::Band&)>& body) {
    auto& pool = KernelPool::shared();
    const int bands =
        overlap > 0 ? std::clamp(h / (4 * overlap), 1, pool.threadCount()) : pool.threadCount();
    pool.parallelSplitBands(h, bands, rowCost, body);
}

void clear(Texture& out) {
    std::fill(out.data(), out.data() + out.byteCount(), std::uint8_t(0));
}

// The work of one output row, in pixels of a simple kernel.
long rowCost(const Texture& out, const FixedKernel& k) {
    return long(out.width()) * long(k.terms.size() + 2) / 4;
}

void run(const Texture& in, Texture& out, const Weights& weights) {
    const FixedKernel k = quantise(weights);
    if (k.terms.empty())
        return clear(out);
    const TextureRows rows(in);
    const SumRow sumRow = pickBuild();
    // A band starts with the rows the kernel reaches (a hundred for a long motion blur, which
    // many short bands would each make again): a band a thread.
    auto& pool = KernelPool::shared();
    pool.parallelSplitBands(
        out.height(), pool.threadCount(), rowCost(out, k),
        [&](KernelPool::Band& band) { convolveRows(rows, out, k, sumRow, band); });
}

// A tap at offset o covers floor(o) with weight (1 − f) and floor(o) + 1 with weight f,
// f = o − floor(o): exactly a bilinear read at that offset.
Weights unfold(const Tap* taps, int tapCount, bool vertical) {
    Weights weights;
    for (int i = 0; i < tapCount; ++i) {
        const double o = taps[i].offset;
        const double fl = std::floor(o);
        const float f = static_cast<float>(o - fl);
        const int i0 = static_cast<int>(fl);
        auto at = [&](int offset) -> float& {
            return vertical ? weights[{0, offset}] : weights[{offset, 0}];
        };
        at(i0) += taps[i].weight * (1.0f - f);
        if (f != 0.0f)
            at(i0 + 1) += taps[i].weight * f;
    }
    return weights;
}

}  // namespace

void convolve(const Texture& in, Texture& out, const Tap* taps, int tapCount, bool vertical) {
    run(in, out, unfold(taps, tapCount, vertical));
}

void convolveSeparable(const Texture& in, Texture& out, const Tap* firstTaps, int firstCount,
                       const Tap* secondTaps, int secondCount, bool firstVertical) {
    const FixedKernel first = quantise(unfold(firstTaps, firstCount, firstVertical));
    const FixedKernel second = quantise(unfold(secondTaps, secondCount, !firstVertical));
    // A pass that sums to nothing leaves nothing for the other.
    if (first.terms.empty() || second.terms.empty())
        return clear(out);
    const TextureRows rows(in);
    const SumRow sumRow = pickBuild();
    KernelPool::shared().parallelRows(
        out.height(), rowCost(out, first) + rowCost(out, second), [&](int y0, int y1) {
            separableRows(rows, out, first, second, firstVertical, sumRow, y0, y1);
        });
}

void convolveSeparableRepeated(const Texture& in, Texture& out, const Tap* taps, int tapCount,
                               int passes, Texture* early, int earlyPasses) {
    const FixedKernel across = quantise(unfold(taps, tapCount, false));
    const FixedKernel down = quantise(unfold(taps, tapCount, true));
    if (early && (earlyPasses < 1 || earlyPasses >= passes))
        early = nullptr;
    if (across.terms.empty() || down.terms.empty()) {
        if (early)
            clear(*early);
        return clear(out);
    }
    const SumRow sumRow = pickBuild();
    // Long chains go through a texture in parts, which bounds the rows a band keeps.
    constexpr int kPassesAtOnce = 16;
    std::unique_ptr<Texture> between;
    const Texture* source = &in;
    for (int done = 0; done < passes;) {
        const int part = std::min(kPassesAtOnce, passes - done);
        // The early pass, when it falls in this part and before its end.
        Texture* partEarly =
            early && earlyPasses > done && earlyPasses < done + part ? early : nullptr;
        const int earlyPass = earlyPasses - done - 1;
        if (early && earlyPasses == done) {
            // It ended the part before.
            std::memcpy(early->data(), source->data(), early->byteCount());
        }
        done += part;
        std::unique_ptr<Texture> made;
        if (done < passes)
            made = std::make_unique<Texture>(out.width(), out.height());
        Texture& target = made ? *made : out;
        // A band of the last pass reaches further into each earlier pass.
        const int overlap = (part - 1) * std::max(down.maxDy, -down.minDy);
        const TextureRows rows(*source);
        chainBands(out.height(), overlap, (rowCost(out, across) + rowCost(out, down)) * part,
                   [&](KernelPool::Band& band) {
                       PassChain chain(rows, target, across, down, part, sumRow, partEarly,
                                       earlyPass);
                       chain.run(band);
                   });
        between = std::move(made);
        source = between.get();
    }
}

// A pixel as a word has channel c in bits 8c to 8c + 7 (little-endian, as every kernel here
// reads pixels): the loops below go over words, which the compiler widens, where byte loops
// with a stride of four stay a byte a step.
static_assert(std::endian::native == std::endian::little);

// Row d's pixel x takes the alphas of pixel x of rows s[0..3] as its four channels.
void alphasAsChannels(const std::array<const std::uint8_t*, 4>& s, std::uint8_t* d, int w) {
    for (int x = 0; x < w; ++x) {
        std::uint32_t p[4];
        for (std::size_t c = 0; c < 4; ++c)
            std::memcpy(&p[c], s[c] + 4 * x, 4);
        const std::uint32_t v =
            (p[0] >> 24) | (p[1] >> 24 << 8) | (p[2] >> 24 << 16) | (p[3] & 0xFF000000u);
        std::memcpy(d + 4 * x, &v, 4);
    }
}

// Row d's alphas become row s's channel c; d's other channels stay.
void channelAsAlpha(const std::uint8_t* s, int c, std::uint8_t* d, int w) {
    const int down = 8 * c;
    for (int x = 0; x < w; ++x) {
        std::uint32_t from, to;
        std::memcpy(&from, s + 4 * x, 4);
        std::memcpy(&to, d + 4 * x, 4);
        to = (to & 0x00FFFFFFu) | (from >> down << 24);
        std::memcpy(d + 4 * x, &to, 4);
    }
}

// The channels of a blur never mix, so one channel can be blurred in a picture a quarter as
// tall: its rows in four bands, one per channel. A band that ends inside the picture reaches
// `margin` rows past its share on that side, so that its share comes out as in the whole
// picture; one that ends at the picture's edge repeats the edge itself, as the whole does.
void convolveSeparableRepeatedAlpha(const Texture& in, Texture& out, const Tap* taps, int tapCount,
                                    int passes) {
    const int w = in.width();
    const int h = in.height();
    const FixedKernel down = quantise(unfold(taps, tapCount, true));
    const int margin = std::max(down.maxDy, -down.minDy) * std::max(passes, 1);
    const int share = (h + 3) / 4;
    const int bandHeight = share + 2 * margin;
    // The middle bands must lie wholly inside the picture.
    if (down.terms.empty() || share < margin || 3 * share + margin > h) {
        const auto whole = TexturePool::shared().acquire(w, h);
        convolveSeparableRepeated(in, *whole, taps, tapCount, passes);
        for (int y = 0; y < h; ++y)
            channelAsAlpha(whole->row(y), 3, out.row(y), w);
        return;
    }
    const std::array<int, 4> start = {0, share - margin, 2 * share - margin, h - bandHeight};
    auto& pool = KernelPool::shared();
    // From the pool: the next picture of this size takes the same memory again.
    const auto bands = TexturePool::shared().acquire(w, bandHeight);
    const TextureRows rows(in);
    pool.parallelRows(bandHeight, long(w) * 4, [&](int r0, int r1) {
        // A row of scratch for each band's row, when they are made from the texture's steps.
        std::vector<std::uint8_t> scratch(rows.pending() ? std::size_t(w) * 16 : 0);
        for (int r = r0; r < r1; ++r) {
            std::array<const std::uint8_t*, 4> alphas{};
            for (std::size_t c = 0; c < 4; ++c) {
                std::uint8_t* made = scratch.empty() ? nullptr : &scratch[c * 4 * std::size_t(w)];
                alphas[c] = rows.row(start[c] + r, made);
            }
            alphasAsChannels(alphas, bands->row(r), w);
        }
    });
    const auto blurred = TexturePool::shared().acquire(w, bandHeight);
    convolveSeparableRepeated(*bands, *blurred, taps, tapCount, passes);
    pool.parallelRows(h, w, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const int c = std::min(y / share, 3);
            channelAsAlpha(blurred->row(y - start[std::size_t(c)]), c, out.row(y), w);
        }
    });
}

void convolve2D(const Texture& in, Texture& out, const Tap2* taps, int tapCount) {
    Weights weights;
    for (int i = 0; i < tapCount; ++i) {
        const double fx0 = std::floor(double(taps[i].dx));
        const double fy0 = std::floor(double(taps[i].dy));
        const float fx = static_cast<float>(taps[i].dx - fx0);
        const float fy = static_cast<float>(taps[i].dy - fy0);
        const int ix = static_cast<int>(fx0);
        const int iy = static_cast<int>(fy0);
        const float w = taps[i].weight;
        weights[{ix, iy}] += w * (1 - fx) * (1 - fy);
        if (fx != 0)
            weights[{ix + 1, iy}] += w * fx * (1 - fy);
        if (fy != 0)
            weights[{ix, iy + 1}] += w * (1 - fx) * fy;
        if (fx != 0 && fy != 0)
            weights[{ix + 1, iy + 1}] += w * fx * fy;
    }
    run(in, out, weights);
}

}  // namespace gpu::kernel
