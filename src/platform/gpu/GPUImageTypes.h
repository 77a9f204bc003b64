#pragma once

#include <limits>

#include "platform/graphics/Geometry.h"

namespace gpu {

// Points and sizes in texture or pixel units.
using graphics::Point;
using graphics::Size;

}  // namespace gpu

// How an input texture is turned before a filter samples it. The numbering is the one the
// application stores (mode 4 mirrors left to right).
enum GPUImageRotationMode {
    kGPUImageNoRotation = 0,
    kGPUImageRotateLeft = 1,
    kGPUImageRotateRight = 2,
    kGPUImageFlipVertical = 3,
    kGPUImageFlipHorizonal = 4,
    kGPUImageRotateRightFlipVertical = 5,
    kGPUImageRotateRightFlipHorizontal = 6,
    kGPUImageRotate180 = 7,
};

inline bool GPUImageRotationSwapsWidthAndHeight(GPUImageRotationMode mode) {
    return mode == kGPUImageRotateLeft || mode == kGPUImageRotateRight ||
           mode == kGPUImageRotateRightFlipVertical || mode == kGPUImageRotateRightFlipHorizontal;
}

// The time stamp of a frame that comes from a still image: such a frame stays valid on the
// input it was delivered to, so a two-input filter can pair it with every later frame.
inline constexpr double kGPUImageIndefiniteTime = std::numeric_limits<double>::infinity();
