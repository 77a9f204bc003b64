// The recipe interpreter: each step type with its settings, curves, colour balance, the
// auto-level step and the overlay pictures.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "LookTestSupport.h"
#include "app/filters/GPUImageAutoColorBalanceFilter.h"
#include "app/filters/GPUImageLevelFilter.h"
#include "app/filters/GPUImageMaskedToneCurveFilter.h"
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
#include "app/filters/GPUImageZedevazFilter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/gpu/GPUImageAlphaBlendFilter.h"
#include "platform/gpu/GPUImageBrightnessFilter.h"
#include "platform/gpu/GPUImageColorBlendFilter.h"
#include "platform/gpu/GPUImageColorBurnBlendFilter.h"
#include "platform/gpu/GPUImageColorDodgeBlendFilter.h"
#include "platform/gpu/GPUImageContrastFilter.h"
#include "platform/gpu/GPUImageGammaFilter.h"
#include "platform/gpu/GPUImageHardLightBlendFilter.h"
#include "platform/gpu/GPUImageLevelsFilter.h"
#include "platform/gpu/GPUImageLightenBlendFilter.h"
#include "platform/gpu/GPUImageMultiplyBlendFilter.h"
#include "platform/gpu/GPUImageOverlayBlendFilter.h"
#include "platform/gpu/GPUImageSaturationFilter.h"
#include "platform/gpu/GPUImageScreenBlendFilter.h"
#include "platform/gpu/GPUImageSoftLightBlendFilter.h"
#include "platform/gpu/GPUImageToneCurveFilter.h"
#include "platform/gpu/Texture.h"
#include "platform/graphics/Color.h"

namespace {

using looktest::RGBA8;
using Filter = std::shared_ptr<GPUImageFilter>;

// Gives the tests a short way to make one step by itself. The pictures are kept in the fixture, so
// those of the latest step stay alive while a test renders its filter.
class RecipeInterpreterTest : public looktest::LookFixture {
  protected:
    // The list is emptied first, so afterwards it holds the pictures of this step alone. The
    // recipe filter has no steps of its own; it names the package "pkg" in which overlay pictures
    // are looked up. The default size of 640 is large enough to select the full picture instead of
    // the thumbnail.
    Filter step(const std::string& type, const Json& params, graphics::Size size = {640, 640},
                bool face = false) {
        pictures.clear();
        auto filter = looktest::recipeFilter(Json::array(), "pkg");
        return manager().filterWithType(type, params, size, pictures, *filter, face);
    }
    FiltersManager::Pictures pictures;
};

// Gives null for a filter of another kind and for a null filter alike, so tests check the result
// before reading settings from it. A subclass of T also passes.
template <class T>
std::shared_ptr<T> as(const Filter& f) {
    return std::dynamic_pointer_cast<T>(f);
}

// A colour overlay so that blends get their picture.
const Json kRed = {{"color", "FF0000"}, {"alpha", 40}};

// Runs through the step names and checks both the class made and the number of overlay pictures
// added to the list. The blends and MaskedToneCurve add one picture, the other steps none.
TEST_F(RecipeInterpreterTest, EveryStepTypeMakesItsKind) {
    struct Row {
        const char* type;
        Json params;
        std::function<bool(const Filter&)> isKind;
        std::size_t pictures;
    };
    // The argument is a typed null pointer that only carries the class into the lambda; it is
    // never dereferenced. This lets each table row name its class in an expression.
    auto kind = [](auto* tag) {
        using T = std::remove_pointer_t<decltype(tag)>;
        return [](const Filter& f) { return as<T>(f) != nullptr; };
    };
    // The params are the least each type needs here. The blends get a colour so that no picture
    // file has to exist, while many plain steps are made even from empty params and then use their
    // defaults.
    const Row rows[] = {
        {"AutoLevel", {}, kind((GPUImageLevelsFilter*)nullptr), 0},
        {"ColorBalance", {}, kind((GPUImageToneCurveFilter*)nullptr), 0},
        {"ToneCurve", {}, kind((GPUImageToneCurveFilter*)nullptr), 0},
        {"Contrast", {}, kind((GPUImageContrastFilter*)nullptr), 0},
        {"Saturation", {}, kind((GPUImageSaturationFilter*)nullptr), 0},
        {"Brightness", {}, kind((GPUImageBrightnessFilter*)nullptr), 0},
        {"ScreenBlend", kRed, kind((GPUImageScreenBlendFilter*)nullptr), 1},
        {"MultiplyBlend", kRed, kind((GPUImageMultiplyBlendFilter*)nullptr), 1},
        {"SoftLightBlend", kRed, kind((GPUImageSoftLightBlendFilter*)nullptr), 1},
        {"OverlayBlend", kRed, kind((GPUImageOverlayBlendFilter*)nullptr), 1},
        {"LightenBlend", kRed, kind((GPUImageLightenBlendFilter*)nullptr), 1},
        {"ColorBurnBlend", kRed, kind((GPUImageColorBurnBlendFilter*)nullptr), 1},
        {"NormalBlend", kRed, kind((GPUImageOldNormalBlendFilter*)nullptr), 1},
        {"ColorDodgeBlend", kRed, kind((GPUImageColorDodgeBlendFilter*)nullptr), 1},
        {"ColorBlend", kRed, kind((GPUImageColorBlendFilter*)nullptr), 1},
        {"HardLightBlend", kRed, kind((GPUImageHardLightBlendFilter*)nullptr), 1},
        {"AlphaBlend", kRed, kind((GPUImageAlphaBlendFilter*)nullptr), 1},
        {"PSScreenBlend", kRed, kind((GPUImagePSScreenBlendFilter*)nullptr), 1},
        {"PSMultiplyBlend", kRed, kind((GPUImagePSMultiplyBlendFilter*)nullptr), 1},
        {"PSSoftLightBlend", kRed, kind((GPUImagePSSoftLightBlendFilter*)nullptr), 1},
        {"PSOverlayBlend", kRed, kind((GPUImagePSOverlayBlendFilter*)nullptr), 1},
        {"PSLightenBlend", kRed, kind((GPUImagePSLightenBlendFilter*)nullptr), 1},
        {"PSColorBurnBlend", kRed, kind((GPUImagePSColorBurnBlendFilter*)nullptr), 1},
        {"PSNormalBlend", kRed, kind((GPUImagePSOldNormalBlendFilter*)nullptr), 1},
        {"PSColorDodgeBlend", kRed, kind((GPUImagePSColorDodgeBlendFilter*)nullptr), 1},
        {"PSColorBlend", kRed, kind((GPUImagePSColorBlendFilter*)nullptr), 1},
        {"PSHardLightBlend", kRed, kind((GPUImagePSHardLightBlendFilter*)nullptr), 1},
        {"Zedevaz", {{"alpha", 0.1}}, kind((GPUImageZedevazFilter*)nullptr), 0},
        {"PopArt", {{"x", 1}}, kind((GPUImagePopArtFilter*)nullptr), 0},
        {"Level", {}, kind((GPUImageLevelFilter*)nullptr), 0},
        {"MaskedToneCurve", kRed, kind((GPUImageMaskedToneCurveFilter*)nullptr), 1},
        {"AutoColorBalance", {}, kind((GPUImageAutoColorBalanceFilter*)nullptr), 0},
        {"Gamma", {{"gamma", 3}}, kind((GPUImageGammaFilter*)nullptr), 0},
    };
    // A missing filter ends the test at once, whereas a wrong kind or picture count is reported
    // and the loop goes on to the next row.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.type);
        auto filter = step(row.type, row.params);
        ASSERT_TRUE(filter);
        EXPECT_TRUE(row.isKind(filter));
        EXPECT_EQ(pictures.size(), row.pictures);
    }
}

