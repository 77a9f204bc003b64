#pragma once

struct FiltersPorts;

// The filters feature's scenes: the filter order screen of "EditStoryboard" in its
// navigation controller.
class FiltersScenes {
  public:
    // Each screen the scenes make gets `ports`; registers nothing registered already.
    static void registerScenes(const FiltersPorts& ports);
};
