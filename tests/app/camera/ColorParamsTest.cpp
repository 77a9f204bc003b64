/*
 * Checks that easing a slider position and finding the position for a stored value undo each
 * other, and that HSV and RGB settings leave their defaults on a change and return on a reset.
 */
#include "app/camera/ColorParams.h"

#include <gtest/gtest.h>

namespace {

TEST(ColorParams, SliderValuesAreEasedAndPanelsReloadThePositionsThatGiveThem) {
    struct Case {
        float position, stored;
    };
    // The pairs follow position * |position| / 100, so 50 gives 2500 / 100 = 25 and the sign is
    // kept.
    const Case sliders[] = {{50, 25}, {-50, -25}, {100, 100}, {0, 0}, {-100, -100}, {10, 1}};
    for (const auto& c : sliders) {
        EXPECT_FLOAT_EQ(ColorParams::easedSliderValue(c.position), c.stored) << c.position;
        EXPECT_NEAR(ColorParams::sliderPositionForValue(c.stored), c.position, 1e-4) << c.stored;
    }
    // Here the distance from 1 is squared and keeps its sign, so 0.5 gives 1 - 0.25 = 0.75.
    const Case gains[] = {{1.5f, 1.25f}, {0.5f, 0.75f}, {1, 1}, {2, 2}, {0, 0}};
    for (const auto& c : gains) {
        EXPECT_FLOAT_EQ(ColorParams::easedGain(c.position), c.stored) << c.position;
        EXPECT_NEAR(ColorParams::gainPositionForValue(c.stored), c.position, 1e-5) << c.stored;
    }
    // Reloading and touching again keeps the value: eased(position(v)) == v.
    for (float v : {-64.0f, -3.0f, 0.5f, 42.0f})
        EXPECT_NEAR(ColorParams::easedSliderValue(ColorParams::sliderPositionForValue(v)), v, 1e-3);
}

TEST(ColorParams, DefaultsAndResets) {
    ColorParams params;
    EXPECT_TRUE(params.isHSVDefault());
    EXPECT_TRUE(params.isRGBDefault());
    params.setBihada(3);
    params.setGreen(1.2f);
    EXPECT_FALSE(params.isHSVDefault());
    EXPECT_FALSE(params.isRGBDefault());
    params.setDefaultHSV();
    params.setDefaultRGB();
    EXPECT_TRUE(params.isHSVDefault());
    EXPECT_TRUE(params.isRGBDefault());
}

}  // namespace