// Type names must match exactly: a lower-case first letter, a trailing space or all capitals is
// enough to get no filter.
TEST_F(RecipeInterpreterTest, UnknownTypesAndPicturelessBlendsGiveNothing) {
    for (const char* type : {"Sepia", "", "contrast", "ScreenBlend ", "Xross1", "ZEDEVAZ"}) {
        EXPECT_FALSE(step(type, {{"contrast", 10}})) << type;
    }
    // These steps need an overlay. With neither a colour nor image names they give null and must
    // not leave a picture behind in the list, which step() passes by reference.
    for (const char* type : {"ScreenBlend", "PSNormalBlend", "MaskedToneCurve", "AlphaBlend"}) {
        EXPECT_FALSE(step(type, {{"alpha", 50}})) << type;
        EXPECT_TRUE(pictures.empty());
    }
}

// Covers how a setting is turned into a number and then scaled. Contrast and saturation become
// value * 0.01 + 1, so 50 gives 1.5 and a missing value the neutral 1; brightness becomes value *
// 0.01, so its neutral is 0.
TEST_F(RecipeInterpreterTest, SettingsAreReadAsFloats) {
    struct Row {
        const char* type;
        Json params;
        float expected;
    };
    // Text is read up to where its number ends, so "20 percent" counts as 20 and "none" as 0.
    // Null, arrays and objects also count as 0, and true as 1. A huge number is capped at 1e6,
    // which gives a contrast of 10001, but text beyond the range of a number, like "-1e999",
    // counts as 0.
    const Row rows[] = {
        {"Contrast", {{"contrast", 50}}, 1.5f},
        {"Contrast", Json::object(), 1.0f},
        {"Contrast", {{"contrast", "20 percent"}}, 1.2f},
        {"Contrast", {{"contrast", "none"}}, 1.0f},
        {"Contrast", {{"contrast", nullptr}}, 1.0f},
        {"Contrast", {{"contrast", Json::array({5})}}, 1.0f},
        {"Contrast", {{"contrast", {{"v", 5}}}}, 1.0f},
        {"Contrast", {{"contrast", 1e300}}, 1e6f * 0.01f + 1.0f},
        {"Contrast", {{"contrast", "-1e999"}}, 1.0f},
        {"Saturation", {{"saturation", -100}}, 0.0f},
        {"Saturation", {{"saturation", 30}}, 1.3f},
        {"Saturation", Json::object(), 1.0f},
        {"Brightness", {{"brightness", 25}}, 0.25f},
        {"Brightness", {{"brightness", true}}, 0.01f},
        {"Brightness", Json::object(), 0.0f},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.type) + " " + row.params.dump());
        auto filter = step(row.type, row.params);
        ASSERT_TRUE(filter);
        // Stays at -1 if the filter is none of the three kinds; no row expects -1, so such a
        // filter fails the comparison below.
        float value = -1;
        if (auto c = as<GPUImageContrastFilter>(filter))
            value = c->contrast();
        else if (auto s = as<GPUImageSaturationFilter>(filter))
            value = s->saturation();
        else if (auto b = as<GPUImageBrightnessFilter>(filter))
            value = b->brightness();
        EXPECT_FLOAT_EQ(value, row.expected);
    }
    // Params that are not an object read as empty.
    auto contrast = as<GPUImageContrastFilter>(step("Contrast", Json::array({1, 2})));
    // Params given as an array still make the filter, with the same neutral contrast as an empty
    // object.
    ASSERT_TRUE(contrast);
    EXPECT_FLOAT_EQ(contrast->contrast(), 1.0f);
}

