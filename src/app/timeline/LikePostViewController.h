#pragma once

#include <memory>

#include "app/social/handover/TimelineHandOvers.h"
#include "app/uikit/SNSBaseViewController.h"
#include "platform/ui/RefreshTableHeaderView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

namespace ui {
class Button;
class TableView;
}  // namespace ui
class CellButton;
class LRVPagedList;
class LRVPostManagerProtocol;
class SignedInMember;
class UsageLogPort;
struct LikePostHandOver;

// A list of posts as a grid of photos, three to a row, paged from a post source (liked
// posts, a hashtag's posts, the newest posts). Without a source it shows the member's
// liked posts. The whole list is loaded again each time the screen is about to be shown,
// unless a screen it opened asked it not to (ignoreReload).
class LikePostViewController : public SNSBaseViewController,
                               public ui::TableViewDataSource,
                               public ui::TableViewDelegate,
                               public ui::RefreshTableHeaderDelegate {
  public:
    static constexpr const char* kStoryboardName = TimelineScenes::kStoryboardName;
    static constexpr const char* kStoryboardIdentifier = TimelineScenes::kLikePostIdentifier;
    static constexpr double kRowHeight = 106;
    static constexpr double kLoadMoreHeight = 44;
    static constexpr double kTableTop = 64;

    // Registers the scene and its segue in the main storyboard (once), its screens stamping
    // into `log`; the member's liked posts are asked for `member`.
    static void registerScene(std::shared_ptr<UsageLogPort> log,
                              std::shared_ptr<SignedInMember> member);
    // The registered scene, anew.
    static std::shared_ptr<LikePostViewController> newFromStoryboad();

    LikePostViewController(std::shared_ptr<UsageLogPort> log,
                           std::shared_ptr<SignedInMember> member);

    // Before the screen loads: a hashtag's posts from the opener of another feature.
    void receive(const LikePostHandOver& handOver);
    // Before the screen loads.
    void setPostManager(std::shared_ptr<LRVPostManagerProtocol> postManager) {
        postManager_ = std::move(postManager);
    }
    const std::shared_ptr<LRVPostManagerProtocol>& postManager() const { return postManager_; }
    bool isLikePostManager() const { return isLikePostManager_; }
    std::shared_ptr<ui::TableView> tableView() const { return tableView_.lock(); }
    std::shared_ptr<ui::RefreshTableHeaderView> refreshHeaderView() const {
        return refreshHeaderView_.lock();
    }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void prepareForSegue(const std::shared_ptr<ui::StoryboardSegue>& segue,
                         const ui::SegueSender& sender) override;
    void tapCloseBtn(const std::shared_ptr<ui::Object>& sender) override;

    void reloadTableViewDataSource();
    void loadNextTableViewDataSource();
    void doneLoadingTableViewData();
    void pressPhotoButton(const std::shared_ptr<ui::Button>& sender);

    // Table.
    long numberOfSectionsInTableView(ui::TableView& tableView) override { return 3; }
    long tableViewNumberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                            const ui::IndexPath& indexPath) override;
    double tableViewHeightForHeaderInSection(ui::TableView& tableView, long section) override {
        return 0;
    }
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate) override;

    // Pull to refresh.
    void refreshTableHeaderDidTriggerRefresh(ui::RefreshTableHeaderView& view) override;
    bool refreshTableHeaderDataSourceIsLoading(ui::RefreshTableHeaderView& view) override;
    std::optional<double> refreshTableHeaderDataSourceLastUpdated(
        ui::RefreshTableHeaderView& view) override;

  private:
    // The post of the grid's photo button that sent a segue; null for another sender.
    std::shared_ptr<Post> postForSender(const ui::SegueSender& sender) const;
    // The paging over the source: the table shows each page, the overlay each error.
    void makePagedList();

    std::shared_ptr<LRVPostManagerProtocol> postManager_;
    std::shared_ptr<LRVPagedList> pagedList_;
    bool isLikePostManager_ = false;
    std::shared_ptr<UsageLogPort> log_;
    std::shared_ptr<SignedInMember> member_;
    std::weak_ptr<ui::TableView> tableView_;
    std::weak_ptr<ui::RefreshTableHeaderView> refreshHeaderView_;
};
