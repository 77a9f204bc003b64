#pragma once

#include <memory>

#include "app/account/AccountPorts.h"
#include "app/uikit/SNSBaseViewController.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

namespace ui {
class TableView;
}

// A member's settings menu: filter order, first screen, notifications, account and
// support, each row sending its action by name.
class SettingSNSViewController : public SNSBaseViewController,
                                 public ui::TableViewDataSource,
                                 public ui::TableViewDelegate {
  public:
    static constexpr const char* kStoryboardIdentifier = "SettingSNS";
    static constexpr long kRowCount = 5;

    explicit SettingSNSViewController(AccountPorts ports);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidUnload() override;
    void tapCloseBtn(const std::shared_ptr<ui::Object>& sender) override;
    // Sets nothing: the rows take their titles when drawn.
    void localized() {}

    void tapFilter();
    void tapFirstScreen();
    void tapNotification();
    void tapAccount();
    void tapSupport();
    // No row reaches it.
    void tapLirvaneID();

    // The action of a row by its name ("" beyond the rows); false when nothing was sent.
    static const char* actionNameOfRow(long row);
    bool sendAction(const std::string& name);

    long tableViewNumberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                            const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                          const ui::IndexPath& indexPath) override;

    std::shared_ptr<ui::TableView> settingTable() const { return settingTable_.lock(); }

  private:
    AccountPorts ports_;
    std::weak_ptr<ui::TableView> settingTable_;
};
