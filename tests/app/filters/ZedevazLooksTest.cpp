// The ZEDEVAZ looks render each blend and the mix that follows it in one pass: their bytes
// against the same graphs built stage by stage from the separate kinds, on every path.

#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "app/filters/CustomGPUImageFilterGroup.h"
#include "app/filters/GPUImageFaceFilter.h"
#include "app/filters/GPUImageZedevazFilter.h"
#include "app/filters/StaticFilterZedevaz.h"
#include "platform/gpu/GPUImageAlphaBlendFilter.h"
#include "platform/gpu/GPUImageHighlightShadowFilter.h"
#include "platform/gpu/GPUImageMultiplyBlendFilter.h"
#include "platform/gpu/GPUImageNormalBlendFilter.h"
#include "platform/gpu/GPUImageScreenBlendFilter.h"
#include "platform/gpu/GPUImageSoftLightBlendFilter.h"
#include "platform/gpu/GpuTestSupport.h"

using namespace gputest;

namespace {

using Group = std::shared_ptr<CustomGPUImageFilterGroup>;
using Out = std::shared_ptr<GPUImageOutput>;

// The looks as separate stages: a remap per blend, each blend and each mix its own filter.
class StageGraph {
  public:
    // Adds the new filter to the group before handing it back, so the group holds the stage while
    // the caller keeps the pointer for wiring alone.
    template <class T>
    std::shared_ptr<T> make() {
        auto f = std::make_shared<T>();
        group->addFilter(f);
        return f;
    }
    // Wires p to input 0 and q to input 1 of a new two-input filter. A null p leaves input 0 open,
    // and such a blend has to be named in setInitialFilters so that the picture entering the group
    // fills it. q has no such case and must not be null.
    template <class T>
    std::shared_ptr<T> blend(const Out& p, const Out& q) {
        auto b = make<T>();
        if (p)
            p->addTarget(b, 0);
        q->addTarget(b, 1);
        return b;
    }
    // A mix is a two-input stage like the blends, with the same rule for a null p: the unblended
    // picture goes to input 0, the blended one to input 1.
    std::shared_ptr<GPUImageAlphaBlendFilter> mix(const Out& p, const Out& q, float amount) {
        auto b = blend<GPUImageAlphaBlendFilter>(p, q);
        b->setMix(amount);
        return b;
    }
    // Takes one input, so it is wired by hand and not through blend().
    Out shadows(const Out& in, float amount) {
        auto f = make<GPUImageHighlightShadowFilter>();
        f->setShadows(amount);
        in->addTarget(f, 0);
        return f;
    }
    // Shared ownership lets stageByStage() return the group after the StageGraph that built it has
    // gone out of scope.
    Group group = std::make_shared<CustomGPUImageFilterGroup>();
};

// Builds the reference graph for a look. Types 0 and 1 have their own branches and any other value
// gets the third graph. A branch ends by naming the stages that read the incoming picture and the
// one stage whose output is the group's result.
Group stageByStage(long type) {
    StageGraph g;
    using Z = GPUImageZedevazFilter;
    if (type == 0) {
        auto g1 = g.make<Z>(), g2 = g.make<Z>(), g3 = g.make<Z>();
        auto m1 = g.blend<GPUImageMultiplyBlendFilter>(nullptr, g1);
        // The second multiply works on the result of the first, while its remap g2 still reads the
        // incoming picture.
        auto m2 = g.blend<GPUImageMultiplyBlendFilter>(m1, g2);
        auto s = g.blend<GPUImageSoftLightBlendFilter>(m2, g3);
        // m2 feeds both the soft light and this stage, which lays the soft light result over the
        // picture it was made from.
        auto n = g.blend<GPUImageNormalBlendFilter>(m2, s);
        // m1 is listed beside the remaps because its input 0 was left open. m2, s and n are left
        // out, as both their inputs come from other stages.
        g.group->setInitialFilters({m1, g1, g2, g3});
        g.group->setTerminalFilter(g.shadows(n, 1.0f));
    } else if (type == 1) {
        auto g1 = g.make<Z>(), g2 = g.make<Z>();
        auto m = g.blend<GPUImageMultiplyBlendFilter>(nullptr, g1);
        auto s = g.blend<GPUImageSoftLightBlendFilter>(m, g2);
        g.group->setInitialFilters({m, g1, g2});
        // The soft light result is mixed half and half in setting with the multiplied picture m,
        // not with the incoming one, and the shadow lift comes last.
        g.group->setTerminalFilter(g.shadows(g.mix(m, s, 0.5f), 0.9f));
    } else {
        auto g1 = g.make<Z>(), g2 = g.make<Z>(), g3 = g.make<Z>(), g4 = g.make<Z>();
        // The fifth layer comes from the face filter in place of a remap, and like the remaps it
        // reads the incoming picture.
        auto f5 = g.make<GPUImageFaceFilter>();
        auto g6 = g.make<Z>();
        auto inner1 = g.blend<GPUImageMultiplyBlendFilter>(nullptr, g1);
        // Both inner1 and a1 have an open input 0: the first mix needs the untouched picture as
        // well as the multiplied one, so both appear among the initial filters.
        auto a1 = g.mix(nullptr, inner1, 0.5f);
        // From here on a step uses the running result twice, as the base of its blend and as the
        // base of the mix that follows. For a2 that means a1 goes into the multiply with g2 and
        // again into input 0 of the mix.
        auto a2 = g.mix(a1, g.blend<GPUImageMultiplyBlendFilter>(a1, g2), 0.5f);
        auto a3 = g.mix(a2, g.blend<GPUImageMultiplyBlendFilter>(a2, g3), 0.5f);
        auto a4 = g.mix(a3, g.blend<GPUImageSoftLightBlendFilter>(a3, g4), 0.6f);
        auto a5 = g.mix(a4, g.blend<GPUImageScreenBlendFilter>(a4, f5), 0.1f);
        auto a6 = g.mix(a5, g.blend<GPUImageScreenBlendFilter>(a5, g6), 0.5f);
        g.group->setInitialFilters({a1, inner1, g1, g2, g3, g4, f5, g6});
        // The last mix is itself the output; unlike the other two looks this one has no shadow
        // stage.
        g.group->setTerminalFilter(a6);
    }
    return g.group;
}

// Dark and bright tones, skin tones and every alpha, on a width no multiple of a vector.
std::vector<std::uint8_t> picture(int w, int h) {
    // Widening w first makes the whole product a size_t calculation.
    std::vector<std::uint8_t> bytes(std::size_t(w) * h * 4);
    for (int i = 0; i < w * h; ++i) {
        std::uint8_t* p = &bytes[std::size_t(i) * 4];
        p[0] = std::uint8_t(i * 7 % 256);
        // i * i is computed in int, so the picture may hold at most 46341 pixels before it
        // overflows. The largest one used here has 37 * 29 = 1073.
        p[1] = std::uint8_t(i * i % 253);
        // Every third pixel gets a dark blue of 0 to 22, the others a value falling in steps. The
        // remainder is taken before the subtraction: i = 52 gives 260 % 256 = 4 and so 251.
        p[2] = std::uint8_t(i % 3 == 0 ? i % 23 : 255 - i * 5 % 256);
        // Every fifth pixel is opaque. For the others i * 11 runs through all byte values, because
        // 11 is odd; a value lost to a multiple of five, such as 0 at i = 0, turns up again 256
        // pixels later, at i = 256.
        p[3] = std::uint8_t(i % 5 == 0 ? 255 : i * 11 % 256);
    }
    return bytes;
}

graphics::Image renderBytes(const Group& group, int w, int h,
                            const std::vector<std::uint8_t>& bytes) {
    auto source = std::make_shared<RawSource>(w, h, bytes);
    // The group has to be connected before push(), which sends the picture to the targets, and the
    // result can be read only after that.
    source->addTarget(group);
    source->push();
    return group->imageFromCurrentFramebuffer();
}

graphics::Image renderTestPicture(const Group& group, int w, int h) {
    return renderBytes(group, w, h, picture(w, h));
}

}  // namespace

