#include "app/filters/StaticFilterZedevaz.h"

#include <vector>

#include "app/filters/CustomGPUImageFilterGroup.h"
#include "app/filters/GPUImageFaceFilter.h"
#include "app/filters/GPUImageZedevazFilter.h"
#include "platform/gpu/GPUImageAlphaBlendFilter.h"
#include "platform/gpu/GPUImageHighlightShadowFilter.h"
#include "platform/gpu/GPUImageMultiplyBlendFilter.h"
#include "platform/gpu/GPUImageNormalBlendFilter.h"
#include "platform/gpu/GPUImageScreenBlendFilter.h"
#include "platform/gpu/GPUImageSoftLightBlendFilter.h"

namespace {

using Inputs = std::vector<std::shared_ptr<GPUImageInput>>;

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
    template <class Blend>
    std::shared_ptr<Blend> blend(const std::shared_ptr<GPUImageOutput>& p,
                                 const std::shared_ptr<GPUImageOutput>& q) {
        auto b = make<Blend>();
        if (p)
            p->addTarget(b, 0);
        q->addTarget(b, 1);
        return b;
    }
    std::shared_ptr<GPUImageAlphaBlendFilter> mix(const std::shared_ptr<GPUImageOutput>& p,
                                                  const std::shared_ptr<GPUImageOutput>& q,
                                                  float amount) {
        auto b = blend<GPUImageAlphaBlendFilter>(p, q);
        b->setMix(amount);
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

StaticFilterZedevaz::Group StaticFilterZedevaz::zedevazFukei() {
    Graph g;
    auto g1 = g.make<GPUImageZedevazFilter>();
    auto g2 = g.make<GPUImageZedevazFilter>();
    auto g3 = g.make<GPUImageZedevazFilter>();
    // The first multiply takes the group's input at input 0.
    auto m1 = g.blend<GPUImageMultiplyBlendFilter>(nullptr, g1);
    auto m2 = g.blend<GPUImageMultiplyBlendFilter>(m1, g2);
    auto s = g.blend<GPUImageSoftLightBlendFilter>(m2, g3);
    auto n = g.blend<GPUImageNormalBlendFilter>(m2, s);
    auto result = shadows(g, n, 1.0f);
    return g.finish({m1, g1, g2, g3}, result);
}

StaticFilterZedevaz::Group StaticFilterZedevaz::zedevazHighMiddle() {
    Graph g;
    auto g1 = g.make<GPUImageZedevazFilter>();
    auto g2 = g.make<GPUImageZedevazFilter>();
    auto m = g.blend<GPUImageMultiplyBlendFilter>(nullptr, g1);
    auto s = g.blend<GPUImageSoftLightBlendFilter>(m, g2);
    auto a = g.mix(m, s, 0.5f);
    auto result = shadows(g, a, 0.9f);
    return g.finish({m, g1, g2}, result);
}

StaticFilterZedevaz::Group StaticFilterZedevaz::zedevazLowMiddle() {
    Graph g;
    auto g1 = g.make<GPUImageZedevazFilter>();
    auto g2 = g.make<GPUImageZedevazFilter>();
    auto g3 = g.make<GPUImageZedevazFilter>();
    auto g4 = g.make<GPUImageZedevazFilter>();
    auto f5 = g.make<GPUImageFaceFilter>();
    auto g6 = g.make<GPUImageZedevazFilter>();
    // a1 = mix(x, multiply(x, G)): both take the group's input at input 0.
    auto inner1 = g.blend<GPUImageMultiplyBlendFilter>(nullptr, g1);
    auto a1 = g.mix(nullptr, inner1, 0.5f);
    auto a2 = g.mix(a1, g.blend<GPUImageMultiplyBlendFilter>(a1, g2), 0.5f);
    auto a3 = g.mix(a2, g.blend<GPUImageMultiplyBlendFilter>(a2, g3), 0.5f);
    auto a4 = g.mix(a3, g.blend<GPUImageSoftLightBlendFilter>(a3, g4), 0.6f);
    auto a5 = g.mix(a4, g.blend<GPUImageScreenBlendFilter>(a4, f5), 0.1f);
    auto a6 = g.mix(a5, g.blend<GPUImageScreenBlendFilter>(a5, g6), 0.5f);
    return g.finish({a1, inner1, g1, g2, g3, g4, f5, g6}, a6);
}
