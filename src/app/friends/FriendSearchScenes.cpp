/*
 * Registers the friend search's screens with the storyboard, each as a factory that builds the
 * screen with the ports, and joins them by push segues. From the menu the user reaches the search
 * by ID or by QR code; the QR screen leads on to the reader, and the reader to the result. The
 * phone verification adds its own scenes at the end. Segues name their target by identifier, so an
 * identifier has to match between the segue and the scene.
 */
#include "app/friends/FriendSearchScenes.h"

#include "app/friends/FriendsPorts.h"
#include "app/friends/PhoneVerificationScenes.h"
#include "app/friends/SettingFriendDetailViewController.h"
#include "app/friends/SettingFriendReadQRViewController.h"
#include "app/friends/SettingFriendResultQRViewController.h"
#include "app/friends/SettingFriendSearchIDViewController.h"
#include "app/friends/SettingFriendSearchQRViewController.h"
#include "app/friends/SettingFriendViewController.h"
#include "app/uikit/BaseScreenSupport.h"
#include "app/uikit/ScreenHandOver.h"

namespace {

constexpr const char* kStoryboard = "UserSettingStoryboard";

}  // namespace

// Each factory captures the ports by value because it runs later, when the caller's reference may
// no longer be valid.
void FriendSearchScenes::registerScenes(const FriendsPorts& ports) {
    // The menu, top screen of its own navigation controller, and what it opens.
    if (BaseScreenSupport::registerSceneOnce(
            kStoryboard, SettingFriendViewController::kScreenIdentifier,
            [ports] { return std::make_shared<SettingFriendViewController>(ports); })) {
        // The navigation scene wraps the menu: kStoryboardIdentifier names the navigation
        // controller and kScreenIdentifier the menu inside it. The segues below start from the
        // menu, so they use the latter.
        BaseScreenSupport::registerNavigationScene(
            kStoryboard, SettingFriendViewController::kStoryboardIdentifier,
            SettingFriendViewController::kScreenIdentifier);
        BaseScreenSupport::registerPushSegues(
            kStoryboard, SettingFriendViewController::kScreenIdentifier,
            {{"SettingSearchQR", SettingFriendSearchQRViewController::kStoryboardIdentifier},
             {"SettingSearchID", SettingFriendSearchIDViewController::kStoryboardIdentifier}});
    }
    BaseScreenSupport::registerSceneOnce(
        kStoryboard, SettingFriendSearchIDViewController::kStoryboardIdentifier,
        [ports] { return std::make_shared<SettingFriendSearchIDViewController>(ports); });
    // Stands outside any check, so it runs on each call of registerScenes(). It names receive() as
    // the method that takes the invitation list's hand-over.
    ScreenHandOver::accept(&SettingFriendDetailViewController::receive);
    BaseScreenSupport::registerSceneOnce(
        kStoryboard, SettingFriendDetailViewController::kStoryboardIdentifier,
        [ports] { return std::make_shared<SettingFriendDetailViewController>(ports); });
    // The segue is added only when registerSceneOnce() returns true, which ties it to the
    // registration of its source scene; a repeated call does not add it a second time.
    if (BaseScreenSupport::registerSceneOnce(
            kStoryboard, SettingFriendSearchQRViewController::kStoryboardIdentifier,
            [ports] { return std::make_shared<SettingFriendSearchQRViewController>(ports); }))
        BaseScreenSupport::registerPushSegues(
            kStoryboard, SettingFriendSearchQRViewController::kStoryboardIdentifier,
            {{SettingFriendSearchQRViewController::kReadSegue,
              SettingFriendReadQRViewController::kStoryboardIdentifier}});
    if (BaseScreenSupport::registerSceneOnce(
            kStoryboard, SettingFriendReadQRViewController::kStoryboardIdentifier,
            [ports] { return std::make_shared<SettingFriendReadQRViewController>(ports); }))
        BaseScreenSupport::registerPushSegues(
            kStoryboard, SettingFriendReadQRViewController::kStoryboardIdentifier,
            {{SettingFriendReadQRViewController::kResultSegue,
              SettingFriendResultQRViewController::kStoryboardIdentifier}});
    BaseScreenSupport::registerSceneOnce(
        kStoryboard, SettingFriendResultQRViewController::kStoryboardIdentifier,
        [ports] { return std::make_shared<SettingFriendResultQRViewController>(ports); });
    PhoneVerificationScenes::registerScenes(ports);
}
