#pragma once

#include <cstdint>

#include "platform/foundation/Error.h"

namespace LRVInternalErrorUtility {

// An error of the internal domain with `code`, described by LRVInternalError.
foundation::Error errorWithInternalErrorCode(std::uint32_t code);

}  // namespace LRVInternalErrorUtility
