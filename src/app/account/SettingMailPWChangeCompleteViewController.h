#pragma once

#include <memory>

#include "app/account/SettingMailBaseViewController.h"

namespace ui {
class Button;
class Label;
}  // namespace ui

// Tells that the password was changed; leads back to the account settings.
class SettingMailPWChangeCompleteViewController : public SettingMailBaseViewController {
  public:
    static constexpr const char* kStoryboardIdentifier = "SettingMailPWChangeComplete";
    // The account settings' place on the settings stack.
    static constexpr std::size_t kAccountIndex = 2;

    explicit SettingMailPWChangeCompleteViewController(AccountPorts ports);
    ~SettingMailPWChangeCompleteViewController() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void tapBackBtn();

    std::shared_ptr<ui::Label> descriptionLabel1() const { return descriptionLabel1_; }
    std::shared_ptr<ui::Button> doneButton() const { return doneButton_; }

  private:
    std::shared_ptr<ui::Label> descriptionLabel1_;
    // The bar offers no way back: this one returns to the account settings.
    std::shared_ptr<ui::Button> doneButton_;
};
