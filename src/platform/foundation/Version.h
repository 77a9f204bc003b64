#pragma once

#include <string_view>

// Dotted version texts ("2.6.0").
namespace foundation::version {

// Compares the dot-separated components as integers from the left; the first differing
// component decides; when one text runs out while all shared components are equal, it
// is the lower ("2.6" < "2.6.0"). Negative, zero or positive.
int compare(std::string_view a, std::string_view b);

// Σ component(i) × 0.001^i in single precision: "7.1" → 7.001, "8.0.2" → 8.000002,
// "" → 0.
float toFloat(std::string_view text);

// The integer reading of a text: leading white space, an optional sign, then digits;
// 0 when there are none. Saturates at the limits of int.
int integerValue(std::string_view text);

}  // namespace foundation::version
