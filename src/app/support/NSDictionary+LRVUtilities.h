#pragma once

#include <string>

#include "platform/foundation/JsonFwd.h"

namespace LRVUtilities {

// "name=value" per entry, both URL-encoded (the value from its text form), joined by "&".
std::string URLParametersString(const Json& dictionary);

}  // namespace LRVUtilities
