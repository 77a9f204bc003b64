// The editor's adjustment groups: blurs, colour sliders, RGB gains, the frame and the
// skin-smoothing helpers.

#include "LookTestSupport.h"
#include "app/filters/CustomGPUImageFilterGroup.h"
#include "app/filters/GPUImageBihadaBlendFilter.h"
#include "app/filters/GPUImageBihadaFilterHelper.h"
#include "app/filters/GPUImageBilateral2Filter.h"
#include "app/filters/GPUImageTiltShiftRotationFilter.h"
#include "platform/gpu/GPUImageBrightnessFilter.h"
#include "platform/gpu/GPUImageContrastFilter.h"
#include "platform/gpu/GPUImageGaussianSelectiveBlurFilter.h"
#include "platform/gpu/GPUImageRGBFilter.h"
#include "platform/gpu/GPUImageSaturationFilter.h"

namespace {

class AdjustmentGroupsTest : public looktest::LookFixture {};

// Gives null when the stage has another type, so a truth check on the result also checks which
// filter stands at that index.
template <class T>
std::shared_ptr<T> stage(const std::shared_ptr<GPUImageFilterGroup>& group, std::size_t index) {
    return std::dynamic_pointer_cast<T>(group->filterAtIndex(index));
}

TEST_F(AdjustmentGroupsTest, SliderGroupsTakeOnlyTheSlidersThatAreNotZero) {
    // With every slider at zero there is no group at all, so callers must expect null.
    EXPECT_FALSE(manager().sliderColorFilterGroupWithBrightness(0, 0, 0, 0));

    auto contrast = manager().sliderColorFilterGroupWithBrightness(0, 0, -50, 0);
    ASSERT_TRUE(contrast);
    ASSERT_EQ(contrast->filterCount(), 1u);
    // The contrast scale differs on each side of zero: −50 gives 1 − 50 / 200 = 0.75 and −100
    // gives 0.5, while +100 gives 4.
    EXPECT_FLOAT_EQ(stage<GPUImageContrastFilter>(contrast, 0)->contrast(), 0.75f);

    auto two = manager().sliderColorFilterGroupWithBrightness(100, 0, 100, 0);
    ASSERT_EQ(two->filterCount(), 2u);
    // Brightness is the slider divided by 200: 100 gives 0.5, and −20 further down gives −0.1.
    EXPECT_FLOAT_EQ(stage<GPUImageBrightnessFilter>(two, 0)->brightness(), 0.5f);
    EXPECT_FLOAT_EQ(stage<GPUImageContrastFilter>(two, 1)->contrast(), 4.0f);

    auto skin = manager().sliderColorFilterGroupWithBrightness(0, 0, 0, 10);
    // Skin smoothing adds two equal bilateral stages for its one slider.
    ASSERT_EQ(skin->filterCount(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        auto bilateral = stage<GPUImageBilateral2Filter>(skin, i);
        ASSERT_TRUE(bilateral);
        EXPECT_FLOAT_EQ(bilateral->blurSize(), 2.0f);
        EXPECT_FLOAT_EQ(bilateral->distanceNormalizationFactor(), 8.0f);
    }

    // Contrast before saturation, whatever the argument order.
    auto all = manager().sliderColorFilterGroupWithBrightness(-20, 40, -100, 5);
    // Three colour stages and two for the skin. Saturation is 1 + 40 / 100 = 1.4.
    ASSERT_EQ(all->filterCount(), 5u);
    EXPECT_FLOAT_EQ(stage<GPUImageBrightnessFilter>(all, 0)->brightness(), -0.1f);
    EXPECT_FLOAT_EQ(stage<GPUImageContrastFilter>(all, 1)->contrast(), 0.5f);
    EXPECT_FLOAT_EQ(stage<GPUImageSaturationFilter>(all, 2)->saturation(), 1.4f);
    EXPECT_TRUE(stage<GPUImageBilateral2Filter>(all, 3));
    EXPECT_TRUE(stage<GPUImageBilateral2Filter>(all, 4));
    // The photo enters the group at its first stage, so brightness must be registered as the
    // initial filter.
    EXPECT_EQ(all->initialFilters()[0],
              std::shared_ptr<GPUImageInput>(stage<GPUImageBrightnessFilter>(all, 0)));
}

TEST_F(AdjustmentGroupsTest, TheRGBGroupIsAlwaysBuilt) {
    // Gains of 1 change nothing, yet a group comes back, unlike the slider group with all its
    // values at zero.
    auto unchanged = manager().sliderColorFilterGroupWithBrightnessWithRed(1, 1, 1);
    ASSERT_TRUE(unchanged);
    auto gains = manager().sliderColorFilterGroupWithBrightnessWithRed(0.5f, 1.0f, 1.5f);
    auto rgb = stage<GPUImageRGBFilter>(gains, 0);
    ASSERT_TRUE(rgb);
    EXPECT_FLOAT_EQ(rgb->red(), 0.5f);
    EXPECT_FLOAT_EQ(rgb->blue(), 1.5f);
    // Each channel is multiplied by its own gain: 200 × 0.5 = 100, 100 × 1 = 100 and 100 × 1.5 =
    // 150, with a tolerance of 1 for rounding.
    looktest::expectColour(looktest::render(gains, looktest::solid(4, 4, {200, 100, 100})), 1, 1,
                           {100, 100, 150}, 1);
}

TEST_F(AdjustmentGroupsTest, BlursByType) {
    // Only type 1, the circle, and type 2, the line, build a group; the values on either side of
    // them give null.
    EXPECT_FALSE(manager().blurFilterGroupWithBlurType(0, 0.3f, {0.5, 0.5}, 2, 0, 0.1f));
    EXPECT_FALSE(manager().blurFilterGroupWithBlurType(3, 0.3f, {0.5, 0.5}, 2, 0, 0.1f));

    auto circle = manager().blurFilterGroupWithBlurType(1, 0.3f, {0.25, 0.75}, 2.5f, 45, 0.1f);
    auto selective = stage<GPUImageGaussianSelectiveBlurFilter>(circle, 0);
    ASSERT_TRUE(selective);
    EXPECT_FLOAT_EQ(selective->excludeCircleRadius(), 0.3f);
    EXPECT_EQ(selective->excludeCirclePoint(), (graphics::Point{0.25, 0.75}));
    EXPECT_FLOAT_EQ(selective->blurSize(), 2.5f);
    EXPECT_FLOAT_EQ(selective->aspectRatio(), 1.0f);
    // The circle does not take the last argument as it stands: 0.1 goes in and 0.09375 is held.
    // The line below keeps its 0.12 unchanged.
    EXPECT_FLOAT_EQ(selective->excludeBlurSize(), 0.09375f);

    // The angle loses its fraction towards zero and changes sign: 30.7 becomes 30, then −30. The
    // huge value ends at −1e6, so it is limited as well; converting 1e30 straight to an integer
    // would be undefined in C++.
    for (const auto& [angle, expected] :
         {std::pair{30.7f, -30.0f}, std::pair{-30.7f, 30.0f}, std::pair{1e30f, -1e6f}}) {
        auto linear =
            manager().blurFilterGroupWithBlurType(2, 0.3f, {0.4, 0.6}, 1.5f, angle, 0.12f);
        auto tilt = stage<GPUImageTiltShiftRotationFilter>(linear, 0);
        ASSERT_TRUE(tilt);
        EXPECT_FLOAT_EQ(tilt->blurAngle(), expected);
        EXPECT_EQ(tilt->excludeCenterPoint(), (graphics::Point{0.4, 0.6}));
        EXPECT_FLOAT_EQ(tilt->excludeBlurSize(), 0.12f);
        EXPECT_FLOAT_EQ(tilt->blurSize(), 1.5f);
    }
}

TEST_F(AdjustmentGroupsTest, TheFrameIsDrawnOverThePhoto) {
    // A name with no picture behind it and no name at all both give null.
    EXPECT_FALSE(manager().frameMixFilterWithName("frame09.png"));
    EXPECT_FALSE(manager().frameMixFilterWithName(std::nullopt));
    // A frame: opaque border, clear middle.
    graphics::Image frame = looktest::solid(16, 16, {255, 255, 255});
    // Only the alpha is cleared and the colour stays white, so a blend that ignored alpha would
    // show white in the middle too.
    for (int y = 4; y < 12; ++y)
        for (int x = 4; x < 12; ++x)
            frame.pixel(x, y)[3] = 0;
    // The picture must be registered before the group is asked for by name.
    addAppImage("frame01.png", frame);
    auto group = manager().frameMixFilterWithName("frame01.png");
    ASSERT_TRUE(group);
    EXPECT_EQ(group->imagePictures().size(), 1u);
    const auto out = looktest::render(group, looktest::solid(16, 16, {20, 40, 60}));
    // Point (1, 1) lies in the opaque border and must show the frame; (8, 8) lies in the clear
    // middle and must show the photo.
    looktest::expectColour(out, 1, 1, {255, 255, 255}, 1);
    looktest::expectColour(out, 8, 8, {20, 40, 60}, 1);
}

TEST_F(AdjustmentGroupsTest, SkinSmoothingHelpers) {
    auto blended = GPUImageBihadaFilterHelper::bihadaFilterWithLevel(5);
    // The bilateral stages are at indexes 1 and 2, and the blend is the terminal filter, whose
    // output is the group's result.
    ASSERT_EQ(blended->filterCount(), 4u);
    EXPECT_TRUE(std::dynamic_pointer_cast<GPUImageBihadaBlendFilter>(blended->terminalFilter()));
    EXPECT_FLOAT_EQ(stage<GPUImageBilateral2Filter>(blended, 1)->blurSize(), 2.0f);
    EXPECT_FLOAT_EQ(stage<GPUImageBilateral2Filter>(blended, 2)->distanceNormalizationFactor(),
                    8.0f);
    // The output is not compared: this only shows that the whole chain can be rendered.
    looktest::render(blended, looktest::solid(8, 8, {200, 150, 120}));

    auto single = GPUImageBihadaFilterHelper::bihadaFilterWithoutBlendWithLevel(3);
    ASSERT_EQ(single->filterCount(), 1u);
    // For both levels tested the blur size is 0.4 × level: 3 gives 1.2 here, and 5 gives 2.0
    // above.
    EXPECT_FLOAT_EQ(stage<GPUImageBilateral2Filter>(single, 0)->blurSize(), 1.2f);
}

}  // namespace
