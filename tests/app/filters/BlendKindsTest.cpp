#include <functional>

#include <gtest/gtest.h>

#include "app/filters/GPUImageBihadaBlendFilter.h"
#include "app/filters/GPUImageOldNormalBlendFilter.h"
#include "app/filters/GPUImagePSColorBlendFilter.h"
#include "app/filters/GPUImagePSColorBurnBlendFilter.h"
#include "app/filters/GPUImagePSColorDodgeBlendFilter.h"
#include "app/filters/GPUImagePSHardLightBlendFilter.h"
#include "app/filters/GPUImagePSLightenBlendFilter.h"
#include "app/filters/GPUImagePSMultiplyBlendFilter.h"
#include "app/filters/GPUImagePSOldNormalBlendFilter.h"
#include "app/filters/GPUImagePSOverlayBlendFilter.h"
#include "app/filters/GPUImagePSScreenBlendFilter.h"
#include "app/filters/GPUImagePSSoftLightBlendFilter.h"
#include "platform/gpu/GpuTestSupport.h"

using namespace gputest;

namespace {

struct PSKind {
    const char* name;
    std::function<std::shared_ptr<GPUImagePSBlendFilter>(float)> make;
};

template <class T>
PSKind kind(const char* name) {
    return {name, [](float a) { return std::make_shared<T>(a); }};
}

std::vector<PSKind> allPSKinds() {
    return {kind<GPUImagePSScreenBlendFilter>("screen"),
            kind<GPUImagePSMultiplyBlendFilter>("multiply"),
            kind<GPUImagePSSoftLightBlendFilter>("soft light"),
            kind<GPUImagePSOverlayBlendFilter>("overlay"),
            kind<GPUImagePSHardLightBlendFilter>("hard light"),
            kind<GPUImagePSLightenBlendFilter>("lighten"),
            kind<GPUImagePSColorBurnBlendFilter>("colour burn"),
            kind<GPUImagePSColorDodgeBlendFilter>("colour dodge"),
            kind<GPUImagePSColorBlendFilter>("colour"),
            kind<GPUImagePSOldNormalBlendFilter>("normal")};
}

}  // namespace

TEST(PSBlendKinds, AlphaIsStoredAndZeroAlphaGivesThePremultipliedBase) {
    for (const auto& k : allPSKinds()) {
        auto f = k.make(0.0f);
        EXPECT_EQ(f->alpha(), 0.0f);
        expectNear(renderTwo(f, {0.6, 0.4, 0.2, 0.5}, {0.9, 0.1, 0.5, 0.7}), {0.3, 0.2, 0.1, 1},
                   kTolerance, k.name);
        f->setAlpha(0.35f);
        EXPECT_FLOAT_EQ(f->alpha(), 0.35f);
    }
}

TEST(PSBlendKinds, TransparentOverlayLeavesAnOpaqueBaseExceptForColourBurn) {
    for (const auto& k : allPSKinds()) {
        auto out = renderTwo(k.make(0.7f), {0.2, 0.5, 0.8, 1}, {0, 0, 0, 0});
        if (std::string(k.name) == "colour burn") {
            // The zero overlay burns every channel below 1 to black at opacity 0.7.
            expectNear(out, {0.2 * 0.3, 0.5 * 0.3, 0.8 * 0.3, 1}, kTolerance, k.name);
        } else {
            expectNear(out, {0.2, 0.5, 0.8, 1}, kTolerance, k.name);
        }
    }
}

