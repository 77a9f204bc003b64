#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "app/account/AccountPorts.h"
#include "app/uikit/SNSBaseViewController.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

namespace ui {
class Label;
class ScrollView;
class TableView;
class View;
}  // namespace ui

// Where a member's push notifications of likes, comments and follows come from: nobody,
// followed users or everybody. The values live on the service; the screen reloads them
// into the account, marks them in three small tables and sends all three at each change.
class SettingSNSNotificationViewController : public SNSBaseViewController,
                                             public ui::TableViewDataSource,
                                             public ui::TableViewDelegate {
  public:
    static constexpr const char* kStoryboardIdentifier = "SettingSNSNotification";
    // Table tags: which value a table shows.
    static constexpr long kLikes = 0;
    static constexpr long kComments = 1;
    static constexpr long kFollows = 2;

    explicit SettingSNSNotificationViewController(AccountPorts ports) : ports_(std::move(ports)) {}

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void tapCloseBtn(const std::shared_ptr<ui::Object>& sender) override;
    void localized();

    long tableViewNumberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                            const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                          const ui::IndexPath& indexPath) override;

    // The account's value of a table's kind, as a row (nullopt when unset).
    std::optional<std::int64_t> storedValue(long tag);
    // The "type" attribute of the change stamp for a row.
    static const char* typeOfRow(long row);

    bool isSyncedWithServer() const { return isSyncedWithServer_; }
    std::shared_ptr<ui::ScrollView> scrollView() const { return scrollView_.lock(); }
    std::shared_ptr<ui::View> inScrollView() const { return inScrollView_.lock(); }
    std::shared_ptr<ui::TableView> goodTable() const { return goodTable_.lock(); }
    std::shared_ptr<ui::TableView> commentTable() const { return commentTable_.lock(); }
    std::shared_ptr<ui::TableView> contactTable() const { return contactTable_.lock(); }

  private:
    void setTablesSelectable(bool selectable);
    void reloadTables();

    bool isSyncedWithServer_ = false;
    std::weak_ptr<ui::ScrollView> scrollView_;
    std::weak_ptr<ui::View> inScrollView_;
    std::weak_ptr<ui::Label> goodLabel_;
    std::weak_ptr<ui::Label> commentLabel_;
    std::weak_ptr<ui::Label> contactLabel_;
    std::weak_ptr<ui::TableView> goodTable_;
    std::weak_ptr<ui::TableView> commentTable_;
    std::weak_ptr<ui::TableView> contactTable_;
    AccountPorts ports_;
};
