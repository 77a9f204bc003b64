/*
 * Declares a settings screen that serves as data source and delegate for the tables it shows, one
 * for push and one for the sharing services. The state of the services is spread over parallel
 * arrays of three, so an index has to mean the same service in each of them. The tables are held
 * weakly, and callers reach them through accessors that lock the pointer first.
 */
#pragma once

#include <array>
#include <memory>
#include <string>
#include <utility>

#include "app/account/AccountPorts.h"
#include "app/uikit/BaseViewController.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

namespace ui {
class Button;
class TableView;
}  // namespace ui

// The older settings page: the device's push switch and the links of the Facebook, Twitter
// and mixi sharing sessions, each changed through a button laid over its switch.
class NewSettingViewController : public BaseViewController,
                                 public ui::TableViewDataSource,
                                 public ui::TableViewDelegate {
  public:
    static constexpr const char* kStoryboardIdentifier = "NewSettingView";
    static constexpr const char* kNavigationIdentifier = "NewSetting";
    static constexpr const char* kMixiToggleKey = "mixiToggleBtn";

    // The ports are taken by value and moved into the member, so a caller that still needs its own
    // set must pass a copy.
    explicit NewSettingViewController(AccountPorts ports) : ports_(std::move(ports)) {}

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void tapCloseBtn(const std::shared_ptr<ui::Object>& sender) override;

    void setTableViewLayer(ui::TableView& table);
    void loadUserDefault();
    void facebookSwitchValueChange(bool linked);
    void twitterSwitchValueChange(bool linked);
    void mixiSwitchValueChange(bool linked);
    void facebookAccount(bool link);
    void twitterAccount(bool link);
    void mixiAccount(bool link);
    void tapSNSButton(const std::shared_ptr<ui::Button>& sender);
    void tapPushButton(const std::shared_ptr<ui::Button>& sender);

    long tableViewNumberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                            const ui::IndexPath& indexPath) override;

    bool pushFlg() const { return pushFlg_; }
    const std::array<bool, 3>& snsSwitchFlg() const { return snsSwitchFlg_; }
    const std::array<std::string, 3>& snsAccountNames() const { return snsAccountNames_; }
    // Gives null until a table has been stored and again once its last owner has let it go, so
    // callers must test the result.
    std::shared_ptr<ui::TableView> pushTable() const { return pushTable_.lock(); }
    std::shared_ptr<ui::TableView> snsTable() const { return snsTable_.lock(); }

  private:
    // The arrays behind the rows have three entries, so a row used as an index has to be 0, 1 or
    // 2.
    void setRow(long row, bool linked);
    void showStoredPushState();

    AccountPorts ports_;
    std::array<std::string, 3> snsIconNames_;
    std::array<std::string, 3> snsTitles_;
    // The empty braces start the three flags as false; without them a default-initialized array of
    // bool would hold indeterminate values.
    std::array<bool, 3> snsSwitchFlg_{};
    std::array<std::string, 3> snsAccountNames_;
    bool pushFlg_ = false;
    std::weak_ptr<ui::TableView> pushTable_;
    std::weak_ptr<ui::TableView> snsTable_;
};
