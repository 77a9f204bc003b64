#pragma once

#include "app/uikit/SNSBaseViewController.h"

// The root screen of the "other" tab: the initial screen of the storyboard
// "UserSettingStoryboard", inside that tab's navigation controller.
class SettingTileViewController : public SNSBaseViewController {
  public:
    static constexpr const char* kStoryboardName = "UserSettingStoryboard";
    static constexpr const char* kStoryboardIdentifier = "SettingTile";

    // Registers the storyboard's scenes (once).
    static void registerStoryboard();

    void viewDidLoad() override;
};
