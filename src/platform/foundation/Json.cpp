/*
 * Parses JSON text within a nesting limit, writes it back, and reads values leniently across
 * types. parse feeds the library's event parser into DepthLimitedReader, which builds the value
 * and can stop it midway. The reading side is layered: get finds a member, the FromValue functions
 * convert it, and the keyed readers such as string and number add a fallback. A null member counts
 * as absent along that path, so callers need not tell the two apart.
 */
#include "platform/foundation/Json.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace foundation::json {

namespace {

// Builds the value like the library's own reader, but gives up as soon as the nesting
// goes deeper than kMaximumDepth: the reader itself does not recurse, everything that
// later copies or walks the value does.
class DepthLimitedReader {
  public:
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    // The false turns off exceptions in the builder, so a syntax error comes back as a false
    // result through parse_error. The builder writes straight into result, which must outlive this
    // reader.
    explicit DepthLimitedReader(Json& result) : builder_(result, false) {}

    bool null() { return builder_.null(); }
    bool boolean(bool value) { return builder_.boolean(value); }
    bool number_integer(number_integer_t value) { return builder_.number_integer(value); }
    bool number_unsigned(number_unsigned_t value) { return builder_.number_unsigned(value); }
    bool number_float(number_float_t value, const string_t& text) {
        return builder_.number_float(value, text);
    }
    bool string(string_t& value) { return builder_.string(value); }
    bool binary(binary_t& value) { return builder_.binary(value); }
    bool key(string_t& value) { return builder_.key(value); }
    // deeper() runs first, so a level beyond the limit is never opened in the builder; the false
    // result makes the parser stop.
    bool start_object(std::size_t count) { return deeper() && builder_.start_object(count); }
    bool end_object() {
        // Undoes the count made at the start event, so depth_ is the number of containers now open
        // and siblings do not add up.
        --depth_;
        return builder_.end_object();
    }
    bool start_array(std::size_t count) { return deeper() && builder_.start_array(count); }
    bool end_array() {
        --depth_;
        return builder_.end_array();
    }
    bool parse_error(std::size_t position, const std::string& token,
                     const nlohmann::detail::exception& error) {
        // Kept as a copy, because the error object belongs to the parser.
        message_ = error.what();
        return builder_.parse_error(position, token, error);
    }

    const std::string& message() const { return message_; }

  private:
    // Sets its own message because stopping the parser from a start event raises no parse_error.
    // Exactly kMaximumDepth levels still pass.
    bool deeper() {
        if (++depth_ <= kMaximumDepth)
            return true;
        message_ = "JSON nested deeper than " + std::to_string(kMaximumDepth) + " levels";
        return false;
    }

    nlohmann::detail::json_sax_dom_parser<Json> builder_;
    std::size_t depth_ = 0;
    std::string message_;
};

}  // namespace

// Returns nothing on failure, even if part of the value was already built, and writes to error
// only then. The whole text must be one JSON value: "1 2" fails.
std::optional<Json> parse(std::string_view text, std::string* error) {
    Json value;
    DepthLimitedReader reader(value);
    bool parsed = false;
    try {
        parsed = Json::sax_parse(text.begin(), text.end(), &reader);
    } catch (const std::exception& e) {
        if (error)
            *error = e.what();
        return std::nullopt;
    }
    if (!parsed || value.is_discarded()) {
        if (error)
            *error = reader.message().empty() ? "not JSON" : reader.message();
        return std::nullopt;
    }
    return value;
}

// Counts container levels with its own stack instead of recursion, so a deeply nested value cannot
// exhaust the call stack. A plain number has depth 0, "[]" has 1 and {"a":[]} has 2.
std::size_t depth(const Json& value) {
    std::size_t deepest = 0;
    std::vector<std::pair<const Json*, std::size_t>> pending{{&value, 0}};
    while (!pending.empty()) {
        // Copies the entry, since pop_back destroys it and the pushes below may move the storage.
        auto [node, level] = pending.back();
        pending.pop_back();
        if (!node->is_structured())
            continue;
        deepest = std::max(deepest, level + 1);
        for (const Json& child : *node)
            pending.emplace_back(&child, level + 1);
    }
    return deepest;
}

