// Chain assembly: a filter index path as one group of linked steps, its static filter or
// static blur, and what an index path outside the list gives.

#include "LookTestSupport.h"
#include "app/filters/CustomGPUImageFilterGroup.h"
#include "app/filters/LirvaneFilterRecipe.h"
#include "platform/gpu/GPUImageAlphaBlendFilter.h"
#include "platform/gpu/GPUImageBoxBlurFilter.h"
#include "platform/gpu/GPUImageContrastFilter.h"
#include "platform/gpu/GPUImageSaturationFilter.h"
#include "platform/gpu/GPUImageScreenBlendFilter.h"
#include "platform/gpu/GPUImageTiltShiftFilter.h"

namespace {

// SetUp gives the manager four filters, and the tests name them by their place in that list, so
// section 0 is plain_, 1 is recipes_, 2 is statics_ and 3 is unknownStatic_. The section is
// therefore one less than the identifier. The row picks an entry of the filter's recipes, or the
// type where the filter has a known static filter. Reordering the call to useFilters would break
// the paths used below.
class FilterChainAssemblyTest : public looktest::LookFixture {
  protected:
    void SetUp() override {
        looktest::LookFixture::SetUp();
        plain_ = looktest::lookFilter({{"identifier", 1}});
        // Of these four steps the tests expect only Contrast and Saturation to become filters. The
        // two that yield nothing stand between them, so the chain has a gap to close.
        const Json mixed = Json::array({
            Json{{"type", "Contrast"}, {"params", {{"contrast", 50}}}},
            Json{{"type", "Sepia"}, {"params", Json::object()}},
            Json{{"type", "ScreenBlend"}, {"params", Json::object()}},
            Json{{"type", "Saturation"}, {"params", {{"saturation", 20}}}},
        });
        // Each row covers a different mix: row 0 has usable steps and no blur, row 1 an unusable
        // step with a known blur, row 2 a recipe of the wrong type with a known blur, and row 3 an
        // empty recipe with an unknown blur name.
        Json entry = {
            {"identifier", 2},
            {"recipes",
             Json::array({Json{{"recipe", mixed}},
                          Json{{"recipe", Json::array({Json{{"type", "Sepia"}}})},
                               {"staticBlur", "TiltShift1"}},
                          Json{{"recipe", "not a list"}, {"staticBlur", "BlurBox1"}},
                          Json{{"recipe", Json::array()}, {"staticBlur", "TiltShift3"}}})}};
        recipes_ = looktest::lookFilter(entry);
        // The static filter has a single variant with a blur and no steps, so a group built for
        // this section cannot have come from the recipe.
        statics_ = looktest::lookFilter(
            {{"identifier", 3},
             {"staticFilter", "ZEDEVAZ"},
             {"recipes",
              Json::array({Json{{"recipe", Json::array()}, {"staticBlur", "TiltShift2"}}})}});
        // The name differs from the one above only in case, which is enough for it not to match.
        unknownStatic_ = looktest::lookFilter(
            {{"identifier", 4},
             {"staticFilter", "zedevaz"},
             {"recipes", Json::array({Json{{"recipe", Json::array({Json{{"type", "Gamma"}}})}}})}});
        useFilters({plain_, recipes_, statics_, unknownStatic_});
    }
    std::shared_ptr<LirvaneFilter> plain_, recipes_, statics_, unknownStatic_;
    FiltersManager::SourceImage image_ =
        std::make_shared<const graphics::Image>(looktest::solid(640, 640, {90, 120, 150}));
};

TEST_F(FilterChainAssemblyTest, StepsThatYieldNothingAreLeftOutAndTheRestLinkInOrder) {
    auto group = manager().filterGroupWithIndex({1, 0}, {640, 640});
    ASSERT_TRUE(group);
    ASSERT_EQ(group->filterCount(), 2u);
    auto contrast = std::dynamic_pointer_cast<GPUImageContrastFilter>(group->filterAtIndex(0));
    auto saturation = std::dynamic_pointer_cast<GPUImageSaturationFilter>(group->filterAtIndex(1));
    ASSERT_TRUE(contrast);
    ASSERT_TRUE(saturation);
    // The recipe's 50 reaches the filter as 1.5, which fits 1 + 50 / 100.
    EXPECT_FLOAT_EQ(contrast->contrast(), 1.5f);
    ASSERT_EQ(group->initialFilters().size(), 1u);
    // These checks compare object identity: the group must take its input at the very filter it
    // lists first and give its output from the one it lists last.
    EXPECT_EQ(group->initialFilters()[0], std::shared_ptr<GPUImageInput>(contrast));
    EXPECT_EQ(group->terminalFilter(), std::shared_ptr<GPUImageOutput>(saturation));
    // Contrast feeds Saturation directly and nothing else, so the dropped steps leave neither a
    // break nor a stray target.
    const auto targets = contrast->targets();
    ASSERT_EQ(targets.size(), 1u);
    EXPECT_EQ(targets[0], std::shared_ptr<GPUImageInput>(saturation));
    EXPECT_TRUE(group->imagePictures().empty());
}

TEST_F(FilterChainAssemblyTest, PrefixesAndGroupsThatAreNothing) {
    // The extra argument is the index of the last step to include, so 0 takes one step and -1
    // takes none. It counts recipe steps and not surviving filters: index 2 below covers Contrast,
    // Sepia and ScreenBlend and still gives one filter.
    auto first = manager().filterGroupWithIndex({1, 0}, 0, {640, 640});
    ASSERT_TRUE(first);
    EXPECT_EQ(first->filterCount(), 1u);
    EXPECT_TRUE(std::dynamic_pointer_cast<GPUImageContrastFilter>(first->filterAtIndex(0)));
    EXPECT_FALSE(manager().filterGroupWithIndex({1, 0}, -1, {640, 640}));
    // Steps 0 to 2: contrast only survives.
    EXPECT_EQ(manager().filterGroupWithIndex({1, 0}, 2, {640, 640})->filterCount(), 1u);
    // An index past the last step takes them all.
    EXPECT_EQ(manager().filterGroupWithIndex({1, 0}, 99, {640, 640})->filterCount(), 2u);
    // The prefix form never builds a static filter.
    EXPECT_FALSE(manager().filterGroupWithIndex({2, 0}, 5, {640, 640}));

    EXPECT_FALSE(manager().filterGroupWithIndex({0, 0}, {640, 640}));  // the plain filter
    EXPECT_FALSE(manager().filterGroupWithIndex({1, 1}, {640, 640}));  // one unknown step
    EXPECT_FALSE(manager().filterGroupWithIndex({1, 2}, {640, 640}));  // not a list
    EXPECT_FALSE(manager().filterGroupWithIndex({1, 3}, {640, 640}));  // no steps
    // A static name that is not one of the static filters: the recipe applies.
    EXPECT_TRUE(manager().filterGroupWithIndex({3, 0}, {640, 640}));
}

TEST_F(FilterChainAssemblyTest, IndexPathsOutsideTheListGiveNothing) {
    // The list has sections 0 to 3 and section 1 has rows 0 to 3, so {4, 0} and {1, 4} lie just
    // past the end. The negative paths check the lower bound of each part.
    for (const ui::IndexPath path : {ui::IndexPath{4, 0}, ui::IndexPath{-1, 0}, ui::IndexPath{1, 4},
                                     ui::IndexPath{1, -1}, ui::IndexPath{100, 100}}) {
        SCOPED_TRACE(path.toString());
        EXPECT_FALSE(manager().filterGroupWithIndex(path, {640, 640}, image_, 0));
        EXPECT_FALSE(manager().filterGroupWithIndex(path, 3, {640, 640}));
        EXPECT_FALSE(manager().staticBlurFilterWithIndex(path, {640, 640}, image_, 0));
    }
}

TEST_F(FilterChainAssemblyTest, AStaticFilterWinsOverItsVariantsAndTakesTheRowAsItsType) {
    // This filter has one variant, yet rows 1, 2 and 7 must also give a group: the row is not
    // checked against the variants here. Rows 2 and 7 share the one-filter result.
    for (long row : {0L, 1L, 2L, 7L}) {
        auto group = manager().filterGroupWithIndex({2, row}, {640, 640}, image_, 0);
        ASSERT_TRUE(group) << row;
        // Fukei is five filters, HighMiddle four, LowMiddle one (the whole look in one pass).
        const std::size_t expected = row == 0 ? 5 : row == 1 ? 4 : 1;
        EXPECT_EQ(group->filterCount(), expected) << row;
    }
}

TEST_F(FilterChainAssemblyTest, StaticBlursByName) {
    // BlurBox1 sizes its box blur from the width and mixes it with the input half and half.
    auto box = manager().staticBlurFilterWithName("BlurBox1", {640, 640}, image_, 0);
    ASSERT_TRUE(box);
    // The order inside the group is fixed: the blur is at 0 and the blend that consumes it at 1.
    auto blur = std::dynamic_pointer_cast<GPUImageBoxBlurFilter>(box->filterAtIndex(0));
    auto mix = std::dynamic_pointer_cast<GPUImageAlphaBlendFilter>(box->filterAtIndex(1));
    ASSERT_TRUE(blur);
    ASSERT_TRUE(mix);
    EXPECT_FLOAT_EQ(blur->blurSize(), 1.0f);
    EXPECT_FLOAT_EQ(mix->mix(), 0.5f);
    // The source enters at two places, since the blend needs the untouched picture as well as the
    // blurred one. The blend has to come first among the entry filters.
    ASSERT_EQ(box->initialFilters().size(), 2u);
    EXPECT_EQ(box->initialFilters()[0], std::shared_ptr<GPUImageInput>(mix));
    ASSERT_TRUE(std::dynamic_pointer_cast<CustomGPUImageFilterGroup>(box));
    // mix(x, box blur(x)): on flat colour, the colour.
    looktest::expectColour(looktest::render(box, looktest::solid(32, 32, {90, 120, 150})), 16, 16,
                           {90, 120, 150}, 1);
    // The blur size follows the width: 640 gives 1.0 and 960 gives 960 / 640 = 1.5. The height of
    // 20 would give a far smaller value if it were used by mistake.
    auto wide = std::make_shared<const graphics::Image>(looktest::solid(960, 20, {1, 2, 3}));
    EXPECT_FLOAT_EQ(
        std::dynamic_pointer_cast<GPUImageBoxBlurFilter>(
            manager().staticBlurFilterWithName("BlurBox1", {960, 20}, wide, 0)->filterAtIndex(0))
            ->blurSize(),
        1.5f);

    // The focus levels are fractions of the picture's height. For TiltShift1 on 640 pixels,
    // 0.40625 is 260 and 0.78125 is 500, so the sharp band lies between those rows.
    struct Row {
        const char* name;
        float fallOff, top, bottom;
    } rows[] = {{"TiltShift1", 0.4f, 0.40625f, 0.78125f},
                {"TiltShift2", 0.4f, 0.21875f, 0.59375f},
                {"OldTiltShift1", 0.2f, 0.28125f, 0.84375f}};
    for (const auto& row : rows) {
        auto group = manager().staticBlurFilterWithName(row.name, {640, 640}, image_, 0);
        ASSERT_TRUE(group) << row.name;
        auto tilt = std::dynamic_pointer_cast<GPUImageTiltShiftFilter>(group->filterAtIndex(0));
        ASSERT_TRUE(tilt) << row.name;
        EXPECT_FLOAT_EQ(tilt->focusFallOffRate(), row.fallOff) << row.name;
        EXPECT_FLOAT_EQ(tilt->topFocusLevel(), row.top) << row.name;
        EXPECT_FLOAT_EQ(tilt->bottomFocusLevel(), row.bottom) << row.name;
        EXPECT_FLOAT_EQ(tilt->blurSize(), 2.0f) << row.name;
    }
    // An unknown name, a known name in the wrong case, an empty name and no name at all have the
    // same outcome: no group.
    for (const std::optional<std::string>& name :
         {std::optional<std::string>("TiltShift3"), std::optional<std::string>("blurbox1"),
          std::optional<std::string>(""), std::optional<std::string>()}) {
        EXPECT_FALSE(manager().staticBlurFilterWithName(name, {640, 640}, image_, 0));
    }
}

TEST_F(FilterChainAssemblyTest, TheVariantsStaticBlur) {
    // The blur is looked up apart from the recipe. Rows 1 and 2 give no filter group, yet their
    // blurs are built. Row 0 names no blur, and row 3 names one that does not exist.
    EXPECT_TRUE(manager().staticBlurFilterWithIndex({1, 1}, {640, 640}, image_, 0));
    EXPECT_TRUE(manager().staticBlurFilterWithIndex({1, 2}, {640, 640}, image_, 0));
    EXPECT_FALSE(manager().staticBlurFilterWithIndex({1, 0}, {640, 640}, image_, 0));
    EXPECT_FALSE(manager().staticBlurFilterWithIndex({1, 3}, {640, 640}, image_, 0));
    EXPECT_FALSE(manager().staticBlurFilterWithIndex({0, 0}, {640, 640}, image_, 0));
    // A static filter's row is its type: row 0 is also its first variant here.
    EXPECT_TRUE(manager().staticBlurFilterWithIndex({2, 0}, {640, 640}, image_, 0));
    // Row 1 is a valid type for the static filter, but there is no second variant to take a blur
    // from, so the same path gives a filter group and no blur.
    EXPECT_FALSE(manager().staticBlurFilterWithIndex({2, 1}, {640, 640}, image_, 0));
}

TEST_F(FilterChainAssemblyTest, RendersReadTheListAsItStoodAtItsLastChange) {
    // The snapshot must be a list of its own that later edits do not touch. If it were a view of
    // the live list, its size would fall to 3 after the removal.
    auto snapshot = manager().filtersSnapshot();
    ASSERT_EQ(snapshot->size(), 4u);
    manager().removeObjectFromFiltersAtIndex(0);
    EXPECT_EQ(snapshot->size(), 4u);  // a render holding it keeps its list
    EXPECT_EQ(manager().filtersSnapshot()->size(), 3u);
    // Section 0 is now the recipe filter.
    EXPECT_TRUE(manager().filterGroupWithIndex({0, 0}, {640, 640}));
    // Putting plain_ back at the front moves the recipe filter to section 1 again, so {0, 0} once
    // more names a filter with nothing to build. Lookups have to follow each edit.
    manager().insertObject(plain_, 0);
    EXPECT_FALSE(manager().filterGroupWithIndex({0, 0}, {640, 640}));
}

}  // namespace
