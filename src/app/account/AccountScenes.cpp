/*
 * Registers the account feature's scenes under storyboard names and identifiers, so that screens
 * can be made by name and linked by segues. The settings menu and the member's account are
 * registered here, while the other screens register themselves when called. The factories here
 * that need the ports keep a copy of them, and as its members are shared pointers the screens they
 * make work on the same services.
 */
#include "app/account/AccountScenes.h"

#include "app/account/AccountPorts.h"
#include "app/account/AccountRefreshViewController.h"
#include "app/account/LRVAccountRecoveryViewController.h"
#include "app/account/LRVInquiryCategoriesViewController.h"
#include "app/account/LRVRegistrationScenes.h"
#include "app/account/LRVSettingScenes.h"
#include "app/account/SettingMailBaseViewController.h"
#include "app/account/SettingSNSAccountViewController.h"
#include "app/account/SettingTileViewController.h"
#include "app/uikit/BaseScreenSupport.h"
#include "app/uikit/ScreenHandOver.h"
#include "platform/ui/Storyboard.h"

namespace {

// Names the menu's navigation scene, and its presence also marks the menu as registered.
constexpr const char* kSettingNavigation = "SettingNavigation";

void registerSettingsMenu(const AccountPorts& ports) {
    using Tile = SettingTileViewController;
    // Leaving here also skips the hand-over below, so a repeated call does not add the receiver
    // twice.
    if (ui::Storyboard::hasScene(Tile::kStoryboardName, kSettingNavigation))
        return;
    // The ports are captured by value because the factory is called long after the caller's
    // reference may have gone.
    ui::Storyboard::registerScene(Tile::kStoryboardName, Tile::kStoryboardIdentifier,
                                  [ports] { return std::make_shared<Tile>(ports); });
    BaseScreenSupport::registerNavigationScene(Tile::kStoryboardName, kSettingNavigation,
                                               Tile::kStoryboardIdentifier, true);
    ScreenHandOver::accept(&Tile::receive);
}

void registerMemberAccount(const AccountPorts& ports) {
    using Account = SettingSNSAccountViewController;
    constexpr const char* kName = Account::kStoryboardName;
    // A false result means the scene was there before, and its navigation scene and segues with
    // it, so the rest is skipped.
    if (!BaseScreenSupport::registerSceneOnce(kName, Account::kStoryboardIdentifier,
                                              [ports] { return std::make_shared<Account>(ports); }))
        return;
    BaseScreenSupport::registerNavigationScene(kName, Account::kNavigationIdentifier,
                                               Account::kStoryboardIdentifier);
    // The public ID screen, reached from the account by its own segue.
    BaseScreenSupport::registerSceneOnce(kName, Account::kLirvaneIDSegue, [] {
        // The public ID screen belongs to the settings menu's storyboard.
        return BaseScreenSupport::instantiate(SettingTileViewController::kStoryboardName,
                                              SettingSNSAccountViewController::kLirvaneIDSegue);
    });
    // Each pair links a segue to the scene it pushes; here both go by the same identifier.
    BaseScreenSupport::registerPushSegues(
        kName, Account::kStoryboardIdentifier,
        {{Account::kMailRegisterSegue, Account::kMailRegisterSegue},
         {Account::kMailChangerSegue, Account::kMailChangerSegue},
         {Account::kLirvaneIDSegue, Account::kLirvaneIDSegue}});
}

}  // namespace

void AccountScenes::registerScenes(const AccountPorts& ports) {
    LRVSettingScenes::registerScenes(ports);
    registerSettingsMenu(ports);
    registerMemberAccount(ports);
    SettingMailBaseViewController::registerStoryboard(ports);
    AccountRefreshViewController::registerStoryboard();
    LRVAccountRecoveryViewController::registerStoryboard();
    LRVInquiryCategoriesViewController::registerStoryboard(ports);
    LRVRegistrationScenes::registerStoryboard(ports);
}
