#pragma once

#include <memory>

#include "platform/ui/ViewController.h"

namespace ui {
class Button;
class Label;
}  // namespace ui

// The recovery's way out without the account: after a confirmation the device's account
// goes back to the device-only level, with no request to the service, and the application
// starts over in the camera scene.
class LRVAccountRecoveryDeleteAccountViewController : public ui::ViewController {
  public:
    static constexpr const char* kStoryboardIdentifier = "AccountRecoveryDeleteAccount";
    static constexpr double kSceneSwitchDelay = 0.5;

    void viewDidLoad() override;

    void tapDeleteAccountButton(const std::shared_ptr<ui::Button>& sender);

    std::shared_ptr<ui::Button> deleteAccountButton() const { return deleteAccountButton_.lock(); }
    std::shared_ptr<ui::Label> informationLabel() const { return informationLabel_.lock(); }

  private:
    void deleteAccount();

    std::weak_ptr<ui::Button> deleteAccountButton_;
    std::weak_ptr<ui::Label> informationLabel_;
};
