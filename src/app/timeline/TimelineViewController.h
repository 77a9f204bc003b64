#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/service/CommonDataManagerObserver.h"
#include "app/service/LRVUserAccountObserver.h"
#include "app/social/handover/TimelineHandOvers.h"
#include "app/timeline/TimelineViewCellDelegate.h"
#include "app/uikit/SNSBaseViewController.h"
#include "app/uikit/URLLinkDelegate.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/BannerAdView.h"
#include "platform/ui/RefreshTableHeaderView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

class LRVPagedList;
class Post;
class TimelineViewCell;

// The root screen of the home tab: the member's timeline, a banner row over the posts of
// followed users, pull-to-refresh, further pages while scrolling down, photo prefetching
// and the actions on each post. A device-only user gets the read-only timeline pushed
// instead. The tab bar opens a post, a profile or a post's likers through the segues
// "DirectOpenPost", "DirectOpenUser" and "DirectOpenLikeList", each with the identifier
// (a number) as sender.
class TimelineViewController : public SNSBaseViewController,
                               public ui::TableViewDataSource,
                               public ui::TableViewDelegate,
                               public ui::RefreshTableHeaderDelegate,
                               public ui::BannerAdViewDelegate,
                               public ui::ActionSheetDelegate,
                               public TimelineViewCellDelegate,
                               public URLLinkDelegate,
                               public LRVUserAccountObserver,
                               public CommonDataManagerObserver {
  public:
    static constexpr const char* kStoryboardIdentifier = TimelineScenes::kTimelineIdentifier;
    static constexpr const char* kRomStoryboardIdentifier = "TimeLineRom";
    static constexpr const char* kAfterShootingKey = "TIMELINE_AFTER_SHOOTING";
    static constexpr long kPageSize = 10;

    ~TimelineViewController() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void prepareForSegue(const std::shared_ptr<ui::StoryboardSegue>& segue,
                         const ui::SegueSender& sender) override;

    // Loading.
    void reloadTableViewDataSource();
    void loadNextTableViewDataSource();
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
    void openURL(const std::string& url) override;

    // Observers.
    void userAccountDidChangeSNSIdentity(LRVUserAccount& account) override;
    void commonDataManagerDidClearAllData(CommonDataManager& manager) override;

    std::shared_ptr<ui::TableView> tableView() const { return tableView_.lock(); }
    std::shared_ptr<ui::RefreshTableHeaderView> refreshHeaderView() const {
        return refreshHeaderView_.lock();
    }
    const std::vector<std::shared_ptr<Post>>& timelineItems() const { return *timelineItems_; }
    bool isLoading() const;
    bool isLoadLimited() const;
    bool isPressedImageViewBtn() const { return isPressedImageViewBtn_; }

  private:
    // The post at a sender's row, if any.
    std::shared_ptr<Post> postForSender(const ui::SegueSender& sender) const;
    void rereadList();
    // The paging over the store: a first page under 10 posts or a further page adding 9 or
    // fewer ends it.
    void makePagedList();
    void refreshAfterChange();
    void showError(const foundation::Error& error);
    void setNavigationBarHiddenIfNeeded(bool hidden);
    // The list reaches up to the window's top while the navigation bar is hidden, so that no
    // empty band stands where the bar was.
    void placeTableForNavigationBar(bool hidden);
    void confirmDelete(const std::shared_ptr<Post>& post);
    void confirmReport(const std::shared_ptr<Post>& post);
    void removePost(const std::shared_ptr<Post>& post);
    // Destinations of the segues.
    void preparePostDetail(const std::shared_ptr<ui::ViewController>& destination,
                           const std::shared_ptr<Post>& post, const ui::SegueSender& sender);
    void prepareUsers(const std::shared_ptr<ui::ViewController>& destination,
                      std::int64_t postIdentifier, PreviousControllerType previousControllerType);
    void prepareDirectPost(const std::shared_ptr<ui::ViewController>& destination,
                           std::int64_t postIdentifier);
    // The post list of a hashtag (mark included), pushed.
    void openHashtag(const std::string& hashtag);

    std::weak_ptr<ui::TableView> tableView_;
    std::weak_ptr<ui::RefreshTableHeaderView> refreshHeaderView_;
    std::shared_ptr<TimelineViewCell> timeCellForHeight_;
    std::shared_ptr<std::vector<std::shared_ptr<Post>>> timelineItems_;
    std::shared_ptr<LRVPagedList> pagedList_;
    // Set while a failed page ends loading: the page is asked again by the member's next
    // scroll, not at once in a loop while the list rests at its bottom.
    bool holdsFailedPage_ = false;
    bool isPressedImageViewBtn_ = false;
    // The post the menu sheet was opened for (rows may move while it is shown).
    std::shared_ptr<Post> menuPost_;
};
