/*
 * Turns the input into a short list of filters, installs it in the shared manager, asks the
 * manager for filter groups at rows in and around each section's range, and renders them over
 * generated pictures. Single steps then go to the interpreter without a chain around them. What is
 * built and drawn is discarded: the run looks for failures, not for particular pixels. The manager
 * outlives the input, so its list is installed before any lookup and emptied at the end.
 */
#pragma once

// One fuzz input: recipes from the remote list through the recipe interpreter, the chain
// assembly, the static filters and static blurs, and a render of what they build. The
// input is a list of steps (one variant), one list entry, or a list {"filters": […]}. The
// libFuzzer program and the corpus test both call fuzzOneInput.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "app/filters/CustomGPUImageFilterGroup.h"
#include "app/filters/FiltersManager.h"
#include "app/filters/LirvaneFilter.h"
#include "app/filters/LirvaneFilterRecipe.h"
#include "platform/foundation/Json.h"
#include "platform/gpu/GPUImageFilterGroup.h"
#include "platform/gpu/GPUImagePicture.h"
#include "platform/graphics/Image.h"

namespace recipesfuzz {

// Enough to reach every branch; more would only slow the fuzzer down.
constexpr std::size_t kMaximumFilters = 6;
// The row loop includes this value and starts at -1, so a section gets at most five rows.
constexpr long kMaximumRows = 3;

// Channels wrap modulo 256: at x 7, y 0 the first is 259, stored as 3. The picture depends on the
// side alone, so an input replays alike.
inline std::shared_ptr<const graphics::Image> photo(int side) {
    graphics::Image image(side, side);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            std::uint8_t* p = image.pixel(x, y);
            p[0] = std::uint8_t(x * 37 + y);
            p[1] = std::uint8_t(y * 53);
            p[2] = std::uint8_t(255 - x * 11);
            p[3] = 255;
        }
    }
    return std::make_shared<const graphics::Image>(std::move(image));
}

inline void render(const std::shared_ptr<GPUImageFilterGroup>& group,
                   const graphics::Image& image) {
    if (!group)
        return;
    auto picture = std::make_shared<GPUImagePicture>(image);
    picture->addTarget(group);
    // The group has to be attached before this call to receive the picture, and its framebuffer is
    // read only afterwards.
    picture->processImage();
    (void)group->imageFromCurrentFramebuffer();
    picture->removeAllTargets();
}

inline FiltersManager::FilterList filtersOf(const Json& document) {
    FiltersManager::FilterList list;
    auto add = [&](const Json& entry) {
        // Only accepted entries count towards the limit; a rejected one leaves its place to the
        // next.
        if (list.size() < kMaximumFilters) {
            if (auto filter = LirvaneFilter::initWithDictionary(entry))
                list.push_back(std::move(filter));
        }
    };
    // A bare array of steps becomes the only variant of a made-up entry, so it takes the same path
    // as a listed one. The filters key is tried before the plain object, because a list document
    // is an object too.
    if (document.is_array()) {
        add(Json{{"identifier", 1},
                 {"directoryName", "fuzz"},
                 {"recipes", Json::array({Json{{"recipe", document}}})}});
    } else if (const Json* entries = foundation::json::get(document, "filters");
               foundation::json::isArray(entries)) {
        for (const Json& entry : *entries)
            add(entry);
    } else if (document.is_object()) {
        add(document);
    }
    return list;
}

inline int fuzzOneInput(const std::uint8_t* data, std::size_t size) {
    auto document =
        foundation::json::parse(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!document)
        return 0;
    auto list = filtersOf(*document);
    if (list.empty())
        return 0;
    auto& manager = FiltersManager::sharedManager();
    manager.setFilters(list);
    manager.setLastImageHighlightPoints({{2, 2, 5}, {6, 1, 3}});
    for (const int side : {8, 101}) {
        const auto image = photo(side);
        const graphics::Size renderSize = image->size();
        for (std::size_t section = 0; section < list.size(); ++section) {
            // The variant count is held between 1 and 3. Two variants give rows -1 to 2, one
            // before the first and one past the last; five stop at row 3, still within the list.
            const long rows = std::min<long>(
                kMaximumRows, std::max<long>(1, long(list[section]->recipes().size())));
            for (long row = -1; row <= rows; ++row) {
                const ui::IndexPath path{long(section), row};
                render(manager.filterGroupWithIndex(path, renderSize, image, 90), *image);
                render(manager.filterGroupWithIndex(path, 1, renderSize), *image);
                render(manager.staticBlurFilterWithIndex(path, renderSize, image, 0), *image);
            }
        }
        // Each step on its own, as the interpreter sees it.
        for (const auto& filter : list) {
            // Goes through all variants, including those the row limit left out.
            for (const auto& variant : filter->recipes()) {
                const Json* steps = variant && variant->recipe() ? &*variant->recipe() : nullptr;
                if (!foundation::json::isArray(steps))
                    continue;
                for (std::size_t i = 0; i < steps->size() && i < 16; ++i) {
                    const Json& step = (*steps)[i];
                    const Json* params = foundation::json::get(step, "params");
                    // New for each step, so no step can lean on pictures another one left.
                    FiltersManager::Pictures pictures;
                    (void)manager.filterWithType(foundation::json::string(step, "type"),
                                                 params ? *params : Json(), renderSize, pictures,
                                                 *filter, variant->face().value_or(false));
                }
            }
        }
    }
    manager.setFilters({});
    return 0;
}

}  // namespace recipesfuzz
