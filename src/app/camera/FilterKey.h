#pragma once

#include <cstdint>

// The filter the user picked, as the editor carries it: the filter's identifier (−1 for one
// without) and its variant. The strip keeps its index paths for its own tiles.
struct FilterKey {
    std::int64_t identifier = -1;
    long variant = 0;
    friend bool operator==(const FilterKey&, const FilterKey&) = default;
};
