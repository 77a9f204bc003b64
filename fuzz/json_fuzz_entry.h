#pragma once

// One fuzz input: text from outside read as JSON, then every checked reading, writing and
// conversion the program applies to such a value.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/foundation/ArchiveValue.h"
#include "platform/foundation/Json.h"

namespace jsonfuzz {

inline void readMembers(const Json& value) {
    namespace json = foundation::json;
    for (const char* key : {"status", "error", "code", "id", "text", ""}) {
        (void)json::string(value, key);
        (void)json::optionalString(value, key);
        (void)json::number(value, key);
        (void)json::integer(value, key);
        (void)json::boolean(value, key);
        (void)json::isDictionary(json::get(value, key));
        (void)json::isArray(json::get(value, key));
    }
    (void)json::get(value, {"error", "code"});
    (void)json::at(value, 0);
    (void)json::stringFromValue(value);
    (void)json::numberFromValue(value);
    (void)json::integerFromValue(&value);
    (void)json::boolFromValue(&value);
}

inline int fuzzOneInput(const std::uint8_t* data, std::size_t size) {
    namespace json = foundation::json;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string why;
    auto value = json::parse(text, &why);
    if (!value)
        return 0;
    const Json copy = *value;
    (void)json::depth(copy);
    readMembers(copy);
    if (copy.is_structured()) {
        for (const Json& member : copy)
            readMembers(member);
    }
    const std::string compact = json::compact(copy);
    // Whatever the reader accepts, its writer's text is accepted again.
    if (!json::parse(compact))
        __builtin_trap();
    (void)json::pretty(copy);
    (void)json::removingNulls(copy);
    (void)foundation::ArchiveValue::fromJson(copy).toJson();
    return 0;
}

}  // namespace jsonfuzz
