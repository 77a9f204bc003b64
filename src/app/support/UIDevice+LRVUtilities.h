#pragma once

#include <string_view>

// The system version as a number that compares like the version.
namespace LRVUtilities {

// versionStringToFloat of the device's system version.
float floatSystemVersion();
// Σ component(i) × 0.001^i in single precision ("7.1" → 7.001, "8.0.2" → 8.000002);
// a component that is no number reads 0, the empty text gives 0.
float versionStringToFloat(std::string_view text);

}  // namespace LRVUtilities
