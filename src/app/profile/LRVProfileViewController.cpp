#include "app/profile/LRVProfileViewController.h"

#include "app/service/User.h"
#include "platform/ui/Storyboard.h"

namespace {

constexpr const char* kStoryboardName = "MainStoryboard";

}  // namespace

void LRVProfileViewController::registerScene() {
    if (ui::Storyboard::hasScene(kStoryboardName, kStoryboardIdentifier))
        return;
    ui::Storyboard::registerScene(kStoryboardName, kStoryboardIdentifier,
                                  [] { return std::make_shared<LRVProfileViewController>(); });
}

std::shared_ptr<LRVProfileViewController> LRVProfileViewController::defaultViewController() {
    registerScene();
    auto storyboard = ui::Storyboard::storyboardWithName(kStoryboardName);
    if (!storyboard)
        return nullptr;
    return std::dynamic_pointer_cast<LRVProfileViewController>(
        storyboard->instantiateViewControllerWithIdentifier(kStoryboardIdentifier));
}

void LRVProfileViewController::prepareWithUser(const std::shared_ptr<User>& user) {
    user_ = user;
}

void LRVProfileViewController::prepareWithUser(const std::shared_ptr<User>& user,
                                               unsigned long withSelectedTabType) {
    prepareWithUser(user);
    if (user && user->isSeller())
        selectedTabType_ = withSelectedTabType;
}

void LRVProfileViewController::prepareForURLSchemeWithUser(const std::shared_ptr<User>& user) {
    prepareWithUser(user, 1);
}
