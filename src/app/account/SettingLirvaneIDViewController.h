#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/account/AccountPorts.h"
#include "app/uikit/SNSBaseViewController.h"
#include "platform/foundation/Regex.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/TextField.h"

namespace ui {
class Button;
class Label;
class Switch;
class TableView;
}  // namespace ui

// The member's public ID (ASCII letters, digits and "_", 3 to 15 characters) and whether
// searching for it finds the member. An ID another member holds is refused by the service.
class SettingLirvaneIDViewController : public SNSBaseViewController,
                                       public ui::TableViewDataSource,
                                       public ui::TableViewDelegate,
                                       public ui::TextFieldDelegate {
  public:
    static constexpr const char* kStoryboardIdentifier = "SettingLirvaneID";

    explicit SettingLirvaneIDViewController(AccountPorts ports) : ports_(std::move(ports)) {}

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void tapCloseBtn(const std::shared_ptr<ui::Object>& sender) override;
    void localized();

    // The rule of a public ID: the whole text of the allowed characters, 3 to 15 UTF-16
    // units.
    static bool isValidID(const std::string& identifier);

    void idSearchValueChanged(const std::shared_ptr<ui::Switch>& sender);
    void tapComplete(const std::shared_ptr<ui::Button>& sender);
    void showAlertChacterCheckForID();

    long tableViewNumberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                            const ui::IndexPath& indexPath) override;
    bool textFieldShouldBeginEditing(ui::TextField& textField) override;
    bool textFieldShouldReturn(ui::TextField& textField) override;

    bool isEditing() const { return isEditing_; }
    std::shared_ptr<ui::TextField> idTextField() const { return idTextField_; }
    std::shared_ptr<ui::Switch> idSearchSwitch() const { return idSearchSwitch_; }
    std::shared_ptr<ui::Button> completeButton() const { return completeButton_.lock(); }
    std::shared_ptr<ui::TableView> settingTable() const { return settingTable_.lock(); }

  private:
    bool matchesRule(const std::string& identifier) const;
    void initialLoad();

    bool isEditing_ = false;
    std::optional<foundation::Regex> idCheckEx_;
    std::weak_ptr<ui::TableView> settingTable_;
    // Held here: the cells they sit in are made when the table first draws.
    std::shared_ptr<ui::TextField> idTextField_;
    std::shared_ptr<ui::Switch> idSearchSwitch_;
    std::weak_ptr<ui::Label> comment1Label_;
    std::weak_ptr<ui::Label> comment2Label_;
    std::weak_ptr<ui::Button> completeButton_;
    AccountPorts ports_;
};
