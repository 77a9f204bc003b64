/*
 * Declares the password mail screen as a view controller that is also the delegate of its own text
 * field. The view callbacks build and lay out the controls, the tap methods answer the buttons,
 * and the accessors hand out the same shared pointers the screen itself uses.
 */
#pragma once

#include <memory>

#include "app/account/LRVSNSViewController.h"
#include "platform/ui/TextField.h"

namespace ui {
class Button;
class Label;
}  // namespace ui

// Asks the service to mail a password-reset link to a member's address; pushed from the
// login screen, and left by popping it after the answer or on cancel.
class LRVForgetPasswordViewController : public LRVSNSViewController, public ui::TextFieldDelegate {
  public:
    LRVForgetPasswordViewController();
    ~LRVForgetPasswordViewController() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

    void tapSendButton(const std::shared_ptr<ui::Button>& sender);
    void tapCancelButton(const std::shared_ptr<ui::Button>& sender);
    void tapHandler() override;
    void initializeButtons();
    void localize();
    // Static because it works on the field passed in and on no state of the screen.
    static void setTextFieldToLeftAlign(ui::TextField& textField);
    void setFontAndTextColor();

    bool textFieldShouldReturn(ui::TextField& textField) override;
    void textFieldDidBeginEditing(ui::TextField& textField) override;
    void textFieldDidEndEditing(ui::TextField& textField) override;

    // The accessors return null until loadView has created the controls.
    std::shared_ptr<ui::TextField> mailTextField() const { return mailTextField_; }
    std::shared_ptr<ui::Label> descriptionLabel1() const { return descriptionLabel1_; }
    std::shared_ptr<ui::Label> descriptionLabel2() const { return descriptionLabel2_; }
    std::shared_ptr<ui::Button> sendBtn() const { return sendBtn_; }
    std::shared_ptr<ui::Button> cancelBtn() const { return cancelBtn_; }

  private:
    std::shared_ptr<ui::TextField> mailTextField_;
    std::shared_ptr<ui::Label> descriptionLabel1_;
    std::shared_ptr<ui::Label> descriptionLabel2_;
    std::shared_ptr<ui::Button> sendBtn_;
    std::shared_ptr<ui::Button> cancelBtn_;
    // Parent of the five controls; layout moves this one view and they go with it.
    std::shared_ptr<ui::View> content_;
};
