/*
 * Declares a screen that plays several parts at once: it answers to the flow, feeds and serves the
 * table, and rules on edits of the number field. The flow holds the send lock and the number to
 * call, and the accessors here read them from it; beside its views the screen keeps two flags that
 * steer the layout and the route. Views are held weakly and owned by the view tree, except the
 * number field, which has to outlive the table's cells.
 */
#pragma once

#include <memory>
#include <string>

#include "app/friends/AuthenticationSMSBaseViewController.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/TextField.h"

namespace ui {
// Forward declarations are enough because the header only holds and returns pointers to these;
// TextField.h is included for the delegate base class.
class Button;
class Label;
class TableView;
}  // namespace ui

// The number entry of the phone verification: country, carrier (Japan only) and number,
// then an SMS code, or a voice call when the carrier is "au". First screen of "AuthSMS" in
// "SettingStoryboard".
class AuthenticationSMSSendViewController : public AuthenticationSMSBaseViewController,
                                            public ui::TableViewDataSource,
                                            public ui::TableViewDelegate,
                                            public ui::TextFieldDelegate {
  public:
    static constexpr const char* kStoryboardIdentifier = "AuthenticationSMSSendViewController";
    static constexpr const char* kNavigationIdentifier = "AuthSMS";
    // The storyboard has to use the same strings for its segues; prepareForSegue also picks the
    // hand-over by the last two of the four.
    static constexpr const char* kCarrierSegue = "SelectCarrierSegue";
    static constexpr const char* kNationSegue = "SelectNationSegue";
    static constexpr const char* kCodeSegue = "AuthenticationSMSSendSeg";
    static constexpr const char* kVoiceSegue = "SEGUE_KDDI_ROUTE";

    explicit AuthenticationSMSSendViewController(const FriendsPorts& ports);
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void prepareForSegue(const std::shared_ptr<ui::StoryboardSegue>& segue,
                         const ui::SegueSender& sender) override;

    long tableViewNumberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                            const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                          const ui::IndexPath& indexPath) override;

    // False refuses the edit and leaves the field as it is; that happens when the text would reach
    // 16 characters.
    bool textField(ui::TextField& textField, foundation::Range shouldChangeCharactersInRange,
                   const std::string& replacementString) override;
    bool textFieldShouldClear(ui::TextField& textField) override;
    void textFieldDidBeginEditing(ui::TextField& textField) override;
    void textFieldDidEndEditing(ui::TextField& textField) override;

    void whenSendAuthSMSSucceed(const std::string& authKey) override;
    void whenSendAuthSMSFailed(const std::string& message) override;
    void showInvalidNumber() override;
    void closeKeyboard() override { tapKeyboardCloseBtn(); }
    void openVoiceCall() override;

    void tapSendAutheticationBtn();
    void tapAuthTelBtn();
    void tapKeyboardCloseBtn();
    void tapNaviBackBtn();
    void setKDDI(bool on);
    // The carrier label for a device's carrier name.
    static std::string carrierLabelFor(const std::optional<std::string>& carrierName,
                                       bool japanese);

    bool isKDDI() const { return isKDDI_; }
    bool isShowSelectCarrier() const { return isShowSelectCarrier_; }
    bool btnLockSMSSend() const { return flow()->sendLocked(); }
    const std::string& authTelCallNumber() const { return flow()->callNumber(); }
    // Null before loadView has run and after the view is gone, so callers check the result.
    std::shared_ptr<ui::TableView> phoneNumberTable() const { return phoneNumberTable_.lock(); }
    std::shared_ptr<ui::Button> authenticationBtn() const { return authenticationBtn_.lock(); }
    std::shared_ptr<ui::TextField> tf_phoneNumber() const { return tf_phoneNumber_; }
    std::shared_ptr<ui::Label> label1() const { return label1_.lock(); }
    std::shared_ptr<ui::View> mainPanel() const { return mainPanel_.lock(); }

  private:
    void layOut();

    // Changed through setKDDI alone, so that the button's title follows.
    bool isKDDI_ = false;
    // Stays true until viewWillAppear has read the country. The table's rows, layOut and the
    // keyboard lift all depend on it, so after a change layOut has to run again.
    bool isShowSelectCarrier_ = true;
    std::weak_ptr<ui::TableView> phoneNumberTable_;
    std::weak_ptr<ui::Button> authenticationBtn_;
    // Owned here: the table's number row only shows it.
    std::shared_ptr<ui::TextField> tf_phoneNumber_;
    std::weak_ptr<ui::Button> keyboardCloseBtn_;
    std::weak_ptr<ui::Label> label1_;
    std::weak_ptr<ui::View> mainPanel_;
};
