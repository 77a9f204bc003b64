/*
 * Builds ready-wired filter groups for skin smoothing. The blending group sends the picture along
 * two paths, one direct and one through two bilateral filters in a row, which meet again in the
 * blend.
 */
#include "app/filters/GPUImageBihadaFilterHelper.h"

#include "app/filters/GPUImageBihadaBlendFilter.h"
#include "app/filters/GPUImageBilateral2Filter.h"
#include "platform/gpu/GPUImageFilterGroup.h"

namespace {

std::shared_ptr<GPUImageBilateral2Filter> bihadaBilateral(unsigned level) {
    auto filter = std::make_shared<GPUImageBilateral2Filter>();
    // Level 5, for example, gives a blur size of 2.
    filter->setBlurSize(static_cast<float>(level * 0.1 * 4));
    filter->setDistanceNormalizationFactor(8.0f);
    return filter;
}

}  // namespace

std::shared_ptr<GPUImageFilterGroup> GPUImageBihadaFilterHelper::bihadaFilterWithLevel(
    unsigned level) {
    auto group = std::make_shared<GPUImageFilterGroup>();
    auto source = std::make_shared<GPUImageFilter>();
    auto first = bihadaBilateral(level);
    auto second = bihadaBilateral(level);
    auto blend = std::make_shared<GPUImageBihadaBlendFilter>();
    for (const std::shared_ptr<GPUImageOutput>& filter :
         std::initializer_list<std::shared_ptr<GPUImageOutput>>{source, first, second, blend})
        group->addFilter(filter);
    // The blend's inputs are not interchangeable: 0 must be the unsmoothed picture, as its
    // saturation steers the mix, and 1 the twice smoothed one.
    source->addTarget(blend, 0);
    source->addTarget(first);
    first->addTarget(second);
    second->addTarget(blend, 1);
    // The plain filter gives the group a single entry that feeds both paths.
    group->setInitialFilters({source});
    group->setTerminalFilter(blend);
    return group;
}

std::shared_ptr<GPUImageFilterGroup> GPUImageBihadaFilterHelper::bihadaFilterWithoutBlendWithLevel(
    unsigned level) {
    auto group = std::make_shared<GPUImageFilterGroup>();
    auto filter = bihadaBilateral(level);
    group->addFilter(filter);
    group->setInitialFilters({filter});
    group->setTerminalFilter(filter);
    return group;
}
