#pragma once

#include "app/uikit/SNSBaseViewController.h"

// The root screen of the "other" tab: the initial screen of the storyboard
// "UserSettingStoryboard", inside that tab's navigation controller.
class SettingTileViewController : public SNSBaseViewController {
  public:
    static constexpr const char* kStoryboardName = "UserSettingStoryboard";

    // Registers the storyboard's scenes (once).
    static void registerStoryboard();

    void viewDidLoad() override;

    // The incentive wallpaper group to open when the menu next appears (0: none).
    long wgIdentifier() const { return wgIdentifier_; }
    void setWgIdentifier(long identifier) { wgIdentifier_ = identifier; }

  private:
    long wgIdentifier_ = 0;
};
