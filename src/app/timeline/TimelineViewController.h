#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/social/handover/TimelineHandOvers.h"
#include "app/timeline/TimelineFlow.h"
#include "app/timeline/TimelinePorts.h"
#include "app/timeline/TimelineViewCellDelegate.h"
#include "app/uikit/SNSBaseViewController.h"
#include "app/uikit/URLLinkDelegate.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/BannerAdView.h"
#include "platform/ui/RefreshTableHeaderView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

class Post;
class TimelineViewCell;

// The root screen of the home tab: the member's timeline, a banner row over the posts of
// followed users, pull-to-refresh, further pages while scrolling down, photo prefetching
// and the actions on each post, as its flow decides. A device-only user gets the read-only timeline
// pushed instead. The tab bar opens a post, a profile or a post's likers through the segues
// "DirectOpenPost", "DirectOpenUser" and "DirectOpenLikeList", each with the identifier
// (a number) as sender.
class TimelineViewController : public SNSBaseViewController,
                               public ui::TableViewDataSource,
                               public ui::TableViewDelegate,
                               public ui::RefreshTableHeaderDelegate,
                               public ui::BannerAdViewDelegate,
                               public ui::ActionSheetDelegate,
                               public TimelineViewCellDelegate,
                               public URLLinkDelegate {
  public:
    static constexpr const char* kStoryboardIdentifier = TimelineScenes::kTimelineIdentifier;
    static constexpr const char* kRomStoryboardIdentifier = "TimeLineRom";
    static constexpr const char* kAfterShootingKey = "TIMELINE_AFTER_SHOOTING";
    static constexpr long kPageSize = TimelineFlow::kPageSize;

    explicit TimelineViewController(TimelinePorts ports);
    ~TimelineViewController() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void prepareForSegue(const std::shared_ptr<ui::StoryboardSegue>& segue,
                         const ui::SegueSender& sender) override;

    // Loading.
    void reloadTableViewDataSource() { flow_->refresh(); }
    void loadNextTableViewDataSource() { flow_->loadNext(); }
    void doneLoadingTableViewData();
    void prefetchImagesForTableView(ui::TableView& tableView);

    // Table.
    long numberOfSectionsInTableView(ui::TableView& tableView) override;
    long tableViewNumberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                            const ui::IndexPath& indexPath) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate) override;

    // Pull-to-refresh and the banner.
    void refreshTableHeaderDidTriggerRefresh(ui::RefreshTableHeaderView& view) override;
    bool refreshTableHeaderDataSourceIsLoading(ui::RefreshTableHeaderView& view) override;
    std::optional<double> refreshTableHeaderDataSourceLastUpdated(
        ui::RefreshTableHeaderView& view) override;
    std::shared_ptr<ui::ViewController> viewControllerForPresentingModalView() override;

    // Actions on a post; the sender's tag is the post's row.
    void pressUserButton(const std::shared_ptr<ui::Button>& sender);
    void pressCommentButton(const std::shared_ptr<ui::Button>& sender);
    void pressCommentCountButton(const std::shared_ptr<ui::Button>& sender);
    void pressLikeCountButton(const std::shared_ptr<ui::Button>& sender);
    void pressLikeButton(const std::shared_ptr<ui::Button>& sender);
    void pressMenuButton(const std::shared_ptr<ui::Button>& sender);
    void pressImageViewBtn(const std::shared_ptr<ui::Button>& sender) override;
    void actionSheet(ui::ActionSheet& actionSheet, long clickedButtonAtIndex) override;
    void openURL(const std::string& url) override { flow_->linkTapped(url); }

    std::shared_ptr<ui::TableView> tableView() const { return tableView_.lock(); }
    std::shared_ptr<ui::RefreshTableHeaderView> refreshHeaderView() const {
        return refreshHeaderView_.lock();
    }
    const std::vector<std::shared_ptr<Post>>& timelineItems() const { return flow_->posts(); }
    bool isLoading() const { return flow_->isLoading(); }
    bool isLoadLimited() const { return flow_->isLoadLimited(); }
    bool isPressedImageViewBtn() const { return flow_->isPressedImageViewBtn(); }

  private:
    class FlowScreen;

    void setNavigationBarHiddenIfNeeded(bool hidden);
    // The list reaches up to the window's top while the navigation bar is hidden, so that no
    // empty band stands where the bar was.
    void placeTableForNavigationBar(bool hidden);

    std::shared_ptr<TimelineFlow::Store> timeline_;
    std::shared_ptr<UsageLogPort> usageLog_;
    std::shared_ptr<SignedInMember> member_;
    std::weak_ptr<ui::TableView> tableView_;
    std::weak_ptr<ui::RefreshTableHeaderView> refreshHeaderView_;
    std::shared_ptr<TimelineViewCell> timeCellForHeight_;
    std::shared_ptr<FlowScreen> flowScreen_;
    std::shared_ptr<TimelineFlow> flow_;
};