TEST(ZedevazLooks, EachLookGivesTheBytesOfItsStagesRenderedOneByOne) {
    // Type 2 reaches the last branch of stageByStage().
    for (long type : {0L, 1L, 2L}) {
        const int w = 37, h = 29;
        // The reference is rendered once, outside onEveryPath(), so all paths are held to the same
        // bytes and not merely to each other.
        const auto expected = renderTestPicture(stageByStage(type), w, h);
        // The look is built anew inside the callback, so no filter state passes from one path to
        // the next.
        const auto results = onEveryPath([&] {
            return renderTestPicture(StaticFilterZedevaz::zedevazFilterWithType(type), w, h);
        });
        for (std::size_t i = 0; i < results.size(); ++i)
            EXPECT_TRUE(results[i] == expected) << "type " << type << ", path " << i;
    }
}

namespace {

// A flat skin tone, then hard edges between near black and near white, then tones rising
// from dark to the right; opaque.
std::vector<std::uint8_t> photoWithEdges(int w, int h) {
    std::vector<std::uint8_t> bytes(std::size_t(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &bytes[(std::size_t(y) * w + x) * 4];
            if (x < 30) {
                p[0] = 224, p[1] = 172, p[2] = 140;
            } else if (x < 50) {
                // Stripes three pixels wide: x = 30 to 32 gives 10, even, so 2; x = 33 to 35 gives
                // 11, odd, so 250.
                const std::uint8_t v = (x / 3) % 2 ? 250 : 2;
                // Blue is one step above the other two channels, which keeps the stripes from
                // being pure grey.
                p[0] = v, p[1] = v, p[2] = std::uint8_t(v + 1);
            } else {
                // At the 70 by 9 size used below red peaks at 19 * 12 + 8 * 3 = 252, just inside a
                // byte. A wider or taller picture could wrap round to dark in the middle of the
                // ramp.
                p[0] = std::uint8_t((x - 50) * 12 + y * 3), p[1] = std::uint8_t((x - 50) * 9);
                p[2] = std::uint8_t(40 + (x - 50) * 5);
            }
            p[3] = 255;
        }
    }
    return bytes;
}

}  // namespace

