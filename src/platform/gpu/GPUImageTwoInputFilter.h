#pragma once

#include "platform/gpu/GPUImageFilter.h"

// A filter of two inputs: input 0 is the image being filtered, input 1 (texture location 1)
// a second image drawn at input 0's size. It renders only when both inputs hold a frame.
class GPUImageTwoInputFilter : public GPUImageFilter {
  public:
    GPUImageTwoInputFilter();
};
