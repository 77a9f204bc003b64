#include "app/friends/FriendSearchSupport.h"

#include "app/service/ErrorManager.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVUserAccount.h"
#include "platform/ui/ProgressOverlay.h"

namespace FriendSearchSupport {

Json currentIdentity() {
    auto identifier = LRVAccountManager::currentAccount().SNSIdentifier();
    return identifier ? Json(*identifier) : Json();
}

void showCodeError(const foundation::Error& error) {
    ui::ProgressOverlay::showErrorWithStatus(
        ErrorManager::getErrorMessage(ErrorManager::getErrorCode(error)));
}

}  // namespace FriendSearchSupport
