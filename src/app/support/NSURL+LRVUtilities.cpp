/*
 * Turns loosely typed text into URLs and reads facts back out of them. The overloads for plain
 * strings and C strings funnel into the optional one, so blank text ends as nullopt in one place.
 * Web addresses additionally have to pass a scheme check, and query strings become a dictionary of
 * decoded texts.
 */
#include "app/support/NSURL+LRVUtilities.h"

#include "app/support/NSString+LRVUtilities.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Text.h"

namespace LRVUtilities {

std::optional<foundation::URL> URLFromStringOrNil(const Json& value) {
    auto text = nonEmptyTrimmedStringOrNil(value);
    if (!text)
        return std::nullopt;
    return foundation::URL::parse(*text);
}
std::optional<foundation::URL> URLFromStringOrNil(const std::optional<std::string>& value) {
    auto text = nonEmptyTrimmedStringOrNil(value);
    if (!text)
        return std::nullopt;
    return foundation::URL::parse(*text);
}
std::optional<foundation::URL> URLFromStringOrNil(const std::string& value) {
    return URLFromStringOrNil(std::optional<std::string>(value));
}
std::optional<foundation::URL> URLFromStringOrNil(const char* value) {
    // Tested first because building a std::string from a null pointer is undefined.
    if (!value)
        return std::nullopt;
    return URLFromStringOrNil(std::optional<std::string>(value));
}

std::optional<std::string> webURLStringOrNil(const std::optional<std::string>& text) {
    if (!text)
        return std::nullopt;
    auto url = foundation::URL::parse(foundation::text::trimmed(*text));
    if (!url || (url->scheme() != "http" && url->scheme() != "https"))
        return std::nullopt;
    // The parsed URL's own text is returned, not the input, so surrounding whitespace is gone.
    return url->absoluteString();
}

bool isAssetsLibraryURL(const foundation::URL& url) {
    return url.scheme() == "assets-library";
}
bool isDataURL(const foundation::URL& url) {
    return url.scheme() == "data";
}

// With "a=1&b&a=2" the piece "b" has one part and is skipped, and the second "a" overwrites the
// first, giving {"a": "2"}.
Json queryValues(const foundation::URL& url) {
    Json values = Json::object();
    const auto& query = url.query();
    if (!query)
        return values;
    for (const auto& piece : foundation::text::split(*query, "&")) {
        auto parts = foundation::text::split(piece, "=");
        if (parts.size() < 2)
            continue;
        auto name = URLDecodedString(parts[0]);
        if (!name)
            continue;
        auto value = URLDecodedString(parts[1]);
        if (value) {
            values[*name] = *value;
        } else {
            // This also drops a value that an earlier piece gave the same name.
            values.erase(*name);
        }
    }
    return values;
}

}  // namespace LRVUtilities