TEST(PSBlendKinds, PureBlendsAtFullOpacity) {
    struct Case {
        PSKind kind;
        float alpha;
        RGBA base, overlay, expected;
    } cases[] = {
        {kind<GPUImagePSScreenBlendFilter>("screen"),
         1,
         {0.5, 0.5, 0.5, 1},
         {0.5, 0.5, 0.5, 1},
         {0.75, 0.75, 0.75, 1}},
        {kind<GPUImagePSMultiplyBlendFilter>("multiply"),
         1,
         {0.5, 0.5, 0.5, 1},
         {0.5, 0.5, 0.5, 1},
         {0.25, 0.25, 0.25, 1}},
        {kind<GPUImagePSOverlayBlendFilter>("overlay"),
         1,
         {0.25, 0.25, 0.25, 1},
         {0.75, 0.75, 0.75, 1},
         {0.375, 0.375, 0.375, 1}},
        {kind<GPUImagePSHardLightBlendFilter>("hard light"),
         1,
         {0.25, 0.25, 0.25, 1},
         {0.75, 0.75, 0.75, 1},
         {0.625, 0.625, 0.625, 1}},
        {kind<GPUImagePSLightenBlendFilter>("lighten half"),
         0.5f,
         {0.2, 0.6, 0.4, 1},
         {0.6, 0.2, 0.4, 1},
         {0.4, 0.6, 0.4, 1}},
        {kind<GPUImagePSSoftLightBlendFilter>("soft light"),
         1,
         {0.5, 0.5, 0.5, 1},
         {0.2, 0.2, 0.2, 1},
         {0.35, 0.35, 0.35, 1}},
        {kind<GPUImagePSColorBurnBlendFilter>("colour burn"),
         1,
         {0.8, 0.5, 0.9, 1},
         {0.5, 0.8, 0.9, 1},
         {0.6, 0.375, 1 - 0.1 / 0.9, 1}},
        {kind<GPUImagePSColorDodgeBlendFilter>("colour dodge"),
         1,
         {0.4, 0.2, 0.8, 1},
         {0.5, 0, 0.6, 1},
         {0.8, 0.2, 1, 1}},
        {kind<GPUImagePSColorBlendFilter>("colour"),
         1,
         {0.5, 0.5, 0.5, 1},
         {1, 0, 0, 1},
         {1, 0.5 - 0.3 * 0.5 / 0.7, 0.5 - 0.3 * 0.5 / 0.7, 1}},
        {kind<GPUImagePSOldNormalBlendFilter>("normal 0.7"),
         0.7f,
         {0.2, 0.4, 0.6, 1},
         {1, 1, 1, 1},
         {0.2 * 0.3 + 0.7, 0.4 * 0.3 + 0.7, 0.6 * 0.3 + 0.7, 1}},
        // Division by zero mended: a transparent base reads B / B.a as 0.
        {kind<GPUImagePSSoftLightBlendFilter>("soft light, transparent base"),
         1,
         {0, 0, 0, 0},
         {0.2, 0.4, 0.1, 1},
         {0.2, 0.4, 0.1, 1}},
        // A zero overlay channel: white stays white, the rest burns to black.
        {kind<GPUImagePSColorBurnBlendFilter>("colour burn, zero overlay"),
         1,
         {1, 0.5, 0, 1},
         {0, 0, 0, 1},
         {1, 0, 0, 1}},
    };
    for (const auto& c : cases) {
        expectNear(renderTwo(c.kind.make(c.alpha), c.base, c.overlay), c.expected, kTolerance,
                   c.kind.name);
    }
}

TEST(OldNormalBlend, OverlayOverBaseKeepingTheResultingAlpha) {
    auto f = std::make_shared<GPUImageOldNormalBlendFilter>();
    expectNear(renderTwo(f, {0.2, 0.4, 0.6, 1}, {0.9, 0.8, 0.7, 1}), {0.9, 0.8, 0.7, 1},
               kTolerance);
    auto g = std::make_shared<GPUImageOldNormalBlendFilter>();
    expectNear(renderTwo(g, {0.2, 0.4, 0.6, 0.5}, {0, 0, 0, 0}), {0.1, 0.2, 0.3, 0.5}, kTolerance);
    auto h = std::make_shared<GPUImageOldNormalBlendFilter>();
    // A premultiplied half-white overlay over black.
    expectNear(renderTwo(h, {0, 0, 0, 1}, {0.5, 0.5, 0.5, 0.5}), {0.5, 0.5, 0.5, 1}, kTolerance);
}

TEST(BihadaBlend, TakesTheSmoothedPixelOnlyWhereTheSourceIsSaturated) {
    struct Case {
        const char* name;
        RGBA source, smoothed, expected;
    } cases[] = {
        {"grey", {0.5, 0.5, 0.5, 1}, {0.1, 0.9, 0.3, 0.4}, {0.5, 0.5, 0.5, 1}},
        {"saturation exactly 20/255",
         {1, 235 / 255.0, 235 / 255.0, 1},
         {0, 0, 0, 1},
         {1, 235 / 255.0, 235 / 255.0, 1}},
        {"saturation above 80/255",
         {1, 170 / 255.0, 170 / 255.0, 1},
         {0.1, 0.2, 0.3, 0.4},
         {0.1, 0.2, 0.3, 0.4}},
        {"half way",
         {1, 205 / 255.0, 205 / 255.0, 0.8},
         {0, 0, 0, 1},
         {0.5, 0.5 * 205 / 255.0, 0.5 * 205 / 255.0, 0.8}},
    };
    for (const auto& c : cases) {
        expectNear(renderTwo(std::make_shared<GPUImageBihadaBlendFilter>(), c.source, c.smoothed),
                   c.expected, kTolerance, c.name);
    }
}
