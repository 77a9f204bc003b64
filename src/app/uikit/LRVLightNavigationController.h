#pragma once

#include <memory>

#include "platform/ui/NavigationController.h"

// The navigation controller of the modal screens with the light bar: the class styles the
// bars it contains (and only those) the first time it is used.
class LRVLightNavigationController : public ui::NavigationController {
  public:
    LRVLightNavigationController();
    explicit LRVLightNavigationController(const std::shared_ptr<ui::ViewController>& root);

    ui::StatusBarStyle preferredStatusBarStyle() const override;

    // The class-wide bar style; runs once (again after class-wide values were reset).
    static void initializeAppearance();
};
