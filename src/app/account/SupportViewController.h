/*
 * Declares a screen that is also the data source and delegate of the table it owns. The table
 * callbacks lead a selected row to one of the public tap handlers, which use the ports given at
 * construction for membership and usage stamps.
 */
#pragma once

#include <memory>
#include <utility>

#include "app/account/AccountPorts.h"
#include "app/uikit/BaseViewController.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

namespace ui {
class TableView;
}

// The support menu: about (staff credits), terms of use, FAQ, inquiry and licences.
class SupportViewController : public BaseViewController,
                              public ui::TableViewDataSource,
                              public ui::TableViewDelegate {
  public:
    static constexpr const char* kStoryboardIdentifier = "SupportView";
    static constexpr const char* kNavigationIdentifier = "Support";
    // Sizes the row array, the table's answer and its frame, so a new row means changing this and
    // the array together.
    static constexpr long kRowCount = 5;

    explicit SupportViewController(AccountPorts ports) : ports_(std::move(ports)) {}

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void tapCloseBtn(const std::shared_ptr<ui::Object>& sender) override;

    void tapAboutAPP(const std::shared_ptr<ui::Object>& sender);
    void tapTermsOfUse(const std::shared_ptr<ui::Object>& sender);
    void tapFaq(const std::shared_ptr<ui::Object>& sender);
    void tapInquiry(const std::shared_ptr<ui::Object>& sender);
    void tapLicense(const std::shared_ptr<ui::Object>& sender);

    long tableViewNumberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                            const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                          const ui::IndexPath& indexPath) override;

    std::shared_ptr<ui::TableView> settingTable() const { return settingTable_; }
    bool isStaffCreditLocked() const { return tapLock_staffCredit_; }

    // The alert of a page that cannot be reached.
    static void showOfflineAlert();

  private:
    // Null until viewDidLoad has run.
    std::shared_ptr<ui::TableView> settingTable_;
    // True from a tap on the about row until the connection check answers, whether online or
    // offline; meanwhile further taps on that row are ignored.
    bool tapLock_staffCredit_ = false;
    AccountPorts ports_;
};
