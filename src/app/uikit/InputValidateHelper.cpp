/*
 * Counts the emoji in a text; a missing or empty text gives 0.
 */
#include "app/uikit/InputValidateHelper.h"

#include "app/uikit/NSString+validation.h"

std::int32_t InputValidateHelper::countStrWithEmoji(const std::optional<std::string>& text) {
    if (!text || text->empty())
        return 0;
    return validation::numberOfEmoji(*text);
}
