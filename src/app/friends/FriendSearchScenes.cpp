#include "app/friends/FriendSearchScenes.h"

#include "app/friends/SettingFriendDetailViewController.h"
#include "app/friends/SettingFriendReadQRViewController.h"
#include "app/friends/SettingFriendResultQRViewController.h"
#include "app/friends/SettingFriendSearchIDViewController.h"
#include "app/friends/SettingFriendSearchQRViewController.h"
#include "app/uikit/BaseScreenSupport.h"

namespace {

constexpr const char* kStoryboard = "UserSettingStoryboard";

}  // namespace

void FriendSearchScenes::registerScenes() {
    SettingFriendSearchIDViewController::registerScene();
    SettingFriendDetailViewController::registerScene();
    if (BaseScreenSupport::registerSceneOnce<SettingFriendSearchQRViewController>(
            kStoryboard, SettingFriendSearchQRViewController::kStoryboardIdentifier))
        BaseScreenSupport::registerPushSegues(
            kStoryboard, SettingFriendSearchQRViewController::kStoryboardIdentifier,
            {{SettingFriendSearchQRViewController::kReadSegue,
              SettingFriendReadQRViewController::kStoryboardIdentifier}});
    if (BaseScreenSupport::registerSceneOnce<SettingFriendReadQRViewController>(
            kStoryboard, SettingFriendReadQRViewController::kStoryboardIdentifier))
        BaseScreenSupport::registerPushSegues(
            kStoryboard, SettingFriendReadQRViewController::kStoryboardIdentifier,
            {{SettingFriendReadQRViewController::kResultSegue,
              SettingFriendResultQRViewController::kStoryboardIdentifier}});
    BaseScreenSupport::registerSceneOnce<SettingFriendResultQRViewController>(
        kStoryboard, SettingFriendResultQRViewController::kStoryboardIdentifier);
}
