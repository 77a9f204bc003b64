/*
 * Guards the emoji-aware count against missing text, so callers can pass an optional straight
 * through.
 */
#include "app/support/InputValidateHelper.h"

#include "app/support/NSString+validation.h"

std::int32_t InputValidateHelper::countStrWithEmoji(const std::optional<std::string>& text) {
    if (!text || text->empty())
        return 0;
    return validation::numberOfEmoji(*text);
}