// The alpha setting is passed on as it is, without the factor of 0.01 used for contrast: 0.4 stays
// 0.4.
TEST_F(RecipeInterpreterTest, BlendOpacitiesComeFromAlpha) {
    auto mix =
        as<GPUImageAlphaBlendFilter>(step("AlphaBlend", {{"color", "00FF00"}, {"alpha", 0.4}}));
    ASSERT_TRUE(mix);
    EXPECT_FLOAT_EQ(mix->mix(), 0.4f);
    // A missing alpha reads as 0, not as fully opaque, so a recipe that leaves it out gets a mix
    // of 0.
    auto noAlpha = as<GPUImageAlphaBlendFilter>(step("AlphaBlend", {{"color", "00FF00"}}));
    ASSERT_TRUE(noAlpha);
    EXPECT_FLOAT_EQ(noAlpha->mix(), 0.0f);
    for (const char* type :
         {"PSScreenBlend", "PSMultiplyBlend", "PSSoftLightBlend", "PSOverlayBlend",
          "PSLightenBlend", "PSColorBurnBlend", "PSNormalBlend", "PSColorDodgeBlend",
          "PSColorBlend", "PSHardLightBlend"}) {
        // The ten kinds share a base class that holds the alpha, so one cast serves them all. The
        // value is given as text here to show that it is read like other settings.
        auto ps = as<GPUImagePSBlendFilter>(step(type, {{"color", "00FF00"}, {"alpha", "0.75"}}));
        ASSERT_TRUE(ps) << type;
        EXPECT_FLOAT_EQ(ps->alpha(), 0.75f) << type;
    }
}

// The three settings are taken together or not at all, and a number given as text, like "230", is
// accepted.
TEST_F(RecipeInterpreterTest, LevelTakesItsSettingsOnlyWithAllThree) {
    auto all = as<GPUImageLevelFilter>(step("Level", {{"min", 20}, {"mid", 1.5}, {"max", "230"}}));
    ASSERT_TRUE(all);
    EXPECT_FLOAT_EQ(all->min(), 20.0f);
    EXPECT_FLOAT_EQ(all->mid(), 1.5f);
    EXPECT_FLOAT_EQ(all->max(), 230.0f);
    for (const Json& params :
         {Json{{"min", 20}, {"max", 230}}, Json{{"mid", 1}, {"max", 230}}, Json::object()}) {
        // One missing key is enough to leave all three at 0, even where the others are given: with
        // min 20 and max 230 but no mid, neither 20 nor 230 is used.
        auto level = as<GPUImageLevelFilter>(step("Level", params));
        ASSERT_TRUE(level);
        EXPECT_EQ(level->min(), 0.0f);
        EXPECT_EQ(level->mid(), 0.0f);
        EXPECT_EQ(level->max(), 0.0f);
        // Without a range the kind passes the image through.
        looktest::expectColour(looktest::render(level, looktest::solid(4, 4, {40, 120, 200})), 1, 1,
                               {40, 120, 200}, 1, params.dump());
    }
}

