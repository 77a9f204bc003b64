#pragma once

#include <cstdint>
#include <optional>
#include <string>

class InputValidateHelper {
  public:
    // The character count of validation::numberOfEmoji; 0 for nothing or "".
    static std::int32_t countStrWithEmoji(const std::optional<std::string>& text);
};
