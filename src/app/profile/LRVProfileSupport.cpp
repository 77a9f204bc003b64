#include "app/profile/LRVProfileSupport.h"

#include "app/service/User.h"
#include "app/support/ErrorManager.h"
#include "platform/foundation/Localization.h"
#include "platform/ui/Button.h"
#include "platform/ui/ProgressOverlay.h"

namespace LRVProfileSupport {

Json identifierJSON(const std::shared_ptr<User>& user) {
    // A missing user and a user without an identifier both give JSON null, so no number is made up
    // for them.
    return user && user->identifier() ? Json(*user->identifier()) : Json(nullptr);
}

void showError(const foundation::Error& error) {
    ui::ProgressOverlay::showErrorWithStatus(
        ErrorManager::getErrorMessage(ErrorManager::getErrorCode(error)));
}

std::string decimal(std::optional<std::int64_t> count) {
    return std::to_string(count.value_or(0));
}

void localizeCountButtons(const std::shared_ptr<ui::Button>& photo,
                          const std::shared_ptr<ui::Button>& follower,
                          const std::shared_ptr<ui::Button>& follow,
                          const std::shared_ptr<ui::Button>& likePhoto,
                          const std::shared_ptr<ui::Button>& setting) {
    // The table holds the addresses of the arguments, not copies of the pointers, so it must not
    // outlive this call.
    const std::pair<const std::shared_ptr<ui::Button>*, const char*> titles[] = {
        {&photo, "SNS_PROFILE_PHOTO_BUTTON"},   {&follower, "SNS_PROFILE_FOLLOWER_BUTTON"},
        {&follow, "SNS_PROFILE_FOLLOW_BUTTON"}, {&likePhoto, "SNS_PROFILE_LIKEPHOTO_BUTTON"},
        {&setting, "SNS_PROFILE_EDIT_TITLE"},
    };
    for (const auto& [button, key] : titles) {
        if (!*button)
            continue;
        (*button)->setTitle(foundation::localizedString(key), ui::ControlStateNormal);
        (*button)->setAccessibilityLabel(foundation::localizedString(key));
    }
}

void titleCountButtons(const std::shared_ptr<ui::Button>& photo,
                       const std::shared_ptr<ui::Button>& follower, const User* user) {
    // With a null user both counts are 0, and the buttons still get a title.
    const std::pair<const std::shared_ptr<ui::Button>*, std::pair<const char*, std::int64_t>>
        titles[] = {
            {&photo, {"SNS_PROFILE_PHOTO_BUTTON", user ? user->photosCount().value_or(0) : 0}},
            {&follower,
             {"SNS_PROFILE_FOLLOWER_BUTTON", user ? user->followersCount().value_or(0) : 0}},
        };
    for (const auto& [button, title] : titles) {
        if (!*button)
            continue;
        // The count picks the form of the text, so 1 and 2 can read differently. The accessibility
        // label gets the same text.
        const std::string text = foundation::localizedStringForCount(title.first, title.second);
        (*button)->setTitle(text, ui::ControlStateNormal);
        (*button)->setAccessibilityLabel(text);
    }
}

}  // namespace LRVProfileSupport