// A curve point is made of two keys with the same index: "in" gives x and "ex" gives y, both
// divided by 255. Keys without a prefix belong to the composite curve, those starting with r, g or
// b to one channel.
TEST_F(RecipeInterpreterTest, CurvePointsNeedBothKeysOfAnIndex) {
    // The points a new tone curve filter starts with; a channel without a complete pair must keep
    // them.
    const auto identity = GPUImageToneCurveFilter().redControlPoints();
    auto curve = as<GPUImageToneCurveFilter>(step("ToneCurve", {{"in3", 128}, {"ex3", 160}}));
    ASSERT_TRUE(curve);
    // The point read from the params replaces the default points instead of being added to them,
    // hence a size of 1.
    ASSERT_EQ(curve->rgbCompositeControlPoints().size(), 1u);
    EXPECT_NEAR(curve->rgbCompositeControlPoints()[0].x, 128.0 / 255, 1e-6);
    EXPECT_NEAR(curve->rgbCompositeControlPoints()[0].y, 160.0 / 255, 1e-6);
    EXPECT_EQ(curve->redControlPoints(), identity);
    EXPECT_EQ(curve->greenControlPoints(), identity);
    EXPECT_EQ(curve->blueControlPoints(), identity);

    // Only indices 0 and 7 give composite points. Index 2 has no "ex", index 5 has a null one, and
    // index 10 is complete but beyond the last index read, which is 9, as the blue pair shows. The
    // text "200" counts as a number.
    const Json params = {{"in0", 0},       {"ex0", 10},    {"in2", 50},  {"in5", 100},
                         {"ex5", nullptr}, {"in7", "200"}, {"ex7", 220}, {"in10", 250},
                         {"ex10", 250},    {"rin1", 30},   {"rex1", 60}, {"bin9", 255},
                         {"bex9", 240},    {"gin4", 10}};
    auto many = as<GPUImageToneCurveFilter>(step("ToneCurve", params));
    ASSERT_TRUE(many);
    const FiltersManager::Points composite = {{0, 10 / 255.0f}, {200 / 255.0f, 220 / 255.0f}};
    ASSERT_EQ(many->rgbCompositeControlPoints().size(), composite.size());
    for (std::size_t i = 0; i < composite.size(); ++i) {
        EXPECT_NEAR(many->rgbCompositeControlPoints()[i].x, composite[i].x, 1e-6);
        EXPECT_NEAR(many->rgbCompositeControlPoints()[i].y, composite[i].y, 1e-6);
    }
    // Red has one pair at index 1. Green has only "gin4", which is half a pair, so it keeps the
    // identity.
    ASSERT_EQ(many->redControlPoints().size(), 1u);
    EXPECT_NEAR(many->redControlPoints()[0].y, 60 / 255.0, 1e-6);
    EXPECT_EQ(many->greenControlPoints(), identity);
    ASSERT_EQ(many->blueControlPoints().size(), 1u);

    // With no keys at all the composite curve keeps its default points too, instead of ending up
    // with an empty list.
    auto empty = as<GPUImageToneCurveFilter>(step("ToneCurve", Json::object()));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->rgbCompositeControlPoints(),
              GPUImageToneCurveFilter().rgbCompositeControlPoints());

    // The masked curve reads the same point keys as ToneCurve, and its alpha and overlay colour
    // besides. Without the colour there would be no picture and so no filter.
    auto masked = as<GPUImageMaskedToneCurveFilter>(
        step("MaskedToneCurve", {{"color", "000000"}, {"alpha", 0.3}, {"gin0", 0}, {"gex0", 64}}));
    ASSERT_TRUE(masked);
    EXPECT_FLOAT_EQ(masked->alpha(), 0.3f);
    ASSERT_EQ(masked->greenControlPoints().size(), 1u);
    EXPECT_NEAR(masked->greenControlPoints()[0].y, 64 / 255.0, 1e-6);
}

