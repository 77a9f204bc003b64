// Chain assembly: a filter index path becomes the filter's look as one group (its variant's
// recipe steps in a line, or its static filter), and the variant's static blur.

#include <algorithm>
#include <cassert>

#include "app/filters/CustomGPUImageFilterGroup.h"
#include "app/filters/FilterChainBuilder.h"
#include "app/filters/FiltersManager.h"
#include "app/filters/LRVStaticFilterFantasy.h"
#include "app/filters/LirvaneFilter.h"
#include "app/filters/LirvaneFilterRecipe.h"
#include "app/filters/StaticFilterSweets.h"
#include "app/filters/StaticFilterXross.h"
#include "app/filters/StaticFilterZedevaz.h"
#include "platform/gpu/GPUImageAlphaBlendFilter.h"
#include "platform/gpu/GPUImageBoxBlurFilter.h"
#include "platform/gpu/GPUImageContext.h"
#include "platform/gpu/GPUImageFilter.h"
#include "platform/gpu/GPUImageTiltShiftFilter.h"
#include "platform/graphics/Image.h"

namespace json = foundation::json;

namespace {

// A recipe from the remote list may be of any length; a look needs far fewer steps.
constexpr std::size_t kMaximumSteps = 64;

// Some looks read pictures back while they are built, which waits for the processing
// queue: building there would wait for itself.
void assertOffProcessingQueue() {
    // With NDEBUG defined the assert is compiled out, so keeping off the processing queue is the
    // caller's duty in such builds.
    assert(!GPUImageContext::isProcessingQueueCurrent() &&
           "looks are built off the processing queue");
}

// Wraps one tilt shift filter in a group, so that it can be handed round like the other looks. The
// fall-off rate is read only when setFallOff is true; otherwise the filter keeps the rate it was
// constructed with.
std::shared_ptr<GPUImageFilterGroup> tiltShift(float fallOff, float top, float bottom,
                                               float blurSize, bool setFallOff) {
    auto filter = std::make_shared<GPUImageTiltShiftFilter>();
    if (setFallOff)
        filter->setFocusFallOffRate(fallOff);
    filter->setTopFocusLevel(top);
    filter->setBottomFocusLevel(bottom);
    filter->setBlurSize(blurSize);
    auto group = std::make_shared<GPUImageFilterGroup>();
    group->addFilter(filter);
    // The same filter is both ends of the group: the group's input goes into it and the group's
    // output comes out of it.
    group->setInitialFilters({filter});
    group->setTerminalFilter(filter);
    return group;
}

}  // namespace

// Looks a section up in one snapshot of the list, so the size test and the indexing see the same
// list. An index outside it gives null, which the callers pass on as "no look".
FiltersManager::Filter FiltersManager::filterAtSection(long section) const {
    const auto list = filtersSnapshot();
    if (section < 0 || static_cast<std::size_t>(section) >= list->size())
        return nullptr;
    return (*list)[static_cast<std::size_t>(section)];
}

// Builds the variant at `row` from its steps, in recipe order. `lastStep` is the index of the last
// step to include, not a count. A row out of range, an empty variant slot, a negative lastStep or
// a recipe that is not an array gives null.
FiltersManager::Group FiltersManager::recipeGroup(const LirvaneFilter& filter, long row,
                                                  long lastStep, graphics::Size size) const {
    const auto& recipes = filter.recipes();
    if (recipes.empty() || row < 0 || static_cast<std::size_t>(row) >= recipes.size())
        return nullptr;
    const auto& variant = recipes[static_cast<std::size_t>(row)];
    if (!variant || lastStep < 0)
        return nullptr;
    const bool face = variant->face().value_or(false);
    // A missing recipe becomes a null pointer here; `steps` is dereferenced only after the array
    // test below has let it through.
    const Json* steps = variant->recipe() ? &*variant->recipe() : nullptr;
    if (!json::isArray(steps))
        return nullptr;
    FilterChainBuilder chain;
    // The last index is included, hence the + 1: five steps with lastStep 2 give min(5, 3, 64) =
    // 3, steps 0 to 2. A list of 100 steps asked for in full stops at 64. The cast comes before
    // the addition, so even the largest long does not overflow.
    const std::size_t count =
        std::min({steps->size(), static_cast<std::size_t>(lastStep) + 1, kMaximumSteps});
    for (std::size_t i = 0; i < count; ++i) {
        const Json& step = (*steps)[i];
        // A step without params gets a null Json, which filterWithType swaps for an empty object,
        // so its numeric settings read as 0.
        const Json* params = json::get(step, "params");
        // The group's own picture list is passed in: filterWithType adds the step's overlay to it,
        // which ties the overlay's lifetime to the list.
        auto stage = filterWithType(json::string(step, "type"), params ? *params : Json(), size,
                                    chain.group()->imagePictures(), filter, face);
        // An unknown type, or a blend whose overlay picture cannot be had, gives no stage. That
        // step is left out and the remaining ones still make a look.
        if (stage)
            chain.append(stage);
    }
    return chain.finish();
}

