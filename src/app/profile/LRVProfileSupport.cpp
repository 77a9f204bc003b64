#include "app/profile/LRVProfileSupport.h"

#include "app/service/ErrorManager.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVUserAccount.h"
#include "app/service/User.h"
#include "platform/ui/ProgressOverlay.h"

namespace LRVProfileSupport {

Json identifierJSON(const std::shared_ptr<User>& user) {
    return user && user->identifier() ? Json(*user->identifier()) : Json(nullptr);
}

bool isMember(const std::shared_ptr<User>& user) {
    return LRVAccountManager::currentAccount().hasSNSIdentifier(identifierJSON(user));
}

void showError(const foundation::Error& error) {
    ui::ProgressOverlay::showErrorWithStatus(
        ErrorManager::getErrorMessage(ErrorManager::getErrorCode(error)));
}

std::string decimal(std::optional<std::int64_t> count) {
    return std::to_string(count.value_or(0));
}

}  // namespace LRVProfileSupport
