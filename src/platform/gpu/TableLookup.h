#pragma once

#include <cstdint>

#include "platform/gpu/ChannelTables.h"

namespace gpu::kernel {

// Per-channel tables made ready to apply to rows of RGBA pixels: what they do is worked out
// once (nothing at all, one table for the three colours, alpha left as it is), so that each
// row takes the cheapest way, on the widest build the processor and the kernel width limit
// allow. Every way gives the same bytes.
class TableLookup {
  public:
    // Keeps a reference: `tables` must outlive the lookup.
    explicit TableLookup(const ChannelTables& tables);

    // d = the tables applied to s, `pixels` pixels (s and d may be the same).
    void apply(const std::uint8_t* s, std::uint8_t* d, int pixels) const;

  private:
    enum class Shape {
        Copy,         // every table is the identity
        OneColour,    // red, green and blue share one table; alpha stays
        ColourOnly,   // alpha stays
        EveryChannel  // all four tables move their channel
    };
    const ChannelTables& tables_;
    Shape shape_;
    bool vbmi_;
    bool avx2_;
    // The tables as the AVX2 path reads them, when it is the one taken.
    ChannelTables steps_;
};

}  // namespace gpu::kernel
