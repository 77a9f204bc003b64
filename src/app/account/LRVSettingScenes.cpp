/*
 * Registers the settings, terms, support and licence screens with the storyboard registry, so that
 * they can be opened by storyboard name and identifier. Screens that need the account ports get a
 * factory holding a copy of them; the others are built without arguments. Navigation scenes wrap
 * some of the screens, and segues join them within a storyboard. The whole set is registered in
 * one pass, and a later call stops at the first check.
 */
#include "app/account/LRVSettingScenes.h"

#include "app/account/AccountPorts.h"
#include "app/account/FAQViewController.h"
#include "app/account/LRVRomSettingViewController.h"
#include "app/account/NewSettingViewController.h"
#include "app/account/SNSTermOfUseOfView.h"
#include "app/account/SNSTermOfUsePolicyOfView.h"
#include "app/account/SettingFirstScreenViewController.h"
#include "app/account/SettingLirvaneIDViewController.h"
#include "app/account/SettingModelChangeHelpViewController.h"
#include "app/account/SettingModelChangeViewController.h"
#include "app/account/SettingSNSNotificationViewController.h"
#include "app/account/SettingSNSViewController.h"
#include "app/account/SettingStaffCreditViewController.h"
#include "app/account/SettingTileViewController.h"
#include "app/account/ShowLicenseViewController.h"
#include "app/account/SupportViewController.h"
#include "app/social/handover/FiltersHandOvers.h"
#include "app/uikit/BaseScreenSupport.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"

namespace {

using ui::Storyboard;

// A scene is known by its storyboard name together with its identifier, and each segue below names
// its source and its destination within one storyboard, so a screen moved to another storyboard
// must take its segues along.
constexpr const char* kUserSetting = "UserSettingStoryboard";
constexpr const char* kSetting = "SettingStoryboard";
constexpr const char* kMain = "MainStoryboard";

// Screen needs a default constructor and both identifiers, kStoryboardIdentifier for the screen
// itself and kNavigationIdentifier for the navigation controller that opens on it.
template <class Screen>
void registerNavigated(const char* storyboard) {
    BaseScreenSupport::registerSceneOnce<Screen>(storyboard, Screen::kStoryboardIdentifier);
    BaseScreenSupport::registerNavigationScene(storyboard, Screen::kNavigationIdentifier,
                                               Screen::kStoryboardIdentifier);
}

// A screen that takes the feature's ports.
template <class Screen>
bool registerWithPorts(const char* storyboard, const char* identifier, const AccountPorts& ports) {
    // The ports are captured by value because the factory outlives this call and the caller's
    // reference. Each screen it builds is constructed from that stored copy. The result of
    // registerSceneOnce is passed on for callers that register more only on success.
    return BaseScreenSupport::registerSceneOnce(
        storyboard, identifier, [ports] { return std::make_shared<Screen>(ports); });
}

// A screen that takes the feature's ports, and the navigation that opens on it.
template <class Screen>
void registerNavigatedWithPorts(const char* storyboard, const AccountPorts& ports) {
    // The result is ignored here: the navigation scene is registered whatever registerWithPorts
    // answers, unlike for the support and new settings screens below.
    registerWithPorts<Screen>(storyboard, Screen::kStoryboardIdentifier, ports);
    BaseScreenSupport::registerNavigationScene(storyboard, Screen::kNavigationIdentifier,
                                               Screen::kStoryboardIdentifier);
}

}  // namespace