// Each channel's curve has fixed ends at 0 and 255 and three inner points at 47, 127 and 207,
// which the channel's values 0, 1 and 2 raise or lower by 0.47 times the setting.
TEST_F(RecipeInterpreterTest, ColourBalanceMovesThreePointsPerChannel) {
    Json zeros = Json::object();
    for (const char* key : {"r0", "r1", "r2", "g0", "g1", "g2", "b0", "b1", "b2"})
        zeros[key] = 0;
    auto flat = as<GPUImageToneCurveFilter>(step("ColorBalance", zeros));
    ASSERT_TRUE(flat);
    // Settings of zero still write all five points, and these lie on the diagonal, so the curve
    // changes nothing.
    const FiltersManager::Points diagonal = {{0, 0},
                                             {47 / 255.0f, 47 / 255.0f},
                                             {127 / 255.0f, 127 / 255.0f},
                                             {207 / 255.0f, 207 / 255.0f},
                                             {1, 1}};
    for (const auto* points :
         {&flat->redControlPoints(), &flat->greenControlPoints(), &flat->blueControlPoints()}) {
        ASSERT_EQ(points->size(), diagonal.size());
        for (std::size_t i = 0; i < diagonal.size(); ++i) {
            EXPECT_NEAR((*points)[i].x, diagonal[i].x, 1e-6);
            EXPECT_NEAR((*points)[i].y, diagonal[i].y, 1e-6);
        }
    }
    // The balance works through the channel curves alone; the composite curve keeps its defaults.
    EXPECT_EQ(flat->rgbCompositeControlPoints(),
              GPUImageToneCurveFilter().rgbCompositeControlPoints());

    Json lifted = zeros;
    lifted["r1"] = 20;
    auto red = as<GPUImageToneCurveFilter>(step("ColorBalance", lifted));
    ASSERT_TRUE(red);
    // A setting of 20 lifts the middle point by 20 * 0.47 = 9.4, from 127 to 136.4. The
    // neighbouring point at 47 and the other channels stay where they were.
    EXPECT_NEAR(red->redControlPoints()[2].y, (127 + 9.4) / 255.0, 1e-5);
    EXPECT_NEAR(red->redControlPoints()[1].y, 47 / 255.0, 1e-6);
    EXPECT_NEAR(red->greenControlPoints()[2].y, 127 / 255.0, 1e-6);

    // A channel lacking one of its values keeps the identity.
    Json partial = zeros;
    // With one of its three values gone, green is left out as a whole, although g0 and g1 are
    // present. Red is unaffected by this and moves its first inner point by -30 * 0.47 = -14.1.
    partial.erase("g2");
    partial["r0"] = -30;
    auto missing = as<GPUImageToneCurveFilter>(step("ColorBalance", partial));
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->greenControlPoints(), GPUImageToneCurveFilter().greenControlPoints());
    EXPECT_NEAR(missing->redControlPoints()[1].y, (47 - 14.1) / 255.0, 1e-5);
}

// The step takes its black point, white point and gamma from the user defaults, where the photo
// analysis stores them. The test needs the three keys to be unset at its start, because the first
// check is of the fallback.
TEST_F(RecipeInterpreterTest, AutoLevelUsesTheStoredAnalysisOrItsFallback) {
    const auto image = looktest::solid(4, 4, {100, 100, 100});
    // Makes a new step on each call, so it reads the defaults as they are at that moment, and
    // compares a rendered grey of 100 with the levels formula worked out here.
    auto expectLevels = [&](double black, double white, double gamma, const char* what) {
        auto levels = step("AutoLevel", {});
        ASSERT_TRUE(levels);
        const double v = 100 / 255.0;
        // For the fallback, (100 - 22) / (209 - 22) is about 0.417; raised to 1 / 2.37 and
        // multiplied by 255 it gives 176. With the stored 30, 220 and 1.2 the same grey becomes
        // 111.
        const double expected =
            std::pow(std::clamp((v - black) / (white - black), 0.0, 1.0), 1.0 / gamma) * 255;
        looktest::expectColour(
            looktest::render(levels, image), 0, 0,
            {int(std::lround(expected)), int(std::lround(expected)), int(std::lround(expected))}, 1,
            what);
    };
    expectLevels(22 / 255.0, 209 / 255.0, 2.37, "nothing analysed");
    auto& defaults = foundation::UserDefaults::standard();
    defaults.setInteger(30, "autolevel_min");
    defaults.setInteger(220, "autolevel_max");
    defaults.setFloat(1.2f, "autolevel_mid");
    expectLevels(30 / 255.0, 220 / 255.0, 1.2, "analysed");
    // Black is now equal to white, which would make the formula divide by zero. The stored values
    // are then dropped together, the valid gamma included, and the fallback is used.
    defaults.setInteger(220, "autolevel_min");
    expectLevels(22 / 255.0, 209 / 255.0, 2.37, "black not below white");
}

// Compares renders with a filter set up by hand, so a value that went to the wrong channel or
// tonal range would show as different pixels. One value is text, "0", and must count as 0.
TEST_F(RecipeInterpreterTest, AutoColorBalanceTakesItsNineValuesAndRatio) {
    const Json params = {{"r0", -36}, {"r1", 70}, {"r2", -10}, {"g0", 26}, {"g1", "0"},
                         {"g2", -2},  {"b0", 36}, {"b1", -60}, {"b2", 30}, {"ratio", 0.5}};
    auto made = step("AutoColorBalance", params);
    ASSERT_TRUE(made);
    auto expected = std::make_shared<GPUImageAutoColorBalanceFilter>();
    expected->setRedWithDark(-36, 70, -10);
    expected->setGreenWithDark(26, 0, -2);
    expected->setBlueWithDark(36, -60, 30);
    expected->setRatio(0.5f);
    // The three colour channels are offset by 20 from one another, so a mix-up between them is
    // visible. Values beyond 255 wrap around: at x = 63 the third channel is 252 + 40 = 292,
    // stored as 36. Alpha stays at 255.
    graphics::Image ramp(64, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 64; ++x)
            for (int c = 0; c < 4; ++c)
                ramp.pixel(x, y)[c] = std::uint8_t(c == 3 ? 255 : x * 4 + c * 20);
    EXPECT_EQ(looktest::render(made, ramp).pixels(), looktest::render(expected, ramp).pixels());
}

