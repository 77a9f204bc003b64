#include "platform/gpu/GPUImageTwoInputFilter.h"

GPUImageTwoInputFilter::GPUImageTwoInputFilter() : GPUImageFilter(2) {}