void LRVSettingScenes::registerScenes(const AccountPorts& ports) {
    // One scene stands for the whole set, so this test must name a scene that this function
    // registers itself. If SettingSNSViewController were dropped from the list below, the check
    // would no longer stop a second pass, which would register the segues again.
    if (Storyboard::hasScene(kUserSetting, SettingSNSViewController::kStoryboardIdentifier))
        return;
    registerWithPorts<SettingSNSViewController>(
        kUserSetting, SettingSNSViewController::kStoryboardIdentifier, ports);
    registerWithPorts<SettingSNSNotificationViewController>(
        kUserSetting, SettingSNSNotificationViewController::kStoryboardIdentifier, ports);
    registerWithPorts<LRVRomSettingViewController>(
        kUserSetting, LRVRomSettingViewController::kStoryboardIdentifier, ports);
    registerWithPorts<SettingModelChangeViewController>(
        kUserSetting, SettingModelChangeViewController::kStoryboardIdentifier, ports);
    registerWithPorts<SettingModelChangeHelpViewController>(
        kUserSetting, SettingModelChangeHelpViewController::kStoryboardIdentifier, ports);
    // Each pair is a segue identifier and the scene it pushes: "SettingModelChange" performed from
    // the tile screen opens SettingModelChangeViewController. Both destinations are registered
    // just above in the same storyboard.
    BaseScreenSupport::registerPushSegues(
        kUserSetting, SettingTileViewController::kStoryboardIdentifier,
        {{"SettingModelChange", SettingModelChangeViewController::kStoryboardIdentifier},
         {"SettingModelChangeHelp", SettingModelChangeHelpViewController::kStoryboardIdentifier}});
    registerWithPorts<SettingLirvaneIDViewController>(
        kUserSetting, SettingLirvaneIDViewController::kStoryboardIdentifier, ports);
    registerNavigated<SettingFirstScreenViewController>(kUserSetting);
    registerNavigated<SettingStaffCreditViewController>(kUserSetting);
    // The filter order screen of the filter engine, under the settings' own name.
    BaseScreenSupport::registerSceneOnce(
        kUserSetting, "SettingFilterOrderView", []() -> std::shared_ptr<ui::ViewController> {
            // The other storyboard is looked up when the screen is built, not during registration,
            // so the filter scenes need not be registered before these. If that storyboard is not
            // found, the factory yields null.
            auto storyboard = Storyboard::storyboardWithName(FiltersHandOvers::kStoryboardName);
            return storyboard ? storyboard->instantiateViewControllerWithIdentifier(
                                    FiltersHandOvers::kFilterOrderIdentifier)
                              : nullptr;
        });
    Storyboard::registerSegue(kUserSetting, SettingTileViewController::kStoryboardIdentifier,
                              "SettingSNSSetting", SettingSNSViewController::kStoryboardIdentifier,
                              ui::SegueKind::Push);
    // "RomSetting" is both the segue's identifier and the value of the scene's
    // kStoryboardIdentifier. The two are separate keys, so renaming one does not rename the other.
    Storyboard::registerSegue(kUserSetting, SettingTileViewController::kStoryboardIdentifier,
                              "RomSetting", LRVRomSettingViewController::kStoryboardIdentifier,
                              ui::SegueKind::Push);
    // The filter order is presented modally, while the other segues from this screen push. Its
    // destination is the plain string given to registerSceneOnce above, and the two must stay
    // equal.
    Storyboard::registerSegue(kUserSetting, SettingSNSViewController::kStoryboardIdentifier,
                              "SettingFilterOrder", "SettingFilterOrderView", ui::SegueKind::Modal);
    BaseScreenSupport::registerPushSegues(
        kUserSetting, SettingSNSViewController::kStoryboardIdentifier,
        {{"SettingSNSNotification", SettingSNSNotificationViewController::kStoryboardIdentifier},
         {"SettingLirvaneID", SettingLirvaneIDViewController::kStoryboardIdentifier}});

    registerNavigated<SNSTermOfUseOfView>(kSetting);
    // The policy screen takes the ports, while the terms screen that leads to it is built without
    // them. It is also registered with a navigation of its own, so it can open by itself as well
    // as through kPolicySegue.
    registerNavigatedWithPorts<SNSTermOfUsePolicyOfView>(kSetting, ports);
    BaseScreenSupport::registerPushSegues(
        kSetting, SNSTermOfUseOfView::kStoryboardIdentifier,
        {{SNSTermOfUseOfView::kPolicySegue, SNSTermOfUsePolicyOfView::kStoryboardIdentifier}});

    // The navigation scene is added only when registerWithPorts answers true, so the two
    // registrations go together; on false this call leaves the navigation scene untouched.
    if (registerWithPorts<SupportViewController>(
            kMain, SupportViewController::kStoryboardIdentifier, ports))
        BaseScreenSupport::registerNavigationScene(kMain,
                                                   SupportViewController::kNavigationIdentifier,
                                                   SupportViewController::kStoryboardIdentifier);
    registerNavigatedWithPorts<FAQViewController>(kMain, ports);
    registerNavigated<ShowLicenseViewController>(kMain);
    // The same condition as for the support screen: without a successful registration of the
    // screen, no navigation is registered for it here.
    if (registerWithPorts<NewSettingViewController>(
            kMain, NewSettingViewController::kStoryboardIdentifier, ports))
        BaseScreenSupport::registerNavigationScene(kMain,
                                                   NewSettingViewController::kNavigationIdentifier,
                                                   NewSettingViewController::kStoryboardIdentifier);
}
