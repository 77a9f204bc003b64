#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/service/CommonDataManagerObserver.h"
#include "app/service/LRVUserAccountObserver.h"
#include "app/uikit/SNSBaseViewController.h"
#include "platform/foundation/Json.h"
#include "platform/ui/LinkLabel.h"
#include "platform/ui/RefreshTableHeaderView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

class LRVPagedList;
class Notification;
class NoticePostButton;
namespace foundation {
struct Error;
}
namespace ui {
class Button;
class ImageView;
class Label;
class TableView;
}  // namespace ui

// The root screen of the news tab for members: a bar of two segments over one of the two
// news lists (segment 1 the own news, segment 0 the following news), loaded on selection
// and on pull-to-refresh, with follow buttons on follow-type rows. A device-only user is
// handed to the read-only news screen. A push opened by the user reaches it as one pending
// action (a kind and one or two identifiers) that it carries out 0.5 s after it next
// appears; storing the action also skips the reload of that appearance. Taps inside a row
// send a usage stamp, then open a profile, a post, a user list, the popular tab or a
// reward wallpaper.
class NotificationViewController : public SNSBaseViewController,
                                   public ui::TableViewDataSource,
                                   public ui::TableViewDelegate,
                                   public ui::RefreshTableHeaderDelegate,
                                   public ui::LinkLabelDelegate,
                                   public LRVUserAccountObserver,
                                   public CommonDataManagerObserver {
  public:
    using Notifications = std::vector<std::shared_ptr<Notification>>;
    static constexpr const char* kRomStoryboardIdentifier = "NotificationRom";

    ~NotificationViewController() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void prepareForSegue(const std::shared_ptr<ui::StoryboardSegue>& segue,
                         const ui::SegueSender& sender) override;

    // Segments and loading.
    void pressMenuButton(const std::shared_ptr<ui::Button>& sender);
    void selectSegment(long index);
    void reloadDataManagers();
    void reloadTableViewDataSource();
    void reloadTableViewDataSourceWithFollow();
    void doneLoadingTableViewData();
    // The height of a row's item on the shown list.
    double heightForNotification(const Notification& item) const;

    // Table.
    long tableViewNumberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                            const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                          const ui::IndexPath& indexPath) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate) override;

    // Pull-to-refresh.
    void refreshTableHeaderDidTriggerRefresh(ui::RefreshTableHeaderView& view) override;
    bool refreshTableHeaderDataSourceIsLoading(ui::RefreshTableHeaderView& view) override;
    std::optional<double> refreshTableHeaderDataSourceLastUpdated(
        ui::RefreshTableHeaderView& view) override;

    // Follow from a row (the sender's tag is the row).
    void pressFollowButton(const std::shared_ptr<ui::Button>& sender);
    static void setButton(ui::Button& button, bool withFollow);

    // Taps inside a row.
    void pressUser(const std::shared_ptr<ui::Button>& sender);
    void pressTargetPost(const std::shared_ptr<ui::Button>& sender);
    void pressPostButton(const std::shared_ptr<NoticePostButton>& sender);
    std::optional<graphics::Color> linkLabelColorForLink(ui::LinkLabel& label,
                                                         const std::string& url) override;
    bool linkLabelShouldFollowLink(ui::LinkLabel& label, const std::string& url) override;
    static Json numberNilCheck(const std::optional<std::int64_t>& number);

    // Queued push actions.
    void pushHandling(const std::string& type, std::optional<std::int64_t> withIdentifier);
    void pushHandling(const std::string& type, std::optional<std::int64_t> withPostIdentifier,
                      std::optional<std::int64_t> withCommentIdentifier);

    // Observers.
    void userAccountDidChangeSNSIdentity(LRVUserAccount& account) override;
    void commonDataManagerDidClearAllData(CommonDataManager& manager) override;

    const std::optional<std::string>& pushHandlingStr() const { return pushHandlingStr_; }
    const std::optional<std::int64_t>& pushParam_identifier() const {
        return pushParam_identifier_;
    }
    const std::optional<std::int64_t>& pushParam_identifier2() const {
        return pushParam_identifier2_;
    }
    long selectedIndex() const { return selectedIndex_; }
    bool isLoading() const;
    const Notifications& notifications() const;
    const Notifications& followNotifications() const;
    std::shared_ptr<ui::TableView> tableView() const { return tableView_.lock(); }
    std::shared_ptr<ui::Button> menuButton(long index) const;
    std::shared_ptr<ui::ImageView> selImageView(long index) const;
    std::shared_ptr<ui::RefreshTableHeaderView> refreshHeaderView() const {
        return refreshHeaderView_;
    }

  private:
    // The shown list, and its item at a row (nullptr beyond it).
    const Notifications& currentList() const;
    std::shared_ptr<Notification> itemAt(long row) const;
    void showSegment(long index);
    // Each list comes whole from its manager in one request.
    void makePagedLists();
    void showError(const foundation::Error& error);
    void showQuestionnaireIfNeeded();
    // Stamps of the taps.
    void stampUserTap(const Notification& item);
    void stampPostTap(const Notification& item);
    void stampLink(const Notification& item, const std::vector<std::string>& k);
    void openPopularTab(bool fromNews);
    void openWallpaper(std::int64_t group, bool stamped);
    void performPushHandling();

    std::weak_ptr<ui::TableView> tableView_;
    std::shared_ptr<ui::RefreshTableHeaderView> refreshHeaderView_;
    std::weak_ptr<ui::Button> menuButton0_, menuButton1_;
    std::weak_ptr<ui::ImageView> selImageView0_, selImageView1_;
    std::weak_ptr<ui::Label> menuLabel0_, menuLabel1_;
    std::shared_ptr<Notifications> notifications_;
    std::shared_ptr<Notifications> followNotifications_;
    long selectedIndex_ = 1;
    std::shared_ptr<LRVPagedList> ownNews_;
    std::shared_ptr<LRVPagedList> followingNews_;
    std::optional<std::string> pushHandlingStr_;
    std::optional<std::int64_t> pushParam_identifier_;
    std::optional<std::int64_t> pushParam_identifier2_;
};
