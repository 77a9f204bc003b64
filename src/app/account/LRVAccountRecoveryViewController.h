#pragma once

#include <memory>
#include <string>

#include "platform/ui/ViewController.h"

namespace ui {
class Button;
class Label;
class NavigationController;
}  // namespace ui

// The entry screen of the account-recovery scene, shown when the stored account cannot
// be repaired: it explains the situation and leads to the two ways out, a message to the
// support team and giving up the account on this device.
class LRVAccountRecoveryViewController : public ui::ViewController {
  public:
    static constexpr const char* kStoryboardName = "LRVAccountRecovery";
    static constexpr const char* kStoryboardIdentifier = "AccountRecovery";
    static constexpr const char* kMailSegue = "AccountRecoveryMail";
    static constexpr const char* kDeleteAccountSegue = "AccountRecoveryDeleteAccount";

    // The initial controller of the storyboard: a navigation controller whose first screen
    // is the entry screen.
    static std::shared_ptr<ui::NavigationController> recoveryNavigationViewControllerFromNib();
    // Registers the storyboard's scenes and segues (once).
    static void registerStoryboard();

    // The look the three screens share: the information text under the bar, sized to its
    // text with its origin kept, and a wide button at `y` that runs `action`.
    static std::shared_ptr<ui::Label> addInformationLabel(ui::ViewController& screen,
                                                          const std::string& text);
    static std::shared_ptr<ui::Button> addButton(ui::ViewController& screen,
                                                 const std::string& title, double y,
                                                 std::function<void()> action);

    void viewDidLoad() override;

    void tapMailButton();
    void tapDeleteAccountButton();

    std::shared_ptr<ui::Button> mailButton() const { return mailButton_.lock(); }
    std::shared_ptr<ui::Button> deleteAccountButton() const { return deleteAccountButton_.lock(); }
    std::shared_ptr<ui::Label> informationLabel() const { return informationLabel_.lock(); }

  private:
    std::weak_ptr<ui::Button> mailButton_;
    std::weak_ptr<ui::Button> deleteAccountButton_;
    std::weak_ptr<ui::Label> informationLabel_;
};