// The scan skips leading spaces, a "0x" and a "#", and stops at the first character that is not a
// hexadecimal digit, so "ABCDEFxyz" gives ABCDEF and "zz" gives 0, which is black. A number too
// large becomes the largest one, whose low 24 bits are all set: white.
TEST_F(RecipeInterpreterTest, ColourTextScansAsHexadecimal) {
    struct Row {
        const char* text;
        RGBA8 expected;
    } rows[] = {
        {"FF0000", {255, 0, 0}},
        {"  0x00ff80", {0, 255, 128}},
        {"#336699", {51, 102, 153}},
        {"123456789A", {255, 255, 255}},  // too large: the largest number
        {"zz", {0, 0, 0}},
        {"ABCDEFxyz", {171, 205, 239}},
    };
    for (const auto& row : rows) {
        const graphics::Color c = FiltersManager::hexToUIColor(row.text, 1.0f);
        EXPECT_NEAR(c.redComponent() * 255, row.expected.r, 0.01) << row.text;
        EXPECT_NEAR(c.greenComponent() * 255, row.expected.g, 0.01) << row.text;
        EXPECT_NEAR(c.blueComponent() * 255, row.expected.b, 0.01) << row.text;
        EXPECT_DOUBLE_EQ(c.alpha(), 1.0);
    }
    // The opacity comes from the second argument, not from the text.
    EXPECT_DOUBLE_EQ(FiltersManager::hexToUIColor("FF0000", 0.25f).alpha(), 0.25);
}

// --- Overlay pictures ---

TEST_F(RecipeInterpreterTest, AColourOverlayFillsTheRenderSize) {
    // An empty recipe is enough here, since the picture is asked for directly and not through a
    // step.
    auto filter = looktest::recipeFilter(Json::array(), "pkg");
    // The colour wins over the image name: tex.png was never added, yet a picture comes back, and
    // mirroring has no bearing on a plain colour.
    auto picture = manager().imagePictureWithParams(
        {{"color", "FF0000"}, {"imageName", "tex.png"}, {"reversalHorizontal", true}}, {640, 640},
        *filter, false);
    const auto image = looktest::pictureImage(picture);
    ASSERT_EQ(image.width(), 640);
    ASSERT_EQ(image.height(), 640);
    // Opposite corners are checked, so a fill that stopped short of the full 640 by 640 would be
    // noticed.
    looktest::expectColour(image, 0, 0, {255, 0, 0}, 0);
    looktest::expectColour(image, 639, 639, {255, 0, 0}, 0);
    // An empty or null colour falls through to the image names, which are missing here.
    for (const Json& color : {Json(""), Json(nullptr)}) {
        EXPECT_FALSE(
            manager().imagePictureWithParams({{"color", color}}, {640, 640}, *filter, false));
    }
}

// A colour's picture is written straight into its texture: the same bytes as the picture of
// the colour image drawn for it, at every size a render asks for, without drawing one.
TEST_F(RecipeInterpreterTest, AColourPictureHasTheBytesOfItsColourImage) {
    // The expected bytes are in the order red, green, blue, alpha: F4EEE0 is 244, 238, 224, with
    // 255 for opaque.
    struct Row {
        const char* color;
        std::uint8_t expected[4];
    } rows[] = {
        {"F4EEE0", {244, 238, 224, 255}}, {"0x6A8FB8", {106, 143, 184, 255}},
        {"E8C090", {232, 192, 144, 255}}, {"000000", {0, 0, 0, 255}},
        {"FFFFFF", {255, 255, 255, 255}},
    };
    auto& cache = OverlayTextureCache::shared();
    for (const auto& row : rows) {
        // The 3 by 2 case is not square, so swapped width and height would show in the size
        // checks.
        for (auto [width, height] : {std::pair{640, 640}, std::pair{90, 90}, std::pair{3, 2}}) {
            SCOPED_TRACE(std::string(row.color) + " at " + std::to_string(width) + "x" +
                         std::to_string(height));
            const auto color = FiltersManager::hexToUIColor(row.color, 1.0f);
            const auto texture = cache.colorTexture(color, width, height);
            ASSERT_TRUE(texture);
            ASSERT_EQ(texture->width(), width);
            ASSERT_EQ(texture->height(), height);
            // The last pixel is compared with fixed numbers first; otherwise an error shared by
            // both ways of making the texture would go unnoticed below.
            EXPECT_EQ(std::vector<std::uint8_t>(texture->pixel(width - 1, height - 1),
                                                texture->pixel(width - 1, height - 1) + 4),
                      std::vector<std::uint8_t>(row.expected, row.expected + 4));
            // The second way draws an image of the colour and prepares a texture from it. Every
            // byte of the two textures must agree, because either may stand for the same colour.
            const auto drawn = OverlayTextureCache::preparedTexture(
                FiltersManager::colorImageWithColor(color, {0, 0, double(width), double(height)}),
                width, height);
            ASSERT_TRUE(drawn);
            EXPECT_EQ(0, std::memcmp(texture->data(), drawn->data(), texture->byteCount()));
        }
    }
    // Kept once per colour and size, as the pictures are.
    cache.removeAllObjects();
    const auto color = FiltersManager::hexToUIColor("F4EEE0", 1.0f);
    // Asking twice must give the same texture object, not merely an equal one. A height of 9
    // instead of 8 makes a second entry, so the four requests here leave a count of 2 in the
    // emptied cache.
    EXPECT_EQ(cache.colorTexture(color, 8, 8), cache.colorTexture(color, 8, 8));
    EXPECT_NE(cache.colorTexture(color, 8, 8), cache.colorTexture(color, 8, 9));
    EXPECT_EQ(cache.count(), 2u);
    // A size with no pixels gives no texture.
    EXPECT_FALSE(cache.colorTexture(color, 0, 8));
}

