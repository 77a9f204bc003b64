#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/foundation/JsonFwd.h"

// The value type's members (and its writer's, constant iterator's and reader's) are compiled once,
// in JsonInstances.cpp, instead of in every translation unit that uses a value: unoptimised and
// instrumented (the tests in the sanitizer builds) they were a tenth of the code such a unit
// made, and the reader alone (from a string or a stream) another twentieth. Their inline
// definitions stay visible, so the optimiser still inlines them.
namespace foundation::json::instances {
using StringInput = nlohmann::detail::iterator_input_adapter<std::string::const_iterator>;
using StreamInput = nlohmann::detail::input_stream_adapter;
using Builder = nlohmann::detail::json_sax_dom_parser<nlohmann::json>;
using FilteringBuilder = nlohmann::detail::json_sax_dom_callback_parser<nlohmann::json>;
}  // namespace foundation::json::instances

// The instances, declared here with `extern` and defined in JsonInstances.cpp without it.
#define LIRVANE_JSON_READER_INSTANCES(declare, Input)                                          \
    declare template class nlohmann::detail::lexer<nlohmann::json, Input>;                     \
    declare template class nlohmann::detail::parser<nlohmann::json, Input>;                    \
    declare template bool nlohmann::detail::parser<nlohmann::json, Input>::sax_parse_internal( \
        foundation::json::instances::Builder*);                                                \
    declare template bool nlohmann::detail::parser<nlohmann::json, Input>::sax_parse_internal( \
        foundation::json::instances::FilteringBuilder*);
#define LIRVANE_JSON_INSTANCES(declare)                                                    \
    declare template class nlohmann::basic_json<>;                                         \
    declare template class nlohmann::detail::serializer<nlohmann::json>;                   \
    declare template class nlohmann::detail::iter_impl<const nlohmann::json>;              \
    declare template class nlohmann::detail::json_sax_dom_parser<nlohmann::json>;          \
    declare template class nlohmann::detail::json_sax_dom_callback_parser<nlohmann::json>; \
    LIRVANE_JSON_READER_INSTANCES(declare, foundation::json::instances::StringInput)       \
    LIRVANE_JSON_READER_INSTANCES(declare, foundation::json::instances::StreamInput)
LIRVANE_JSON_INSTANCES(extern)

// JSON and property-list values (`Json`, declared in JsonFwd.h). Data from outside is read only
// through the checked helpers below: never at() or operator[] on a value that came from a file or
// a server.

namespace foundation::json {

// The deepest nesting of arrays and objects that parse() accepts. Copying, writing and
// converting a value recurse once per level, so a value from outside must never be
// deeper than this; every writer whose output is read back through parse() (or through
// a reader with the same rule) refuses deeper values too.
inline constexpr std::size_t kMaximumDepth = 512;

// Parses text; scalars at the top level are allowed. nullopt when it does not parse or
// nests deeper than kMaximumDepth; `error` (when given) then says why.
std::optional<Json> parse(std::string_view text, std::string* error = nullptr);
// The nesting depth of a value (0 for a scalar, 1 for a flat array or object), counted
// without recursion.
std::size_t depth(const Json& value);
// Compact and pretty (two-space indented, one member per line) writers.
std::string compact(const Json& value);
std::string pretty(const Json& value);

// The member `key` of an object, with null read as absent. nullptr for a non-object.
const Json* get(const Json& object, std::string_view key);
// A nested read through several keys; nullptr as soon as one step is missing.
const Json* get(const Json& object, std::initializer_list<std::string_view> path);
// The element at `index` of an array; nullptr when out of range or not an array.
const Json* at(const Json& array, std::size_t index);

// Text from any value: text as is, a number as its decimal text, a boolean as "1"/"0";
// nullopt otherwise.
std::optional<std::string> stringFromValue(const Json& value);
std::optional<std::string> stringFromValue(const Json* value);
// Number from any value: a number as is, a boolean as 1/0, text as its decimal value or
// else its leading floating-point value or else 0; nullopt otherwise.
std::optional<double> numberFromValue(const Json& value);
std::optional<double> numberFromValue(const Json* value);
// Integer readings of any value (0 when nothing can be read).
std::int64_t integerFromValue(const Json* value);
bool boolFromValue(const Json* value);

// Convenience reads of an object's member with a fallback.
std::string string(const Json& object, std::string_view key, std::string fallback = {});
std::optional<std::string> optionalString(const Json& object, std::string_view key);
double number(const Json& object, std::string_view key, double fallback = 0);
std::int64_t integer(const Json& object, std::string_view key, std::int64_t fallback = 0);
bool boolean(const Json& object, std::string_view key, bool fallback = false);

bool isDictionary(const Json* value);
bool isArray(const Json* value);

// A copy of `object` without null members, recursively (property lists hold no nulls).
Json removingNulls(const Json& object);

}  // namespace foundation::json
