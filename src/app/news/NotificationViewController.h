#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/news/NewsPorts.h"
#include "app/news/NotificationFlow.h"
#include "app/uikit/SNSBaseViewController.h"
#include "platform/ui/LinkLabel.h"
#include "platform/ui/RefreshTableHeaderView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

class Notification;
class NoticePostButton;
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
// reward wallpaper. What a tap, a pull or a push leads to is its flow's to decide.
class NotificationViewController : public SNSBaseViewController,
                                   public ui::TableViewDataSource,
                                   public ui::TableViewDelegate,
                                   public ui::RefreshTableHeaderDelegate,
                                   public ui::LinkLabelDelegate,
                                   public NotificationFlow::Screen {
  public:
    static constexpr const char* kRomStoryboardIdentifier = "NotificationRom";

    explicit NotificationViewController(const NewsPorts& ports);

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void prepareForSegue(const std::shared_ptr<ui::StoryboardSegue>& segue,
                         const ui::SegueSender& sender) override;

    void pressMenuButton(const std::shared_ptr<ui::Button>& sender);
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

    // Taps inside a row (the sender's tag is the row; a thumbnail's is its post).
    void pressFollowButton(const std::shared_ptr<ui::Button>& sender);
    void pressUser(const std::shared_ptr<ui::Button>& sender);
    void pressTargetPost(const std::shared_ptr<ui::Button>& sender);
    void pressPostButton(const std::shared_ptr<NoticePostButton>& sender);
    std::optional<graphics::Color> linkLabelColorForLink(ui::LinkLabel& label,
                                                         const std::string& url) override;
    bool linkLabelShouldFollowLink(ui::LinkLabel& label, const std::string& url) override;

    // Queued push actions; storing one also skips the reload of the next appearance.
    void pushHandling(const std::string& type, std::optional<std::int64_t> withIdentifier);
    void pushHandling(const std::string& type, std::optional<std::int64_t> withPostIdentifier,
                      std::optional<std::int64_t> withCommentIdentifier);

    // What the flow decides.
    bool open(const NotificationFlow::Destination& destination) override;
    void showSegment(long segment) override;
    void updateList(const NotificationFlow::ListUpdate& update) override;
    void showFollowAt(long row, bool followed) override;
    void popToRoot() override;

    NotificationFlow& flow() const { return *flow_; }
    std::shared_ptr<ui::TableView> tableView() const { return tableView_.lock(); }
    std::shared_ptr<ui::Button> menuButton(long index) const {
        return (index == 0 ? menuButton0_ : menuButton1_).lock();
    }

  private:
    void openPopularTab(bool fromNews);
    bool openWallpaperGroup(std::int64_t group);

    std::shared_ptr<NotificationFlow> flow_;
    std::shared_ptr<NewsPictures> pictures_;
    std::weak_ptr<ui::TableView> tableView_;
    std::shared_ptr<ui::RefreshTableHeaderView> refreshHeaderView_;
    std::weak_ptr<ui::Button> menuButton0_, menuButton1_;
    std::weak_ptr<ui::ImageView> selImageView0_, selImageView1_;
    std::weak_ptr<ui::Label> menuLabel0_, menuLabel1_;
};
