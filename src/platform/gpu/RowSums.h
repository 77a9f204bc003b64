#pragma once

// The row sums of the fixed-point convolutions in each build (baseline, AVX2, AVX-512): a row
// of bytes is Σ weight × the terms' rows of bytes, rounded, shifted and clamped to 0..255. The
// terms are summed in 16 bits and multiplied in 32. Integer sums make every build give the same
// bytes.

#include <array>
#include <cstdint>

namespace gpu::kernel::rowsums {

constexpr int kForms = 6;

// Two terms of a row sum, each one row or two added; the second may be missing. The weights
// are packed: low 16 bits the first term's, high 16 the second's.
struct TermPair {
    const std::uint8_t* a0;
    const std::uint8_t* b0;  // null for a single tap
    const std::uint8_t* a1;  // null when there is no second term
    const std::uint8_t* b1;  // null for a single tap
    std::int32_t weights;
};

// Which rows a pair has: b0 (1), plus 2 × (0 no second term, 1 a1 alone, 2 a1 and b1).
// The pairs come sorted by form: those of form f end at formEnd[f].
struct RowSum {
    const TermPair* pairs;
    int pairCount;
    int shift;
    std::array<int, kForms> formEnd;
};

// The row sum of one build: n bytes into dst.
using SumRow = void (*)(const RowSum&, std::uint8_t* dst, int n);

// The widest build both the processor and the limit allow.
SumRow pickBuild();

}  // namespace gpu::kernel::rowsums
