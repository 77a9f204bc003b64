/*
 * A pair of positions ordered by section first and then by row, because the defaulted comparison
 * follows the order of the fields: {0, 9} comes before {1, 0}.
 */
#pragma once

#include <compare>
#include <string>
#include "platform/foundation/CompilerWarnings.h"

namespace ui {

// A row (or item) in a section of a table or collection.
struct IndexPath {
    long section = 0;
    long row = 0;

    static IndexPath indexPathForRow(long row, long inSection) { return {inSection, row}; }
    static IndexPath indexPathForItem(long item, long inSection) { return {inSection, item}; }
    // An item shares its storage with the row.
    long item() const { return row; }

    auto operator<=>(const IndexPath&) const = default;
    bool operator==(const IndexPath&) const = default;
    std::string toString() const {
        LIRVANE_GCC12_STRING_BOUNDS_BEGIN
        return "{" + std::to_string(section) + ", " + std::to_string(row) + "}";
        LIRVANE_GCC12_STRING_BOUNDS_END
    }
};

}  // namespace ui
