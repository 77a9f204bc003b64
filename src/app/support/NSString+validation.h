#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Checks of what the user types into names and addresses.
namespace validation {

// Without spaces and tabs at either end (line ends stay).
std::string stringByTrimmingWhitespaceCharacter(std::string_view text);
// The number of characters as the user sees them: a character outside the basic plane
// counts one, a flag of two regional indicators one, a keycap mark nothing.
std::int32_t numberOfEmoji(std::string_view text);
bool checkNumberOfCharactersCount(std::string_view text, std::int32_t limit);
// ASCII only, and the whole text matches the e-mail pattern.
bool validationOfEmail(std::string_view text);

}  // namespace validation
