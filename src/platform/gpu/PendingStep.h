#pragma once

#include <cstdint>
#include <memory>

#include "platform/gpu/ChannelTables.h"

namespace gpu::kernel {

// A per-pixel stage as it is applied to one row at a time: every output pixel depends on the
// input pixel at its place alone.
class RowKernel {
  public:
    virtual ~RowKernel() = default;
    // d = the stage over s, `pixels` pixels (s and d may be the same row), on the build
    // `width` (floatWidth()).
    virtual void apply(const std::uint8_t* s, std::uint8_t* d, int pixels, int width) const = 0;
};

// One step of a deferred texture's work: a per-pixel kernel, or tables where there is none.
struct PendingStep {
    std::shared_ptr<const RowKernel> kernel;
    ChannelTables tables{};
};

}  // namespace gpu::kernel