// The section picks the filter and the row its variant. The image and the rotation matter only to
// static filters; a recipe is built from the size alone.
FiltersManager::Group FiltersManager::filterGroupWithIndex(const ui::IndexPath& indexPath,
                                                           graphics::Size withSize,
                                                           const SourceImage& image,
                                                           int rotate) const {
    assertOffProcessingQueue();
    const auto filter = filterAtSection(indexPath.section);
    if (!filter)
        return nullptr;
    return filterGroupWithFilter(*filter, indexPath.row, withSize, image, rotate);
}

// A static filter goes before the recipe, but only if its name is listed in staticFilterNames_; an
// unlisted name falls through to the recipe steps. Once a listed name is taken, a null from its
// builder is the final answer and the recipe is not tried.
FiltersManager::Group FiltersManager::filterGroupWithFilter(const LirvaneFilter& filter, long row,
                                                            graphics::Size withSize,
                                                            const SourceImage& image,
                                                            int rotate) const {
    assertOffProcessingQueue();
    if (const auto& name = filter.staticFilter()) {
        const auto& names = staticFilterNames_;
        if (std::find(names.begin(), names.end(), *name) != names.end()) {
            return staticFilterGroupWithFilter(filter, withSize, row, image, rotate);
        }
    }
    // kMaximumSteps as the last index asks for the whole recipe; recipeGroup applies the cap
    // itself.
    return recipeGroup(filter, row, static_cast<long>(kMaximumSteps), withSize);
}

// Without a photo, a static look gets a null image and rotation 0.
FiltersManager::Group FiltersManager::filterGroupWithIndex(const ui::IndexPath& indexPath,
                                                           graphics::Size withSize) const {
    return filterGroupWithIndex(indexPath, withSize, nullptr, 0);
}

// Builds a look only up to step `toIndex`, that step included: 0 gives the first step alone. It
// goes straight to the recipe and does not consult the filter's static name.
FiltersManager::Group FiltersManager::filterGroupWithIndex(const ui::IndexPath& indexPath,
                                                           long toIndex,
                                                           graphics::Size withSize) const {
    assertOffProcessingQueue();
    const auto filter = filterAtSection(indexPath.section);
    if (!filter)
        return nullptr;
    return recipeGroup(*filter, indexPath.row, toIndex, withSize);
}

std::shared_ptr<GPUImageFilterGroup> FiltersManager::staticBlurFilterWithIndex(
    const ui::IndexPath& indexPath, graphics::Size withSize, const SourceImage& withImage,
    int withRotation) const {
    assertOffProcessingQueue();
    const auto filter = filterAtSection(indexPath.section);
    if (!filter)
        return nullptr;
    return staticBlurFilterWithFilter(*filter, indexPath.row, withSize, withImage, withRotation);
}

// The blur's name belongs to the variant, not to the filter, so the row is checked against the
// recipes before the vector is indexed.
std::shared_ptr<GPUImageFilterGroup> FiltersManager::staticBlurFilterWithFilter(
    const LirvaneFilter& filter, long row, graphics::Size withSize, const SourceImage& withImage,
    int withRotation) const {
    assertOffProcessingQueue();
    if (row < 0 || static_cast<std::size_t>(row) >= filter.recipes().size())
        return nullptr;
    const auto& variant = filter.recipes()[static_cast<std::size_t>(row)];
    if (!variant)
        return nullptr;
    return staticBlurFilterWithName(variant->staticBlur(), withSize, withImage, withRotation);
}

