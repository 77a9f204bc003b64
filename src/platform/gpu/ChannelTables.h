#pragma once

#include <array>
#include <cstdint>

namespace gpu::kernel {

// Per-channel tables: a kind whose colour channels each depend only on themselves is
// evaluated once per input level; table[3] is alpha.
using ChannelTables = std::array<std::array<std::uint8_t, 256>, 4>;

// The tables of `first` followed by `then`: exactly the two applied one after the other, the
// 8-bit result of the first being what the second looks up.
ChannelTables composeTables(const ChannelTables& first, const ChannelTables& then);

}  // namespace gpu::kernel
