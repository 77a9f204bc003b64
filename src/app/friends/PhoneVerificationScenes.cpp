#include "app/friends/PhoneVerificationScenes.h"

#include "app/friends/AuthenticationSMSSendViewController.h"
#include "app/friends/AuthenticationSMSViewController.h"
#include "app/friends/AuthenticationTelViewController.h"
#include "app/friends/SelectCarrierTableViewController.h"
#include "app/friends/SelectNationTableViewController.h"
#include "app/uikit/BaseScreenSupport.h"
#include "app/uikit/ScreenHandOver.h"

void PhoneVerificationScenes::registerScenes(const FriendsPorts& ports) {
    constexpr const char* storyboard = AuthenticationSMSBaseViewController::kStoryboardName;
    using Entry = AuthenticationSMSSendViewController;
    ScreenHandOver::accept(&AuthenticationSMSViewController::receive);
    ScreenHandOver::accept(&AuthenticationTelViewController::receive);
    if (!BaseScreenSupport::registerSceneOnce(storyboard, Entry::kStoryboardIdentifier,
                                              [ports] { return std::make_shared<Entry>(ports); }))
        return;
    BaseScreenSupport::registerNavigationScene(storyboard, Entry::kNavigationIdentifier,
                                               Entry::kStoryboardIdentifier);
    BaseScreenSupport::registerSceneOnce<SelectCarrierTableViewController>(
        storyboard, SelectCarrierTableViewController::kStoryboardIdentifier);
    BaseScreenSupport::registerSceneOnce<SelectNationTableViewController>(
        storyboard, SelectNationTableViewController::kStoryboardIdentifier);
    BaseScreenSupport::registerSceneOnce(
        storyboard, AuthenticationSMSViewController::kStoryboardIdentifier,
        [ports] { return std::make_shared<AuthenticationSMSViewController>(ports); });
    BaseScreenSupport::registerSceneOnce(
        storyboard, AuthenticationTelViewController::kStoryboardIdentifier,
        [ports] { return std::make_shared<AuthenticationTelViewController>(ports); });
    BaseScreenSupport::registerPushSegues(
        storyboard, Entry::kStoryboardIdentifier,
        {{Entry::kCarrierSegue, SelectCarrierTableViewController::kStoryboardIdentifier},
         {Entry::kNationSegue, SelectNationTableViewController::kStoryboardIdentifier},
         {Entry::kCodeSegue, AuthenticationSMSViewController::kStoryboardIdentifier},
         {Entry::kVoiceSegue, AuthenticationTelViewController::kStoryboardIdentifier}});
    BaseScreenSupport::registerPushSegues(
        storyboard, AuthenticationSMSViewController::kStoryboardIdentifier,
        {{AuthenticationSMSViewController::kVoiceSegue,
          AuthenticationTelViewController::kStoryboardIdentifier}});
}
