// The looks of the built-in list: every step of every variant finds its kind and its
// picture among the application's images, at full size and as the editor's preview, and
// every static filter and static blur is built.

#include "LookTestSupport.h"
#include "app/filters/CustomGPUImageFilterGroup.h"
#include "app/filters/LirvaneFilterOperation.h"
#include "app/filters/LirvaneFilterRecipe.h"

namespace {

// Walks the shared manager's filter list by section and row, the same pair that forms the index
// path given to its lookups. The first test takes the recipe filters and compares each group's
// length with its recipe; the second takes every row, builds its static filter and static blur
// where it has them, and runs the whole filter operation at the small size. Both count what they
// built, so a list that lost entries fails too.
class ShippedLooksTest : public testsupport::Fixture {
  protected:
    FiltersManager& manager() { return FiltersManager::sharedManager(); }
    static FiltersManager::SourceImage photo(int side) {
        graphics::Image image(side, side);
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                std::uint8_t* p = image.pixel(x, y);
                // Integer division keeps the ramps inside a byte: at side 90 the last column has
                // red 89 * 255 / 90 = 252 and blue 255 - 197 = 58.
                p[0] = std::uint8_t(x * 255 / side);
                p[1] = std::uint8_t(y * 255 / side);
                p[2] = std::uint8_t(255 - x * 200 / side);
                p[3] = 255;
            }
        }
        return std::make_shared<const graphics::Image>(std::move(image));
    }
};

TEST_F(ShippedLooksTest, EveryRecipeStepOfTheBuiltInListIsUsable) {
    const auto& list = manager().filters();
    std::size_t recipes = 0;
    for (std::size_t section = 0; section < list.size(); ++section) {
        const auto& filter = list[section];
        if (filter->staticFilter())
            continue;
        for (std::size_t row = 0; row < filter->recipes().size(); ++row) {
            const auto& steps = *filter->recipes()[row]->recipe();
            for (const graphics::Size size : {graphics::Size{640, 640}, graphics::Size{90, 90}}) {
                SCOPED_TRACE(std::to_string(*filter->identifier()) + "/" + std::to_string(row) +
                             " at " + std::to_string(int(size.width)));
                auto group = manager().filterGroupWithIndex({long(section), long(row)}, size);
                // A variant without steps must give no group at all, and it is not counted below.
                if (steps.empty()) {
                    EXPECT_FALSE(group);
                    continue;
                }
                ASSERT_TRUE(group);
                // A step left out of the group would make this count fall short of the recipe.
                EXPECT_EQ(group->filterCount(), steps.size());
                // Counted once per size, so ten variants with steps are enough to reach 20.
                ++recipes;
            }
        }
    }
    EXPECT_GE(recipes, 20u);
}

TEST_F(ShippedLooksTest, EveryStaticFilterAndBlurRendersThePreviewAndTheFullPhoto) {
    // The star looks read these points from the shared manager, so they are stored before any
    // group is built; both lie inside the 640 photo.
    manager().setLastImageHighlightPoints({{320, 320, 5}, {100, 500, 4}});
    const auto& list = manager().filters();
    std::size_t statics = 0, blurs = 0;
    for (std::size_t section = 0; section < list.size(); ++section) {
        const auto& filter = list[section];
        for (std::size_t row = 0; row < filter->recipes().size(); ++row) {
            for (int side : {640, 90}) {
                SCOPED_TRACE(std::to_string(*filter->identifier()) + "/" + std::to_string(row) +
                             " at " + std::to_string(side));
                const auto image = photo(side);
                const ui::IndexPath path{long(section), long(row)};
                if (filter->staticFilter()) {
                    auto group = manager().filterGroupWithIndex(path, image->size(), image, 0);
                    // Xross2's white stars have no preview.
                    const bool expected =
                        !(*filter->staticFilter() == "Xross2" && row != 1 && side < 600);
                    EXPECT_EQ(bool(group), expected);
                    statics += bool(group);
                }
                // Not an alternative to the branch above: a variant may have a static blur with or
                // without a static filter.
                if (filter->recipes()[row]->staticBlur()) {
                    EXPECT_TRUE(manager().staticBlurFilterWithIndex(path, image->size(), image, 0));
                    ++blurs;
                }
                if (side == 90) {
                    // Runs for recipe and static rows alike, even the Xross2 rows that have just
                    // given no group: the operation must still deliver an image.
                    auto operation = std::make_shared<LirvaneFilterOperation>(image, path);
                    FiltersManager::SourceImage out;
                    operation->setCompleteHandler(
                        [&](const FiltersManager::SourceImage& i) { out = i; });
                    // The result is checked right after this call, so the handler has to run
                    // before start returns.
                    operation->start();
                    ASSERT_TRUE(out);
                    EXPECT_EQ(out->width(), 90);
                }
            }
        }
    }
    // Refused previews add nothing here, since only groups that exist are summed.
    EXPECT_EQ(statics, 18u);
    EXPECT_EQ(blurs, 8u);  // four variants with a static blur, both sizes
}

}  // namespace
