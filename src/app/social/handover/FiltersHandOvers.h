#pragma once

// The filter engine's scenes that other features open.
struct FiltersHandOvers {
    // The filter order screen in its navigation container.
    static constexpr const char* kStoryboardName = "EditStoryboard";
    static constexpr const char* kFilterOrderIdentifier = "FilterOrderView";
};