// Each picture has a colour of its own, so the rendered colour tells which file was chosen. The
// third call adds a second tex.png, used for photos with a face.
TEST_F(RecipeInterpreterTest, PackageTexturesBySizeFaceAndMirror) {
    addPackageImage("tex.png", looktest::solid(64, 64, {0, 200, 0}));
    addPackageImage("tex_thumb.png", looktest::solid(16, 16, {0, 0, 200}));
    addPackageImage("tex.png", looktest::solid(64, 64, {200, 200, 0}), true);
    addPackageImage("half.png", looktest::halves(64, 64, {255, 0, 0}, {0, 0, 255}));
    auto filter = looktest::recipeFilter(Json::array(), "pkg");
    const Json names = {{"imageName", "tex.png"}, {"thumbnailImageName", "tex_thumb.png"}};
    // The thumbnail is used as soon as either side is 100 or less: 101 by 101 still takes the full
    // picture, while 100 by 640 and 640 by 100 take the thumbnail.
    struct Row {
        graphics::Size size;
        bool face;
        RGBA8 expected;
    } rows[] = {
        {{640, 640}, false, {0, 200, 0}}, {{101, 101}, false, {0, 200, 0}},
        {{100, 640}, false, {0, 0, 200}}, {{640, 100}, false, {0, 0, 200}},
        {{90, 90}, false, {0, 0, 200}},   {{640, 640}, true, {200, 200, 0}},
    };
    for (const auto& row : rows) {
        auto image = looktest::pictureImage(
            manager().imagePictureWithParams(names, row.size, *filter, row.face));
        SCOPED_TRACE(std::to_string(row.size.width) + "x" + std::to_string(row.size.height));
        // The picture is stretched to the size asked for, whatever its own: the 16 by 16 thumbnail
        // fills 100 by 640.
        ASSERT_EQ(image.width(), int(row.size.width));
        ASSERT_EQ(image.height(), int(row.size.height));
        looktest::expectColour(image, 5, 5, row.expected, 0);
    }
    // Both names point to the same file, because a render of 64 by 64 goes by the thumbnail name.
    const Json mirrored = {{"imageName", "half.png"},
                           {"thumbnailImageName", "half.png"},
                           {"reversalHorizontal", true}};
    auto image = looktest::pictureImage(
        manager().imagePictureWithParams(mirrored, {64, 64}, *filter, false));
    // The file is red on the left and blue on the right; mirrored, x = 2 is blue and x = 61 is
    // red.
    looktest::expectColour(image, 2, 30, {0, 0, 255}, 0);
    looktest::expectColour(image, 61, 30, {255, 0, 0}, 0);
}

// The package is searched first, then the application's own images. The first request is for a
// face, so the fallback holds for that variant as well.
TEST_F(RecipeInterpreterTest, AnApplicationImageStandsInForAMissingPackageFile) {
    addAppImage("res.png", looktest::solid(32, 32, {255, 0, 255}));
    auto filter = looktest::recipeFilter(Json::array(), "pkg");
    const Json names = {{"imageName", "res.png"}, {"thumbnailImageName", "res.png"}};
    auto image =
        looktest::pictureImage(manager().imagePictureWithParams(names, {64, 64}, *filter, true));
    looktest::expectColour(image, 10, 10, {255, 0, 255}, 0);
    // Also for a filter without a package.
    auto plain = looktest::recipeFilter(Json::array());
    EXPECT_TRUE(manager().imagePictureWithParams(names, {64, 64}, *plain, false));
}

