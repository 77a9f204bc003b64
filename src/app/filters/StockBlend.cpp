/*
 * Turns a blend kind, a plain enum value, into a newly made GPU filter of the matching class,
 * handed back through the common two-input base so that callers need none of the concrete filter
 * headers.
 */
#include "app/filters/StockBlend.h"

#include "platform/gpu/GPUImageColorBlendFilter.h"
#include "platform/gpu/GPUImageColorBurnBlendFilter.h"
#include "platform/gpu/GPUImageColorDodgeBlendFilter.h"
#include "platform/gpu/GPUImageHardLightBlendFilter.h"
#include "platform/gpu/GPUImageLightenBlendFilter.h"
#include "platform/gpu/GPUImageMultiplyBlendFilter.h"
#include "platform/gpu/GPUImageNormalBlendFilter.h"
#include "platform/gpu/GPUImageOverlayBlendFilter.h"
#include "platform/gpu/GPUImageScreenBlendFilter.h"
#include "platform/gpu/GPUImageSoftLightBlendFilter.h"

// Every call allocates its own filter, so two uses of one kind in a graph share no targets or
// settings.
std::shared_ptr<GPUImageTwoInputFilter> makeStockBlend(StockBlend blend) {
    // With no default case, compilers that check enum switches can warn when a kind is added
    // without its filter.
    switch (blend) {
        case StockBlend::Normal:
            return std::make_shared<GPUImageNormalBlendFilter>();
        case StockBlend::Screen:
            return std::make_shared<GPUImageScreenBlendFilter>();
        case StockBlend::Multiply:
            return std::make_shared<GPUImageMultiplyBlendFilter>();
        case StockBlend::SoftLight:
            return std::make_shared<GPUImageSoftLightBlendFilter>();
        case StockBlend::Overlay:
            return std::make_shared<GPUImageOverlayBlendFilter>();
        case StockBlend::HardLight:
            return std::make_shared<GPUImageHardLightBlendFilter>();
        case StockBlend::Lighten:
            return std::make_shared<GPUImageLightenBlendFilter>();
        case StockBlend::ColorBurn:
            return std::make_shared<GPUImageColorBurnBlendFilter>();
        case StockBlend::ColorDodge:
            return std::make_shared<GPUImageColorDodgeBlendFilter>();
        case StockBlend::Color:
            return std::make_shared<GPUImageColorBlendFilter>();
    }
    // Reached only by a value outside the enumerators, such as a cast 10 when Color is 9; without
    // it, control would run off the end, which is undefined behaviour.
    return nullptr;
}
