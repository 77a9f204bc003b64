#pragma once

#include <memory>

#include "app/account/SettingMailBaseViewController.h"

namespace ui {
class Label;
}

// Tells that a confirmation mail was sent, and waits for the member to come back from
// the mail application: then back to the account settings, or on to the model change's
// help page when the mail was the model change's.
class SendConfirmMailViewController : public SettingMailBaseViewController {
  public:
    static constexpr const char* kStoryboardIdentifier = "SendConfirmMail";
    // The account settings' place on the settings stack.
    static constexpr std::size_t kAccountIndex = 2;

    explicit SendConfirmMailViewController(AccountPorts ports);
    ~SendConfirmMailViewController() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void viewDidUnload() override;

    // The first return to the foreground after the screen loaded.
    void whenBackFromMailbox();

    std::shared_ptr<ui::Label> descriptionLabel1() const { return descriptionLabel1_; }
    bool isWaiting() const { return waiting_; }

  private:
    void stopWaiting();

    bool waiting_ = false;
    std::shared_ptr<ui::Label> descriptionLabel1_;
};
