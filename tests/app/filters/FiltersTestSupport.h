/*
 * Builds LirvaneFilter objects from a short Spec by way of the same dictionary initialiser that
 * takes served entries, and reduces a filter list to its identifiers so that order and content
 * compare in one step.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/filters/FiltersManager.h"
#include "app/filters/LirvaneFilter.h"
#include "platform/foundation/Json.h"

namespace filterstest {

struct Spec {
    std::int64_t identifier = 0;
    bool plain = false;  // no recipes
    bool on = true;
    std::int64_t version = 0;
    bool thumbnail = false;
    bool addLeft = false;
    std::string keyStr{};
};

inline std::shared_ptr<LirvaneFilter> makeFilter(const Spec& spec) {
    Json entry = {
        {"identifier", spec.identifier}, {"version", spec.version}, {"addLeft", spec.addLeft}};
    // A plain filter has no recipes key at all, which differs from an empty array.
    if (!spec.plain)
        entry["recipes"] = Json::array({Json{{"recipe", Json::array()}}});
    if (spec.thumbnail)
        entry["thumbnails"] = {{"URL", "https://h/t.zip"}, {"fileNames", Json::array()}};
    if (!spec.keyStr.empty())
        entry["keyStr"] = spec.keyStr;
    auto filter = LirvaneFilter::initWithDictionary(entry);
    // Set on the finished filter, as the dictionary carries no on state.
    filter->setOn(spec.on);
    return filter;
}

inline std::vector<std::int64_t> identifiers(const FiltersManager::FilterList& list) {
    std::vector<std::int64_t> ids;
    // A filter without an identifier shows as -1, so it still takes up its place in the
    // comparison.
    for (const auto& filter : list)
        ids.push_back(filter->identifier().value_or(-1));
    return ids;
}

}  // namespace filterstest
