/*
 * Declares the screen as both a view controller and the delegate of its own text field, so editing
 * events and button taps arrive in one object. The ports come in through the constructor and stay
 * with the screen, while the views are made later, in viewDidLoad.
 */
#pragma once

#include <memory>
#include <utility>

#include "app/account/AccountPorts.h"
#include "app/uikit/SNSBaseViewController.h"
#include "platform/ui/TextField.h"

namespace ui {
class Button;
class Label;
class View;
}  // namespace ui

// The move to a new phone for a member without a verified e-mail address: the member
// enters one, the service sends a confirmation mail, and the confirmation-sent screen
// follows.
class SettingModelChangeViewController : public SNSBaseViewController,
                                         public ui::TextFieldDelegate {
  public:
    static constexpr const char* kStoryboardIdentifier = "SettingModelChange";
    // User defaults key, set to true once the confirmation mail has been sent.
    static constexpr const char* kFromModelChangeKey = "FROM_MODEL_CHANGE";

    explicit SettingModelChangeViewController(AccountPorts ports) : ports_(std::move(ports)) {}

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void tapCloseBtn(const std::shared_ptr<ui::Object>& sender) override;
    void textLocalize();

    void textFieldDidBeginEditing(ui::TextField& textField) override;
    void tapKeyboardClose(const std::shared_ptr<ui::Object>& sender);
    void tapPrivacyPolicyButton(const std::shared_ptr<ui::Object>& sender);
    void tapMailCompleteButton(const std::shared_ptr<ui::Object>& sender);
    // The social-network buttons move nothing.
    void tapFacebookButton(const std::shared_ptr<ui::Object>& sender) {}
    void tapTwitterButton(const std::shared_ptr<ui::Object>& sender) {}

    // Null before viewDidLoad has run and after the field has been released, so callers test the
    // result.
    std::shared_ptr<ui::TextField> mailAddressTextField() const {
        return mailAddressTextField_.lock();
    }
    std::shared_ptr<ui::Button> keyboardHideButton() const { return keyboardHideButton_.lock(); }

  private:
    // These references are weak because the view tree keeps the views alive; lock one for each use
    // and expect null.
    std::weak_ptr<ui::Label> decriptionLabel_;
    std::weak_ptr<ui::TextField> mailAddressTextField_;
    std::weak_ptr<ui::Button> privacyPolicyButton_;
    std::weak_ptr<ui::Button> mailCompleteButton_;
    std::weak_ptr<ui::Button> keyboardHideButton_;
    AccountPorts ports_;
};
