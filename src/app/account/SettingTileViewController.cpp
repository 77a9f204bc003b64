#include "app/account/SettingTileViewController.h"

#include "app/account/LRVSettingScenes.h"
#include "app/shell/LRVStoryboards.h"
#include "platform/foundation/Localization.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"

namespace {

constexpr const char* kSettingNavigation = "SettingNavigation";

}  // namespace

void SettingTileViewController::registerStoryboard() {
    LRVSettingScenes::registerScenes();
    if (ui::Storyboard::hasScene(kStoryboardName, kSettingNavigation))
        return;
    ui::Storyboard::registerScene(kStoryboardName, kStoryboardIdentifier,
                                  [] { return std::make_shared<SettingTileViewController>(); });
    LRVStoryboards::registerNavigationScene(kStoryboardName, kSettingNavigation,
                                            kStoryboardIdentifier, true);
}

void SettingTileViewController::viewDidLoad() {
    SNSBaseViewController::viewDidLoad();
    // The root of its tab: nothing to close.
    setCustomizeBackBtn(true);
    setTitle(foundation::localizedString("SNS_TAB_MENU_OTHER"));
}
