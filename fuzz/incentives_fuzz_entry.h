#pragma once

// One fuzz input: a service answer read by the incentive registry (the repair's list and a
// refused report's error), so neither can be made to fail by what the service sends. The
// libFuzzer program and the corpus test both call fuzzOneInput.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/points/IncentiveDataManager.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Json.h"

namespace incentivesfuzz {

inline int fuzzOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto value = foundation::json::parse(text);
    if (!value)
        return 0;
    (void)IncentiveDataManager::repairEntries(*value);
    (void)IncentiveDataManager::checkErrorCode(foundation::Error("Lirvane", 400, *value));
    return 0;
}

}  // namespace incentivesfuzz