std::string compact(const Json& value) {
    // The replace handler writes U+FFFD for invalid UTF-8, where the library's default would
    // throw. Valid non-ASCII text is written as is, not escaped.
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string pretty(const Json& value) {
    return value.dump(2, ' ', false, Json::error_handler_t::replace);
}

// The pointer refers into object and is valid only as long as that member is.
const Json* get(const Json& object, std::string_view key) {
    if (!object.is_object())
        return nullptr;
    auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

// Stops at the first step that is missing, null or not inside an object. An empty path returns the
// starting value itself.
const Json* get(const Json& object, std::initializer_list<std::string_view> path) {
    const Json* current = &object;
    for (auto key : path) {
        current = get(*current, key);
        if (!current)
            return nullptr;
    }
    return current;
}

// Unlike get, a null element is returned as a value, so positions keep their meaning.
const Json* at(const Json& array, std::size_t index) {
    if (!array.is_array() || index >= array.size())
        return nullptr;
    return &array[index];
}

namespace {
std::string numberText(const Json& value) {
    // This test holds for both integer forms; the unsigned one is read separately so that numbers
    // above INT64_MAX keep their value.
    if (value.is_number_integer()) {
        return value.is_number_unsigned() ? std::to_string(value.get<std::uint64_t>())
                                          : std::to_string(value.get<std::int64_t>());
    }
    double d = value.get<double>();
    // Whole doubles lose their fraction mark, 3.0 giving "3". The bound keeps the cast to int64_t
    // well within range.
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15) {
        return std::to_string(static_cast<std::int64_t>(d));
    }
    // The shortest text that reads back as the same double, like the platform's
    // number description.
    char buffer[32];
    // Counts upwards, so the first precision that reads back exactly is the shortest: 0.1 stops at
    // 1. 17 digits are enough for a double, so the buffer ends up holding an exact text.
    for (int precision = 1; precision <= 17; ++precision) {
        std::snprintf(buffer, sizeof buffer, "%.*g", precision, d);
        if (std::strtod(buffer, nullptr) == d)
            break;
    }
    return buffer;
}
}  // namespace

// Gives nothing for null, arrays and objects, which is what makes the keyed readers use their
// fallback.
std::optional<std::string> stringFromValue(const Json& value) {
    if (value.is_string())
        return value.get<std::string>();
    if (value.is_boolean())
        return value.get<bool>() ? "1" : "0";
    if (value.is_number())
        return numberText(value);
    return std::nullopt;
}

std::optional<std::string> stringFromValue(const Json* value) {
    return value ? stringFromValue(*value) : std::nullopt;
}

// Text counts as a number even when it has none: "12abc" gives 12 and "abc" gives 0, not an empty
// result. Only null, arrays and objects give nothing.
std::optional<double> numberFromValue(const Json& value) {
    if (value.is_boolean())
        return value.get<bool>() ? 1.0 : 0.0;
    if (value.is_number())
        return value.get<double>();
    if (value.is_string()) {
        const std::string& text = value.get_ref<const std::string&>();
        const char* begin = text.c_str();
        while (*begin == ' ' || *begin == '\t' || *begin == '\n' || *begin == '\r')
            ++begin;
        char* end = nullptr;
        double d = std::strtod(begin, &end);
        if (end == begin)
            return 0.0;
        // strtod accepts "inf" and "nan" and overflows on "1e999"; these become 0 so that text
        // cannot bring in a non-finite value.
        if (!std::isfinite(d))
            return 0.0;
        return d;
    }
    return std::nullopt;
}

std::optional<double> numberFromValue(const Json* value) {
    return value ? numberFromValue(*value) : std::nullopt;
}

std::int64_t integerFromValue(const Json* value) {
    if (!value)
        return 0;
    if (value->is_number_integer()) {
        return value->is_number_unsigned() ? static_cast<std::int64_t>(value->get<std::uint64_t>())
                                           : value->get<std::int64_t>();
    }
    if (value->is_string()) {
        // Leading digits, like the platform's integer reading of text.
        const std::string& text = value->get_ref<const std::string&>();
        char* end = nullptr;
        // Stops at the first character that is not a digit, so "12.7" gives 12 and "1e3" gives 1,
        // though numberFromValue reads the latter as 1000.
        long long n = std::strtoll(text.c_str(), &end, 10);
        return end == text.c_str() ? 0 : n;
    }
    auto d = numberFromValue(*value);
    if (!d || !std::isfinite(*d))
        return 0;
    // The limits lie slightly inside the int64_t range, about 9.22e18, so the cast below cannot
    // overflow.
    if (*d >= 9.2e18)
        return INT64_MAX;
    if (*d <= -9.2e18)
        return INT64_MIN;
    return static_cast<std::int64_t>(*d);
}

bool boolFromValue(const Json* value) {
    if (!value)
        return false;
    if (value->is_string()) {
        // The platform's boolean reading of text: "Y", "y", "T", "t" or a non-zero
        // number at the start.
        const std::string& text = value->get_ref<const std::string&>();
        std::size_t i = text.find_first_not_of(" \t\n\r");
        if (i == std::string::npos)
            return false;
        char c = text[i];
        if (c == 'Y' || c == 'y' || c == 'T' || c == 't')
            return true;
        if (c == '+' || c == '-')
            ++i;
        // Only the digits before any other character decide: "-05" is true, while "0.5" stops at
        // the dot and is false. The number 0.5, read below, is true.
        while (i < text.size() && text[i] == '0')
            ++i;
        return i < text.size() && text[i] >= '1' && text[i] <= '9';
    }
    auto d = numberFromValue(*value);
    return d && *d != 0;
}

// The fallback replaces a missing, null or container member, but not an empty string.
std::string string(const Json& object, std::string_view key, std::string fallback) {
    auto s = stringFromValue(get(object, key));
    return s ? *s : std::move(fallback);
}

std::optional<std::string> optionalString(const Json& object, std::string_view key) {
    return stringFromValue(get(object, key));
}

double number(const Json& object, std::string_view key, double fallback) {
    auto d = numberFromValue(get(object, key));
    return d ? *d : fallback;
}

std::int64_t integer(const Json& object, std::string_view key, std::int64_t fallback) {
    const Json* value = get(object, key);
    // Checked here because integerFromValue returns 0 both for no value and for a real zero. Text
    // without digits passes this test and gives 0, not the fallback.
    if (!value || !(value->is_number() || value->is_string() || value->is_boolean())) {
        return fallback;
    }
    return integerFromValue(value);
}

bool boolean(const Json& object, std::string_view key, bool fallback) {
    const Json* value = get(object, key);
    // The same test as in integer, since boolFromValue answers false when there is nothing to
    // read.
    if (!value || !(value->is_number() || value->is_string() || value->is_boolean())) {
        return fallback;
    }
    return boolFromValue(value);
}

// Accepts a null pointer, so the result of get can be passed in directly.
bool isDictionary(const Json* value) {
    return value && value->is_object();
}
bool isArray(const Json* value) {
    return value && value->is_array();
}

// Builds a copy without null members and elements, at every level. Later array elements move up,
// [1,null,2] becoming [1,2], and a container left empty stays: {"a":{"b":null}} gives {"a":{}}. A
// null passed in directly is returned as null. It recurses once per level, so its stack use
// follows the nesting that parse limits.
Json removingNulls(const Json& object) {
    if (object.is_object()) {
        Json result = Json::object();
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (!it->is_null())
                result[it.key()] = removingNulls(*it);
        }
        return result;
    }
    if (object.is_array()) {
        Json result = Json::array();
        for (const auto& element : object) {
            if (!element.is_null())
                result.push_back(removingNulls(element));
        }
        return result;
    }
    return object;
}

}  // namespace foundation::json
