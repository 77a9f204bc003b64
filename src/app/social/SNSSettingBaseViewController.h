#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/uikit/BaseViewController.h"

namespace ui {
class Button;
}  // namespace ui

// The base of the settings screens that draw their own bar items (account refresh, the
// settings' terms views, the phone verification of the friend search): a white title, back,
// close, "next" and invisible placeholder buttons (the subclass attaches the actions),
// the disabled look of a button, the process-wide verified phone number, and the system
// and language tests those screens use.
class SNSSettingBaseViewController : public BaseViewController {
  public:
    SNSSettingBaseViewController();
    ~SNSSettingBaseViewController() override;

    void viewDidLoad() override;

    // The title view every bar has: 220 × 44, white bold 20 points, centred, set smaller
    // only when the text does not fit.
    void setNavigationBarTitle(const std::string& title);

    // Buttons of the bar, kept in backButton; none has an action of its own.
    std::shared_ptr<ui::Button> getNavigationBarBackBtn();
    std::shared_ptr<ui::Button> getNavigationBarCloseBtn();
    std::shared_ptr<ui::Button> getNavigationBarNextBtn();
    // Hidden buttons as wide as the back arrow that keep the title centred.
    void setNavigationBarLeftDummy();
    void setNavigationBarRightDummy();

    // Pops this screen / dismisses its navigation controller, animated.
    void back();
    void close();

    // Off and dimmed (alpha 0.75) / on and opaque.
    static void disableBtn(ui::Button& button);
    static void enableBtn(ui::Button& button);

    // The verified phone number shared by every screen of the process (never stored).
    void setSPhoneNumber(const std::optional<std::string>& phoneNumber);
    std::optional<std::string> getSPhoneNumber() const;

    // The overlay over a dimming gradient that takes every touch, and its end.
    void showProgressOverlayWithNoInteractive();
    void dismissProgressOverlayWithInteractiveOn();

    // The system's major version is 6 or more.
    bool isIOS6() const;
    bool isScreenSize4Inch() const;
    // The whole first preferred language is "ja", "en", "fr".
    bool isLocaleJP() const;
    bool isLocaleEN() const;
    bool isLocaleFR() const;

  private:
    std::shared_ptr<ui::Button> barButton(const char* imageName);
    std::shared_ptr<ui::Button> hiddenPlaceholder();
};