// Picks the builder by the static filter's name, with the row as the kind. The row is not looked
// up in the recipes, so a static filter with no variants can still be built with row 0, as the
// photo's preparation does.
FiltersManager::Group FiltersManager::staticFilterGroupWithFilter(const LirvaneFilter& filter,
                                                                  graphics::Size withSize,
                                                                  long withType,
                                                                  const SourceImage& withImage,
                                                                  int withRotation) const {
    assertOffProcessingQueue();
    const auto& name = filter.staticFilter();
    if (!name)
        return nullptr;
    // The stars go where the photo's highlights are; previews get none.
    const auto highlights = lastImageHighlightPoints();
    // `highlights` stays in scope until the function returns, so the raw pointer holds during the
    // builder's call. Both sides must reach 600: 800 by 599 passes null.
    const StaticFilterXross::Points* points =
        withSize.width >= 600 && withSize.height >= 600 ? highlights.get() : nullptr;
    const unsigned type = static_cast<unsigned>(withType);
    if (*name == "ZEDEVAZ")
        return StaticFilterZedevaz::zedevazFilterWithType(withType);
    if (*name == "Xross1")
        return StaticFilterXross::crossFilterGroupWithImage(withImage);
    if (*name == "Xross2") {
        // Row 1 of this look is drawn by the pink builder with kind 1; the other rows go to the
        // plain builder with the row as kind.
        if (withType == 1) {
            return StaticFilterXross::pinkCrossImageFilterGroupWithImage(withImage, points,
                                                                         withRotation, 1);
        }
        return StaticFilterXross::crossImageFilterGroupWithImage(withImage, points, withRotation,
                                                                 type);
    }
    if (*name == "Xross3") {
        return StaticFilterXross::pinkCrossImageFilterGroupWithImage(withImage, points,
                                                                     withRotation, type);
    }
    if (*name == "OldSweets") {
        // Shapes the settings like a recipe step's params, so both pictures take the same path as
        // overlays do: "01" names sweets_filter01.png and its _thumb twin, and withSize decides
        // which one is loaded.
        auto params = [](const char* number) {
            return Json{
                {"imageName", std::string("sweets_filter") + number + ".png"},
                {"thumbnailImageName", std::string("sweets_filter") + number + "_thumb.png"},
                {"alpha", 1},
                {"color", ""}};
        };
        auto picture1 = imagePictureWithParams(params("01"), withSize, filter, false);
        auto picture2 = imagePictureWithParams(params("02"), withSize, filter, false);
        // The builder is given the photo's own size, not the size the look is rendered at.
        const graphics::Size origin = withImage ? withImage->size() : graphics::Size{};
        return StaticFilterSweets::sweetsFilterGroupWithPicture1(std::move(picture1),
                                                                 std::move(picture2), origin);
    }
    if (*name == "Fantasy")
        return LRVStaticFilterFantasy::fantacyFilterWithImage(withImage);
    // A new static look needs both a branch here and an entry in staticFilterNames_; with the
    // entry alone it ends here as null.
    return nullptr;
}

// The size and rotation parameters are unnamed because they play no part: the blur's strength
// follows from the photo's width alone.
std::shared_ptr<GPUImageFilterGroup> FiltersManager::staticBlurFilterWithName(
    const std::optional<std::string>& name, graphics::Size, const SourceImage& withImage,
    int) const {
    assertOffProcessingQueue();
    if (!name)
        return nullptr;
    const double width = withImage ? withImage->pointWidth() : 0.0;
    if (*name == "BlurBox1") {
        auto group = std::make_shared<CustomGPUImageFilterGroup>();
        auto blur = std::make_shared<GPUImageBoxBlurFilter>();
        // The blur grows with the photo: a width of 640 gives 1, 1280 gives 2, and no photo gives
        // 0.
        blur->setBlurSize(static_cast<float>(width / 640.0));
        auto mix = std::make_shared<GPUImageAlphaBlendFilter>();
        mix->setMix(0.5f);
        group->addFilter(blur);
        group->addFilter(mix);
        // The blurred picture enters the mix at its second input. The mix is an initial filter
        // too, so it also gets the group's unblurred input to blend with.
        blur->addTarget(mix, 1);
        // The blur takes the group's input only: a picture of the source image at its input
        // as well would render the blur and the mix once more per render, for an image that
        // the group's input replaces before anything reads it.
        group->setInitialFilters({mix, blur});
        group->setTerminalFilter(mix);
        return group;
    }
    // Twice the box blur's factor: a width of 640 gives 2, 1280 gives 4.
    const float blurSize = static_cast<float>(width * 2.0 / 640.0);
    // The levels are fractions of the picture's height: at 640 high the sharp band runs from 260
    // to 500 here, from 140 to 380 in TiltShift2 and from 180 to 540 in OldTiltShift1.
    if (*name == "TiltShift1")
        return tiltShift(0.4f, 0.40625f, 0.78125f, blurSize, true);
    if (*name == "TiltShift2")
        return tiltShift(0.4f, 0.21875f, 0.59375f, blurSize, true);
    if (*name == "OldTiltShift1")
        return tiltShift(0.2f, 0.28125f, 0.84375f, blurSize, false);
    return nullptr;
}