TEST(ZedevazLooks, TheOnePassLowMiddleLookKeepsTheStagesBytesOnEdgesAndFlatAreas) {
    const int w = 70, h = 9;
    const auto bytes = photoWithEdges(w, h);
    const auto expected = renderBytes(stageByStage(2), w, h, bytes);
    const auto results = onEveryPath(
        [&] { return renderBytes(StaticFilterZedevaz::zedevazFilterWithType(2), w, h, bytes); });
    for (std::size_t i = 0; i < results.size(); ++i)
        EXPECT_TRUE(results[i] == expected) << "path " << i;
    // Fixed values catch a change that shifts the look and its reference graph alike, which the
    // comparison above would let through. The flat tone 224, 172, 140 becomes 248, 192, 116 at
    // both corners, and the dark stripe 2, 2, 3 becomes black.
    struct Case {
        int x, y;
        std::uint8_t r, g, b, a;
    } cases[] = {// The flat area at both its corners, the two sides of an edge, the ramp's ends.
                 {0, 0, 248, 192, 116, 255}, {29, 8, 248, 192, 116, 255},
                 {30, 4, 0, 0, 0, 255},      {33, 4, 254, 254, 254, 255},
                 {50, 0, 0, 0, 19, 255},     {69, 8, 255, 163, 89, 255}};
    // One result is enough here, since all of them were just compared with the same reference.
    for (const auto& c : cases) {
        const std::uint8_t* p = results.front().pixel(c.x, c.y);
        EXPECT_EQ(p[0], c.r) << c.x << "," << c.y;
        EXPECT_EQ(p[1], c.g) << c.x << "," << c.y;
        EXPECT_EQ(p[2], c.b) << c.x << "," << c.y;
        EXPECT_EQ(p[3], c.a) << c.x << "," << c.y;
    }
}

TEST(ZedevazLooks, TheLowMiddleLookGivesTheStagesBytesInOpaqueBlocksAndBesideATranslucentPixel) {
    // Rows of two whole blocks and a part: every block opaque but the one holding the
    // translucent pixel, and the varied tones of the test picture in each.
    const int w = 150, h = 7;
    auto bytes = picture(w, h);
    // Starts at the first alpha byte and steps over whole pixels, so the colours of the picture
    // stay as they were.
    for (std::size_t i = 3; i < bytes.size(); i += 4)
        bytes[i] = 255;
    // An alpha of 254 is the smallest departure from opaque, so a test for opacity that is off by
    // one would show here.
    bytes[(std::size_t(3) * w + 70) * 4 + 3] = 254;
    // The last pixel of its row lies in the part block, and is fully transparent.
    bytes[(std::size_t(5) * w + 149) * 4 + 3] = 0;
    const auto expected = renderBytes(stageByStage(2), w, h, bytes);
    const auto results = onEveryPath(
        [&] { return renderBytes(StaticFilterZedevaz::zedevazFilterWithType(2), w, h, bytes); });
    for (std::size_t i = 0; i < results.size(); ++i)
        EXPECT_TRUE(results[i] == expected) << "path " << i;
}
