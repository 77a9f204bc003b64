/*
 * Draws single colours through the blend filters and compares the results with hand-worked values,
 * then compares whole pictures byte for byte. The table from allPSKinds feeds three of the tests,
 * so a kind added to it goes through the zero-opacity, transparent-overlay and pending-input
 * checks as well. In the two-colour renders the base comes first and the overlay second. Factories
 * build a new filter for each render, so inputs attached for one case don't carry over to the
 * next.
 */
#include <functional>

#include <gtest/gtest.h>

#include "app/filters/GPUImageBihadaBlendFilter.h"
#include "app/filters/GPUImageFaceFilter.h"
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
#include "app/filters/GPUImagePopArtFilter.h"
#include "platform/gpu/GPUImageLevelsFilter.h"
#include "platform/gpu/GPUImageSaturationFilter.h"
#include "platform/gpu/GpuTestSupport.h"

using namespace gputest;

namespace {

// The name is more than a failure label: the transparent-overlay test picks its expected value by
// it.
struct PSKind {
    const char* name;
    std::function<std::shared_ptr<GPUImagePSBlendFilter>(float)> make;
};

// T must be constructible from a float opacity and derive from GPUImagePSBlendFilter, or the
// lambda won't convert to the type of make.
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

// At opacity 0 the overlay drops out, but the base is still multiplied by its own alpha and the
// result is opaque: 0.6 × 0.5 = 0.3, 0.4 × 0.5 = 0.2, 0.2 × 0.5 = 0.1, alpha 1.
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
        // Compared as a std::string, because == between two char pointers would compare addresses,
        // not text.
        if (std::string(k.name) == "colour burn") {
            // The zero overlay burns every channel below 1 to black at opacity 0.7.
            expectNear(out, {0.2 * 0.3, 0.5 * 0.3, 0.8 * 0.3, 1}, kTolerance, k.name);
        } else {
            expectNear(out, {0.2, 0.5, 0.8, 1}, kTolerance, k.name);
        }
    }
}

