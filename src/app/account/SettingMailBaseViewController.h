#pragma once

#include <optional>
#include <string>

#include "app/account/AccountPorts.h"
#include "app/uikit/SNSBaseViewController.h"

namespace foundation {
struct Error;
}
namespace ui {
class Button;
class Label;
class TextField;
class View;
}  // namespace ui

// The base of the e-mail and password screens of the account settings: the address the
// screens hand on to each other, the rules for addresses and passwords, and their look.
class SettingMailBaseViewController : public SNSBaseViewController {
  public:
    static constexpr const char* kStoryboardName = "SettingAccountStoryboard";
    // Where the member came from, for the usage stamps of the next screen.
    static constexpr const char* kPrevScreenTrackerKey = "KEY_PREV_SCREEN_TRACKER_FOR_USERLOG";
    // YES once the model change has sent its confirmation mail.
    static constexpr const char* kFromModelChangeKey = "FROM_MODEL_CHANGE";

    // Password results.
    static constexpr int kPasswordValid = 0;
    static constexpr int kPasswordBadLength = -1;
    static constexpr int kPasswordBadCharacters = -2;
    static constexpr int kPasswordSameAsName = -3;

    // Registers the storyboard's scenes and segues (once); each screen gets `ports`.
    static void registerStoryboard(const AccountPorts& ports);

    explicit SettingMailBaseViewController(AccountPorts ports);

    void viewDidLoad() override;

    // ASCII, and an address as a whole (at most 254 characters, the most an address can
    // have).
    static bool validateEmail(const std::optional<std::string>& text);
    // 6 to 20 UTF-16 units, ASCII letters and digits, not the address nor the public ID.
    int validatePassword(const std::string& text) const;
    // As validatePassword, and at least one letter and one digit.
    int validatePasswordWhenRegister(const std::string& text) const;
    // Text starts 10 points in from the field's left edge.
    static void setTextFieldToLeftAlign(ui::TextField& textField);
    // The input fields' look: the system font of 14 and the left margin.
    static void styleTextField(ui::TextField& textField);
    static graphics::Color commentColor();
    // The forgotten-password page's texts and the address field's keyboard, shared by the
    // registration flow's page and the settings' one.
    static void localizeForgottenPasswordPage(ui::TextField& address, ui::Label& description1,
                                              ui::Label& description2, ui::Button& send,
                                              ui::Button& cancel);

    const std::optional<std::string>& mailAddress() const { return mailAddress_; }
    void setMailAddress(const std::optional<std::string>& address) { mailAddress_ = address; }

  protected:
    const AccountPorts& ports() const { return ports_; }
    // Moves the screen's view up (negative) or down, for the keyboard, in 0.25 s.
    void moveView(double by);
    // The screens' root view: a phone screen that follows its window's size.
    std::shared_ptr<ui::View> makeMailRootView();
    // A grey bold text of `size` points, on as many lines as it needs.
    static std::shared_ptr<ui::Label> makeCommentLabel(const ui::Rect& frame, double size);
    // The pink button of the screens' main action, with its bold 15 white title.
    static std::shared_ptr<ui::Button> makeActionButton(const ui::Rect& frame);
    // Every full-width "＠" of the field becomes "@", in the field too; the field's text.
    static std::string correctAtSigns(ui::TextField& textField);
    // An empty or invalid address gets its alert and takes the overlay down: false.
    static bool acceptsAddress(const std::string& address);
    // The overlay's error state with the service's message for the error's code.
    static void showFailureInOverlay(const foundation::Error& error);
    // The alert of an input error, and the progress overlay taken down.
    static void alertAndDismissOverlay(const std::string& message);
    // The bar's left item becomes a hidden button: no back control shows.
    void hideBackControl();
    // Pops back to the screen at `index` of the stack when one stands there that is not a
    // mail screen (the account settings, in the settings flow); on a shorter stack, or
    // with a mail screen there, goes back one screen.
    void popBackToAccountScreen(std::size_t index);

  private:
    AccountPorts ports_;
    std::optional<std::string> mailAddress_;
};
