#pragma once

#include <cstddef>

class FiltersManager;

enum class FiltersChange { Insertion, Removal, Replacement };

// Told, on the main thread, when the filter list changes: the strip and the order screen
// redraw from it. Both methods are optional.
class FiltersManagerObserver {
  public:
    virtual ~FiltersManagerObserver() = default;
    // The whole list was replaced.
    virtual void filtersManagerDidReplaceFilters(FiltersManager& manager) {}
    // One position of the list changed.
    virtual void filtersManagerDidChangeFilters(FiltersManager& manager, FiltersChange change,
                                                std::size_t index) {}
};