// The expected values follow from the blend formulas. Screen: 1 − 0.5 × 0.5 = 0.75. Overlay
// branches on the base, 0.25, and gives 2 × 0.25 × 0.75 = 0.375; hard light branches on the
// overlay, 0.75, and gives 1 − 2 × 0.75 × 0.25 = 0.625. The same two colours thus tell these kinds
// apart. Lighten at half opacity: max(0.2, 0.6) = 0.6, mixed evenly with 0.2, is 0.4.
TEST(PSBlendKinds, PureBlendsAtFullOpacity) {
    struct Case {
        PSKind kind;
        float alpha;
        // Soft light: 2 × 0.5 × 0.2 + 0.25 × (1 − 0.4) = 0.35. Burn: 1 − 0.2 / 0.5 = 0.6. Dodge:
        // 0.4 / 0.5 = 0.8, while 0.8 / 0.4 = 2 clamps to 1. Colour: red has luminance 0.3 and the
        // base 0.5, so each channel rises by 0.2 to (1.2, 0.2, 0.2); pulling 1.2 back to 1 around
        // 0.5 scales the distances by 0.5 / 0.7.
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

// Unlike the PS kinds, this one doesn't force the result opaque.
TEST(OldNormalBlend, OverlayOverBaseKeepingTheResultingAlpha) {
    auto f = std::make_shared<GPUImageOldNormalBlendFilter>();
    expectNear(renderTwo(f, {0.2, 0.4, 0.6, 1}, {0.9, 0.8, 0.7, 1}), {0.9, 0.8, 0.7, 1},
               kTolerance);
    // With nothing on top, the base comes out multiplied by its alpha, 0.2 × 0.5 = 0.1, and keeps
    // alpha 0.5.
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

TEST(PendingInputs, EachKindReadsItsInputsPendingStagesAsTheBytesTheyWouldDraw) {
    // Tables and a per-pixel stage before input 0, tables before input 1: the kinds read both
    // through those stages as they load rows. Against the stages' output read back and pushed
    // in as bytes, on every path. Translucent pixels among opaque ones.
    const int w = 71, h = 13;
    // Pixels are four bytes with alpha last, so the loop starts at byte 3 and changes the alpha of
    // one pixel in alphaEvery. With 5 it writes bytes 3, 23, 43 and so on: 3 × 13 = 39, then 299 %
    // 256 = 43.
    auto bytesOf = [](graphics::Image image, int alphaEvery) {
        std::vector<std::uint8_t> bytes(image.pixels().begin(), image.pixels().end());
        for (std::size_t i = 3; i < bytes.size(); i += 4 * std::size_t(alphaEvery))
            bytes[i] = std::uint8_t(i * 13 % 256);
        return bytes;
    };
    // Steps of 5 and 3 make translucent base and overlay pixels coincide only at every fifteenth
    // pixel, so each also meets an opaque partner.
    const auto baseBytes = bytesOf(pattern(w, h), 5);
    const auto overlayBytes = bytesOf(pattern(h * 6, w / 5).resized(w, h), 3);
    // Kinds with twoInputs false get input 0 only; the overlay chain is then built but never
    // attached or pushed.
    struct Kind {
        const char* name;
        std::function<std::shared_ptr<GPUImageFilter>()> make;
        bool twoInputs;
    };
    std::vector<Kind> kinds;
    // The factory is copied into the lambda. The table from allPSKinds ends with this loop, so a
    // reference to k would dangle by the time the kind is made.
    for (const auto& k : allPSKinds())
        kinds.push_back({k.name, [make = k.make] { return make(0.7f); }, true});
    kinds.push_back({"bihada", [] { return std::make_shared<GPUImageBihadaBlendFilter>(); }, true});
    kinds.push_back(
        {"old normal", [] { return std::make_shared<GPUImageOldNormalBlendFilter>(); }, true});
    kinds.push_back({"face", [] { return std::make_shared<GPUImageFaceFilter>(); }, false});
    kinds.push_back({"pop art", [] { return std::make_shared<GPUImagePopArtFilter>(); }, false});
    for (const auto& kind : kinds) {
        // Filled inside the lambda and overwritten on each path, so the reference below is built
        // from the stage bytes of the last path run.
        std::vector<std::uint8_t> between0, between1;
        const auto results = onEveryPath([&] {
            auto base = std::make_shared<RawSource>(w, h, baseBytes);
            auto levels = std::make_shared<GPUImageLevelsFilter>();
            levels->setMin(0.1f, 1.3f, 0.85f);
            auto saturation = std::make_shared<GPUImageSaturationFilter>();
            saturation->setSaturation(1.3f);
            auto overlay = std::make_shared<RawSource>(w, h, overlayBytes);
            auto overlayLevels = std::make_shared<GPUImageLevelsFilter>();
            overlayLevels->setMin(0.2f, 0.7f, 1.0f);
            auto f = kind.make();
            base->addTarget(levels);
            levels->addTarget(saturation);
            saturation->addTarget(f, 0);
            if (kind.twoInputs) {
                overlay->addTarget(overlayLevels);
                overlayLevels->addTarget(f, 1);
                overlay->push();
            }
            base->push();
            // The result is taken before either stage is asked for an image of its own. Reading
            // the stages first would ask for the very output that is meant to be still pending
            // here.
            auto got = f->imageFromCurrentFramebuffer();
            const auto s = saturation->imageFromCurrentFramebuffer().pixels();
            between0.assign(s.begin(), s.end());
            if (kind.twoInputs) {
                const auto o = overlayLevels->imageFromCurrentFramebuffer().pixels();
                between1.assign(o.begin(), o.end());
            }
            return got;
        });
        // The reference graph has no stages: a new filter of the same kind gets the bytes they
        // produced straight from raw sources, in the same order of pushes, overlay before base.
        auto again = kind.make();
        auto bytes0 = std::make_shared<RawSource>(w, h, between0);
        bytes0->addTarget(again, 0);
        std::shared_ptr<RawSource> bytes1;
        if (kind.twoInputs) {
            bytes1 = std::make_shared<RawSource>(w, h, between1);
            bytes1->addTarget(again, 1);
            bytes1->push();
        }
        bytes0->push();
        const auto expected = again->imageFromCurrentFramebuffer();
        // Equality is exact, with no tolerance: reading through pending stages has to round just
        // as drawing them to bytes would.
        for (std::size_t i = 0; i < results.size(); ++i)
            EXPECT_TRUE(results[i] == expected) << kind.name << ", path " << i;
    }
}
