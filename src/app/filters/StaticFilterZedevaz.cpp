#include "app/filters/StaticFilterZedevaz.h"

#include <vector>

#include "app/filters/CustomGPUImageFilterGroup.h"
#include "app/filters/GPUImageBlendMixFilter.h"
#include "app/filters/GPUImageZedevazFilter.h"
#include "app/filters/GPUImageZedevazLowMiddleFilter.h"
#include "platform/gpu/GPUImageHighlightShadowFilter.h"
#include "platform/gpu/GPUImageMultiplyBlendFilter.h"

namespace {

using Inputs = std::vector<std::shared_ptr<GPUImageInput>>;
using Blend = GPUImageBlendMixFilter::Blend;
using Combine = GPUImageBlendMixFilter::Combine;

// Registers the filters of a graph with its group as they are made.
class Graph {
  public:
    Graph() : group_(std::make_shared<CustomGPUImageFilterGroup>()) {}

    template <class T>
    std::shared_ptr<T> make() {
        auto filter = std::make_shared<T>();
        group_->addFilter(filter);
        return filter;
    }
    // blend(P, Q): P at input 0, Q at input 1.
    template <class Kind>
    std::shared_ptr<Kind> blend(const std::shared_ptr<GPUImageOutput>& p,
                                const std::shared_ptr<GPUImageOutput>& q) {
        auto b = make<Kind>();
        if (p)
            p->addTarget(b, 0);
        q->addTarget(b, 1);
        return b;
    }
    std::shared_ptr<GPUImageBlendMixFilter> blendMix(const std::shared_ptr<GPUImageOutput>& p,
                                                     const std::shared_ptr<GPUImageOutput>& q,
                                                     Blend kind, Combine combine,
                                                     float amount = 1.0f) {
        auto b = std::make_shared<GPUImageBlendMixFilter>(kind, combine, amount);
        group_->addFilter(b);
        if (p)
            p->addTarget(b, 0);
        q->addTarget(b, 1);
        return b;
    }
    StaticFilterZedevaz::Group finish(Inputs initial, std::shared_ptr<GPUImageOutput> terminal) {
        group_->setInitialFilters(std::move(initial));
        group_->setTerminalFilter(std::move(terminal));
        return group_;
    }

  private:
    std::shared_ptr<CustomGPUImageFilterGroup> group_;
};

std::shared_ptr<GPUImageHighlightShadowFilter> shadows(Graph& graph,
                                                       const std::shared_ptr<GPUImageOutput>& input,
                                                       float amount) {
    auto filter = graph.make<GPUImageHighlightShadowFilter>();
    filter->setShadows(amount);
    input->addTarget(filter, 0);
    return filter;
}

}  // namespace

StaticFilterZedevaz::Group StaticFilterZedevaz::zedevazFilterWithType(long type) {
    if (type == 0)
        return zedevazFukei();
    if (type == 1)
        return zedevazHighMiddle();
    return zedevazLowMiddle();
}

// Every Zedevaz remap of a look reads the group's input, so one filter makes it for all the
// blends; each blend that is then mixed with (or drawn over) its own base is one pass.
StaticFilterZedevaz::Group StaticFilterZedevaz::zedevazFukei() {
    Graph g;
    auto z = g.make<GPUImageZedevazFilter>();
    // The first multiply takes the group's input at input 0.
    auto m1 = g.blend<GPUImageMultiplyBlendFilter>(nullptr, z);
    auto m2 = g.blend<GPUImageMultiplyBlendFilter>(m1, z);
    // normal(m2, softLight(m2, z))
    auto n = g.blendMix(m2, z, Blend::SoftLight, Combine::Over);
    auto result = shadows(g, n, 1.0f);
    return g.finish({m1, z}, result);
}

StaticFilterZedevaz::Group StaticFilterZedevaz::zedevazHighMiddle() {
    Graph g;
    auto z = g.make<GPUImageZedevazFilter>();
    auto m = g.blend<GPUImageMultiplyBlendFilter>(nullptr, z);
    // mix(m, softLight(m, z), 0.5)
    auto a = g.blendMix(m, z, Blend::SoftLight, Combine::Mix, 0.5f);
    auto result = shadows(g, a, 0.9f);
    return g.finish({m, z}, result);
}

StaticFilterZedevaz::Group StaticFilterZedevaz::zedevazLowMiddle() {
    // a1 = mix(x, multiply(x, z), 0.5), x the group's input and z its Zedevaz remap; then
    // each step mixes its input with a blend of it and z (the fifth with the skin-tone
    // remap): every remap and step in one pass, as no other filter reads them.
    Graph g;
    auto look = g.make<GPUImageZedevazLowMiddleFilter>();
    return g.finish({look}, look);
}
