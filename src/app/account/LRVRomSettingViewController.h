#pragma once

#include <memory>
#include <utility>

#include "app/account/AccountPorts.h"
#include "app/account/NetworkLinkFlow.h"
#include "app/uikit/BaseViewController.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

namespace ui {
class Switch;
class TableView;
}  // namespace ui

// The settings of a device-only user: the filter order, the device's push switch, the
// device's own Facebook and Twitter log-ins (nothing is linked to an account) and the
// support menu. Every row is drawn from the account and the network managers.
class LRVRomSettingViewController : public BaseViewController,
                                    public ui::TableViewDataSource,
                                    public ui::TableViewDelegate,
                                    public NetworkLinkFlow::Screen,
                                    public NetworkRows {
  public:
    static constexpr const char* kStoryboardIdentifier = "RomSetting";

    explicit LRVRomSettingViewController(AccountPorts ports) : ports_(std::move(ports)) {}

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

    long numberOfSectionsInTableView(ui::TableView& tableView) override;
    long tableViewNumberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                          const ui::IndexPath& indexPath) override;

    void reloadSNSInfoAtRow(long row);
    void linkFacebookAccount();
    void unlinkFacebookAccount();
    void linkTwitterAccount();
    void unlinkTwitterAccount();
    void linkMixiAccount();
    void unlinkMixiAccount();

    std::shared_ptr<ui::TableView> tableView() const { return tableView_.lock(); }

    void reloadRow(OutsideNetwork network) override;
    void reloadAll() override;
    std::shared_ptr<ui::ViewController> presenter() override;

  private:
    NetworkLinkFlow& links();
    void pushSwitchChanged(ui::Switch& pushSwitch, const ui::IndexPath& indexPath);
    void reloadRow(const ui::IndexPath& indexPath);

    AccountPorts ports_;
    std::unique_ptr<NetworkLinkFlow> links_;
    std::weak_ptr<ui::TableView> tableView_;
};
