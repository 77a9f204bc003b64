#pragma once

#include <optional>
#include <string>

#include "platform/foundation/JsonFwd.h"
#include "platform/foundation/URL.h"

namespace LRVUtilities {

// A URL from the trimmed text; nullopt for a non-text or blank value or a refused text.
std::optional<foundation::URL> URLFromStringOrNil(const Json& value);
std::optional<foundation::URL> URLFromStringOrNil(const std::optional<std::string>& value);
std::optional<foundation::URL> URLFromStringOrNil(const std::string& value);
std::optional<foundation::URL> URLFromStringOrNil(const char* value);

// The absolute text of a web address (http or https) in the trimmed text; nullopt for
// anything else. Pictures named by the service or a network are fetched only from these.
std::optional<std::string> webURLStringOrNil(const std::optional<std::string>& text);

bool isAssetsLibraryURL(const foundation::URL& url);
bool isDataURL(const foundation::URL& url);
// The query's name → value pairs (a dictionary of texts): pieces split at "&" and "=",
// both parts percent-decoded; pieces without "=" are skipped, later names win, a value
// that does not decode removes the name, and a name that does not decode is skipped.
Json queryValues(const foundation::URL& url);

}  // namespace LRVUtilities
