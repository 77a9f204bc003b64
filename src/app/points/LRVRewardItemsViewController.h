#pragma once

#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "app/points/LRVRewardPointItemCell.h"
#include "app/points/LRVRewardPointView.h"
#include "app/points/PointsPorts.h"
#include "platform/ui/RefreshTableHeaderView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

namespace ui {
class NavigationController;
class TableView;
}  // namespace ui
class LRVPagedList;
class LRVPointItem;
class LRVPointItemListManager;
struct RewardItemsHandOver;

// Where a member earns points: the paged offers, each with its apply button, the balance
// strip along the bottom, pull-to-refresh, and a check for newly collectable offers
// whenever the application comes back. Storyboard "Reward"; every get-points entry opens
// its initial navigation controller and sets the point-use handler on its root.
class LRVRewardItemsViewController : public ui::ViewController,
                                     public ui::TableViewDataSource,
                                     public ui::TableViewDelegate,
                                     public ui::RefreshTableHeaderDelegate,
                                     public LRVRewardPointItemCellDelegate,
                                     public LRVRewardPointViewDelegate {
  public:
    static constexpr const char* kStoryboardName = "Reward";
    static constexpr const char* kStoryboardIdentifier = "LRVRewardItemsViewController";
    static constexpr const char* kNavigationIdentifier = "RewardNavigationController";

    explicit LRVRewardItemsViewController(PointsPorts ports);

    // The storyboard's initial navigation controller, this screen at its root (none before
    // the points scenes are registered).
    static std::shared_ptr<ui::NavigationController> navigationControllerFromStoryboard();
    // Another feature's screen sets the point-use handler (declared by the points scenes).
    void receive(const RewardItemsHandOver& handOver);

    ~LRVRewardItemsViewController() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;

    void tapCloseButton();
    void refreshTableView();
    void applicationDidBecomeActiveHandler();
    void loadNextPage();

    long numberOfSectionsInTableView(ui::TableView& tableView) override;
    long tableViewNumberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                            const ui::IndexPath& indexPath) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate) override;

    void refreshTableHeaderDidTriggerRefresh(ui::RefreshTableHeaderView& view) override;
    bool refreshTableHeaderDataSourceIsLoading(ui::RefreshTableHeaderView& view) override;

    void rewardPointItemCellDidChangeCellOpen(LRVRewardPointItemCell& cell, bool open) override;
    void rewardPointItemCellDidSelectApplyWithPointItem(LRVRewardPointItemCell& cell,
                                                        const std::shared_ptr<LRVPointItem>& item,
                                                        long buttonType) override;
    void rewardPointViewDidTapPointUseButton() override;

    void setRewardItemPointUseHandler(std::function<void()> handler) {
        rewardItemPointUseHandler_ = std::move(handler);
    }
    const std::function<void()>& rewardItemPointUseHandler() const {
        return rewardItemPointUseHandler_;
    }
    std::shared_ptr<ui::TableView> tableView() const { return tableView_.lock(); }
    const std::shared_ptr<LRVRewardPointView>& rewardPointView() const { return rewardPointView_; }
    const std::shared_ptr<ui::RefreshTableHeaderView>& refreshControl() const {
        return refreshControl_;
    }
    const std::set<long>& openItemSet() const { return openItemSet_; }
    bool isLoading() const;
    const std::shared_ptr<LRVPointItemListManager>& pointItemListManager() const {
        return pointItemListManager_;
    }
    const std::vector<std::shared_ptr<LRVPointItem>>& pointItems() const { return pointItems_; }

  private:
    PointsPorts ports_;

    void endRefreshing();
    // A refresh asks the collectable offers, then the first page; it is refused while a
    // load runs. The manager tells the end of the list.
    void makePagedList();
    void showError(const foundation::Error& error);

    std::weak_ptr<ui::TableView> tableView_;
    std::function<void()> rewardItemPointUseHandler_;
    std::shared_ptr<LRVRewardPointView> rewardPointView_;
    std::set<long> openItemSet_;
    std::shared_ptr<ui::RefreshTableHeaderView> refreshControl_;
    std::shared_ptr<LRVPagedList> pagedList_;
    // The rows shown when the page in flight was asked for.
    long countBeforePage_ = 0;
    // While an answer is being shown: the table redrawn then still counts as loading.
    bool applyingPage_ = false;
    bool observingActivation_ = false;
    std::shared_ptr<LRVPointItemListManager> pointItemListManager_;
    std::vector<std::shared_ptr<LRVPointItem>> pointItems_;
};