// Both names must be present as text, even though a size of 640 would use only imageName; a
// missing, null or numeric thumbnail name is enough to get no picture. Names that contain a path
// are refused.
TEST_F(RecipeInterpreterTest, NamesThatAreNotPlainFileNamesGiveNoPicture) {
    // This image exists, so the rows that name res.png fail because of how the names are given and
    // not because the file is absent.
    addAppImage("res.png", looktest::solid(8, 8, {255, 0, 255}));
    auto filter = looktest::recipeFilter(Json::array(), "pkg");
    for (const Json& params :
         {Json{{"imageName", "res.png"}},
          Json{{"imageName", "res.png"}, {"thumbnailImageName", nullptr}},
          Json{{"imageName", "../app-images/res.png"}, {"thumbnailImageName", "res.png"}},
          Json{{"imageName", "/etc/passwd"}, {"thumbnailImageName", "x"}},
          Json{{"imageName", 5}, {"thumbnailImageName", 6}},
          Json{{"imageName", "absent.png"}, {"thumbnailImageName", "absent.png"}}}) {
        EXPECT_FALSE(manager().imagePictureWithParams(params, {640, 640}, *filter, false))
            << params.dump();
    }
    // A package folder name from the list that would leave the filters folder is not used.
    auto hostile = looktest::lookFilter({{"identifier", 5}, {"directoryName", ".."}});
    // Only the package is left out in this case; the search goes on to the application's images
    // and finds res.png there.
    EXPECT_TRUE(manager().imagePictureWithParams(
        {{"imageName", "res.png"}, {"thumbnailImageName", "res.png"}}, {640, 640}, *hostile,
        false));
}

// Follows the cache by its entry count and by the identity of the framebuffers. It relies on the
// cache being empty at the start, since the first count expected is 1.
TEST_F(RecipeInterpreterTest, OverlayTexturesAreDecodedOncePerSizeUntilAPackageChanges) {
    addPackageImage("tex.png", looktest::solid(64, 64, {0, 200, 0}));
    auto filter = looktest::recipeFilter(Json::array(), "pkg");
    const Json names = {{"imageName", "tex.png"}, {"thumbnailImageName", "tex.png"}};
    auto& cache = OverlayTextureCache::shared();
    auto first = manager().imagePictureWithParams(names, {640, 640}, *filter, false);
    auto second = manager().imagePictureWithParams(names, {640, 640}, *filter, false);
    EXPECT_EQ(cache.count(), 1u);
    // Two separate pictures share one framebuffer, so the second request decoded nothing.
    EXPECT_EQ(first->framebufferForOutput(), second->framebufferForOutput());
    // The size is part of what an entry is kept under, so the same file at 320 by 320 is prepared
    // again and held beside the first.
    manager().imagePictureWithParams(names, {320, 320}, *filter, false);
    EXPECT_EQ(cache.count(), 2u);
    // Replaced on the device: the cache still holds the first; deleting the package drops it.
    addPackageImage("tex.png", looktest::solid(64, 64, {0, 0, 250}));
    looktest::expectColour(
        looktest::pictureImage(manager().imagePictureWithParams(names, {640, 640}, *filter, false)),
        3, 3, {0, 200, 0}, 0);
    // The folder is created so that the deletion has something to remove. Deleting it empties the
    // cache of both sizes, and the next request reads the replaced tex.png, which is blue.
    ASSERT_TRUE(filter->directoryPath());
    std::filesystem::create_directories(*filter->directoryPath());
    filter->deleteFileDirectory();
    EXPECT_EQ(cache.count(), 0u);
    looktest::expectColour(
        looktest::pictureImage(manager().imagePictureWithParams(names, {640, 640}, *filter, false)),
        3, 3, {0, 0, 250}, 0);
}

// Checks the blend by its result: the step must have connected the overlay itself, since the test
// supplies only the base image.
TEST_F(RecipeInterpreterTest, ABlendStepGetsItsPictureAtTheSecondInput) {
    addPackageImage("tex.png", looktest::solid(8, 8, {255, 255, 255}));
    // At 8 by 8 the thumbnail name is the one used, but both have to be given for a picture to be
    // made.
    auto screen =
        step("ScreenBlend", {{"imageName", "tex.png"}, {"thumbnailImageName", "tex.png"}}, {8, 8});
    ASSERT_TRUE(screen);
    // Screen computes 1 - (1 - a) * (1 - b), so a white overlay gives white for any base colour,
    // including the dark one rendered here.
    ASSERT_EQ(pictures.size(), 1u);
    // Screen with white is white.
    looktest::expectColour(looktest::render(screen, looktest::solid(8, 8, {10, 20, 30})), 3, 3,
                           {255, 255, 255}, 1);
}

}  // namespace
