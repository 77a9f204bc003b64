#pragma once

// The row sums of the fixed-point convolutions in each build (baseline, AVX2, AVX-512): a row
// of values is Σ weight × the terms' rows, rounded, shifted and clamped to 0..255. Integer
// sums make every build give the same values.

#include <array>
#include <cstdint>

namespace gpu::kernel::rowsums {

constexpr int kForms = 6;

// Two terms of a row sum, each one 16-bit row or two added; the second may be missing. The
// weights are packed: low 16 bits the first term's, high 16 the second's.
struct TermPair {
    const std::uint16_t* a0;
    const std::uint16_t* b0;  // null for a single tap
    const std::uint16_t* a1;  // null when there is no second term
    const std::uint16_t* b1;  // null for a single tap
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

// The row functions of one build.
struct Build {
    void (*sumBytes)(const RowSum&, std::uint8_t*, int);
    void (*sumWords)(const RowSum&, std::uint16_t*, int);
    void (*widen)(const std::uint8_t*, std::uint16_t*, int);
};

// The widest build both the processor and the limit allow.
Build pickBuild();

}  // namespace gpu::kernel::rowsums
