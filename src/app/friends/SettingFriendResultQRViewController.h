/*
 * Declares a screen that acts as data source and delegate of its own one-row table, backed by one
 * member's account info held as JSON. The info is an empty object from construction until
 * viewDidLoad loads it and, where needed, sends the follow. The view hierarchy owns the table and
 * the button; the screen refers to them weakly, so their accessors return null until loadView has
 * run.
 */
#pragma once

#include <memory>

#include "app/friends/FriendsPorts.h"
#include "app/uikit/SNSBaseViewController.h"
#include "platform/foundation/JsonFwd.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

namespace ui {
class Button;
class TableView;
}  // namespace ui
struct FriendsPorts;

// The member whose code was read: followed at once unless already followed; the row opens
// the profile. Scene "SettingFriendResultQR".
class SettingFriendResultQRViewController : public SNSBaseViewController,
                                            public ui::TableViewDataSource,
                                            public ui::TableViewDelegate {
  public:
    static constexpr const char* kStoryboardName = "UserSettingStoryboard";
    static constexpr const char* kStoryboardIdentifier = "SettingFriendResultQR";

    // Takes its own shared references to the services it needs, so the ports object does not have
    // to outlive the screen.
    explicit SettingFriendResultQRViewController(const FriendsPorts& ports);
    ~SettingFriendResultQRViewController() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    long tableViewNumberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                            const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                          const ui::IndexPath& indexPath) override;
    void tapRetakeBtn(const std::shared_ptr<ui::Button>& sender);
    void tapCloseBtn(const std::shared_ptr<ui::Object>& sender) override;

    // Refers to the live object, whose contents viewDidLoad replaces; a caller that needs a fixed
    // state should copy it.
    const Json& accountInfo() const { return *accountInfo_; }
    std::shared_ptr<ui::TableView> resultTableView() const { return resultTableView_.lock(); }
    std::shared_ptr<ui::Button> retakeButton() const { return retakeButton_.lock(); }

  private:
    std::shared_ptr<MemberRelations> relations_;
    std::shared_ptr<UsageLogPort> log_;
    std::shared_ptr<FriendsPorts::Icons> icons_;
    // Set in the constructor and afterwards only assigned through, never reset, which is why
    // accountInfo() dereferences it without a check.
    std::unique_ptr<Json> accountInfo_;
    std::weak_ptr<ui::TableView> resultTableView_;
    std::weak_ptr<ui::Button> retakeButton_;
};
