#pragma once

#include <string>

#include "platform/foundation/JsonFwd.h"

namespace model {

// The member `key` of a dictionary; with `isNullToNil` a JSON null reads as absent.
// nullptr when absent or when `dictionary` is not a dictionary.
const Json* objectForKey(const Json& dictionary, const std::string& key, bool isNullToNil);

}  // namespace model
