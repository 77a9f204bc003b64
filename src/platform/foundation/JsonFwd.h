#pragma once

// The JSON value type without its definition, for headers that only take or give a `Json` by
// reference or pointer: the full library (Json.h) is the heaviest header of the project, parsed
// again by every translation unit that includes it. Their .cpp files, and whatever uses a value,
// include Json.h. `nlohmann::json` is `basic_json<>` with defaulted template arguments, which
// only the library's own forward header may declare.
#include <nlohmann/json_fwd.hpp>

using Json = nlohmann::json;
