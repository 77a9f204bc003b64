#pragma once

// What the processor offers beyond the baseline the program is built for. Pixel loops are
// compiled once more for the wider instruction sets and pick their build at run time.
namespace graphics::CpuFeatures {

bool hasAvx2();
// AVX-512 with the byte, word, double-word and quad-word instructions at every vector length.
bool hasAvx512();
// AVX-512 with byte permutes (VBMI): 128-entry byte tables in two registers.
bool hasAvx512Vbmi();
// AVX-512 with the fused multiply-add of 16-bit pairs into 32-bit sums (VNNI).
bool hasAvx512Vnni();

}  // namespace graphics::CpuFeatures
