#pragma once

#include "app/uikit/RootSceneNavigation.h"
#include "platform/ui/ViewController.h"

// The first screen of the root scene. Loading its view starts the A/B-testing client and
// switches to the scene the user chose to see first: the camera when the user default
// "SettingFirstScreenCamera" is set, else the tab bar on its home tab.
class LRVRootViewController : public ui::ViewController {
  public:
    static constexpr const char* kFirstScreenCameraKey = RootSceneNavigation::kFirstScreenCameraKey;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    bool prefersStatusBarHidden() const override { return true; }
    bool automaticallyForwardAppearanceAndRotationMethodsToChildViewControllers() const {
        return true;
    }
};
