#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/filters/FiltersManager.h"
#include "app/filters/LirvaneFilter.h"
#include "app/usage/LRVLogEventCode.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Sandbox.h"
#include "platform/graphics/ImageLibrary.h"
#include "platform/kits/KitRecorder.h"

namespace editortest {

// One filter of a test list.
struct FilterSpec {
    std::int64_t identifier = 0;
    std::string name{};
    int variants = 1;  // 0: the plain filter
    bool on = true;
    bool downloaded = true;
    bool incentive = false;
    std::int64_t incentiveCode = 0;
    bool fresh = false;  // carries the new mark
    std::vector<std::string> thumbnails{};
};

inline std::shared_ptr<LirvaneFilter> makeFilter(const FilterSpec& spec) {
    Json entry = {{"identifier", spec.identifier}, {"name", spec.name}, {"version", 1}};
    if (spec.variants > 0) {
        Json recipes = Json::array();
        // Variant i drains the colours a little more than the one before.
        for (int i = 0; i < spec.variants; ++i)
            recipes.push_back(
                Json{{"recipe", Json::array({Json{{"type", "Saturation"},
                                                  {"params", {{"saturation", -30 * (i + 1)}}}}})}});
        entry["recipes"] = recipes;
    }
    if (!spec.downloaded) {
        entry["download"] = true;
        entry["fileURL"] = "http://127.0.0.1:9/filter.zip";
        entry["directoryName"] = "filter" + std::to_string(spec.identifier);
    }
    if (spec.incentive) {
        entry["incentiveFlg"] = true;
        entry["incentiveIdentifier"] = spec.incentiveCode;
    }
    if (!spec.thumbnails.empty())
        entry["thumbnails"] = {{"URL", "http://127.0.0.1:9/t.zip"}, {"fileNames", spec.thumbnails}};
    auto filter = LirvaneFilter::initWithDictionary(entry);
    filter->setOn(spec.on);
    filter->setNewFlag(spec.fresh);
    return filter;
}

// The list, with the thumbnails of its filters unpacked into the caches as a thumbnail
// pack would leave them.
inline void installFilters(const std::vector<FilterSpec>& specs) {
    FiltersManager::FilterList list;
    const auto folder = foundation::Sandbox::caches() / "thumbnail";
    std::filesystem::create_directories(folder);
    for (const auto& spec : specs) {
        list.push_back(makeFilter(spec));
        for (const auto& name : spec.thumbnails) {
            if (auto found = graphics::ImageLibrary::shared().pathForName(name))
                std::filesystem::copy_file(found->first, folder / name,
                                           std::filesystem::copy_options::overwrite_existing);
        }
    }
    FiltersManager::sharedManager().setFilters(std::move(list));
}

// The thumbnails of a three-variant look shipped with the application.
inline std::vector<std::string> ornamentThumbnails() {
    return {"Ornaments_filter01_thumb.png", "Ornaments_filter02_thumb.png",
            "Ornaments_filter03_thumb.png"};
}

// A plain filter in the middle of seven: a, b, plain, c (three variants), d, e (not
// downloaded), f (locked).
inline std::vector<FilterSpec> standardList() {
    return {
        {1,
         "Bright",
         2,
         true,
         true,
         false,
         0,
         false,
         {"060_twinklepink_filter01_thumb.png", "060_twinklepink_filter02_thumb.png"}},
        {2, "Fantasy", 1, true, true, false, 0, true, {"074_Fantasy_filter01_thumb.png"}},
        {3, "Normal", 0},
        {4, "Ornaments", 3, true, true, false, 0, true, ornamentThumbnails()},
        {5, "Pink", 1, true, true, false, 0, false, {"060_twinklepink_filter02_thumb.png"}},
        {6, "Present", 1, true, false},
        {7, "Reward", 1, true, false, true, 3},
    };
}

// The usage events recorded under a code's action name, with their attributes.
inline std::vector<Json> stamps(const std::string& code) {
    std::vector<Json> found;
    const auto name = LRVLogEventCode::eventCode(code)->actionName();
    for (const auto& event : kits::KitRecorder::shared().events("analytics")) {
        if (event.call == "tagEvent" && name && event.arguments.value("name", Json()) == *name)
            found.push_back(event.arguments.value("attributes", Json()));
    }
    return found;
}

}  // namespace editortest
