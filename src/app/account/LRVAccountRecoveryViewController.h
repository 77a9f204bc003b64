#pragma once

#include <memory>

#include "platform/ui/ViewController.h"

namespace ui {
class NavigationController;
}

// The entry screen of the account-recovery scene, shown when the stored account cannot
// be repaired.
class LRVAccountRecoveryViewController : public ui::ViewController {
  public:
    static constexpr const char* kStoryboardName = "LRVAccountRecovery";

    // The initial controller of the storyboard: a navigation controller whose first screen
    // is the entry screen.
    static std::shared_ptr<ui::NavigationController> recoveryNavigationViewControllerFromNib();
    // Registers the storyboard's scenes (once).
    static void registerStoryboard();

    void viewDidLoad() override;
};
