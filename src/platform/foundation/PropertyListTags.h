#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/JsonFwd.h"

// Property-list values are Json. Bytes and dates, which JSON has no kind for, are
// one-member objects so that they stay apart from plain numbers and text:
//   data  {"$data": "<base64>"}
//   date  {"$date": <seconds since 1970>}
// A dictionary of exactly one of these shapes therefore reads as data or a date.
namespace foundation::plist {

inline constexpr const char* kDataTag = "$data";
inline constexpr const char* kDateTag = "$date";

Json dataValue(std::span<const std::uint8_t> bytes);
Json dateValue(double secondsSince1970);
// nullopt unless `value` is a well-formed tagged value of that kind.
std::optional<std::vector<std::uint8_t>> dataFromValue(const Json& value);
std::optional<double> dateFromValue(const Json& value);
// A tagged data or date value (as opposed to a plain dictionary).
bool isTagged(const Json& value);

}  // namespace foundation::plist
