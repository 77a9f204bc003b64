#include "app/filters/GPUImagePSBlendFilter.h"

GPUImagePSBlendFilter::GPUImagePSBlendFilter()
    : alphaPercentUniform_(uniformIndex("alphaPercent")) {}

void GPUImagePSBlendFilter::setAlpha(float newAlpha) {
    alpha_ = newAlpha;
    setFloat(newAlpha, alphaPercentUniform_);
}
