#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/social/handover/TimelineHandOvers.h"
#include "app/timeline/PublicFlow.h"
#include "app/timeline/TimelinePorts.h"
#include "app/uikit/SNSBaseViewController.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/RefreshTableHeaderView.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

namespace ui {
class Button;
class ImageView;
class Label;
class TableView;
class TextField;
}  // namespace ui

// The popular tab: three inner tabs switched by the buttons at the top or by swiping —
// official users (shop users, then celebrities and ranking users), the popular posts as a
// grid, and the latest tab with a hashtag search, its history and the server's suggested
// hashtags. Shows the popular-screen alert on each appearance. What each tab shows and
// loads, what a tap opens and the search are PublicFlow's; the screen carries them out.
class PublicViewController : public SNSBaseViewController,
                             public ui::TableViewDataSource,
                             public ui::TableViewDelegate,
                             public ui::RefreshTableHeaderDelegate,
                             public ui::SearchBarDelegate,
                             public ui::GestureRecognizerDelegate {
  public:
    using Posts = PublicFlow::Posts;
    using Users = PublicFlow::Users;

    static constexpr const char* kStoryboardName = TimelineScenes::kStoryboardName;
    static constexpr const char* kStoryboardIdentifier = TimelineScenes::kPublicIdentifier;
    static constexpr long kOfficialTab = PublicHandOver::kOfficialTab;
    static constexpr long kPopularTab = PublicHandOver::kPopularTab;
    static constexpr long kLatestTab = PublicHandOver::kLatestTab;
    // The table's top without and with the search bar.
    static constexpr double kTableTop = 60;
    static constexpr double kSearchBarHeight = 44;
    static constexpr double kFirstLoadDelay = PublicFlow::kFirstLoadDelay;

    explicit PublicViewController(TimelinePorts ports);

    // A screen of another feature sends the member here: whether from the news, then the
    // inner tab; what it leaves unset stays.
    void receive(const PublicHandOver& handOver);
    long selectedIndex() const { return flow_->selectedIndex(); }
    // Switches the inner tab (before the view loads it only stores the index).
    void setSelectedIndex(long index);
    bool isFromNotificationView() const { return flow_->isFromNotificationView(); }
    void setIsFromNotificationView(bool on) { flow_->setIsFromNotificationView(on); }
    bool isLoading() const { return flow_->isLoading(); }
    const Posts& popularPosts() const { return flow_->popularPosts(); }
    const Users& shopUsers() const { return flow_->shopUsers(); }
    const Users& rankingUsers() const { return flow_->rankingUsers(); }
    const ui::EdgeInsets& originalContentInsets() const { return originalContentInsets_; }
    std::shared_ptr<ui::TableView> tableView() const { return tableView_.lock(); }
    std::shared_ptr<ui::RefreshTableHeaderView> refreshHeaderView() const {
        return refreshHeaderView_.lock();
    }
    std::shared_ptr<ui::SearchBar> searchBar() const { return searchBar_.lock(); }
    std::shared_ptr<ui::Button> menuButton(long index) const;
    std::shared_ptr<ui::ImageView> selImageView(long index) const;
    std::shared_ptr<ui::Label> menuLabel(long index) const;

    // Lifecycle.
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool prefersStatusBarHidden() const override { return false; }
    ui::StatusBarStyle preferredStatusBarStyle() const override {
        return ui::StatusBarStyle::LightContent;
    }
    void prepareForSegue(const std::shared_ptr<ui::StoryboardSegue>& segue,
                         const ui::SegueSender& sender) override;

    // The first text field among the search bar's subviews, two levels deep.
    static std::shared_ptr<ui::TextField> textFieldInSearchBar(ui::SearchBar& searchBar);
    // The search bar over the table, or none: the latest tab's.
    void showSearchBar(bool shown);

    // Table.
    long numberOfSectionsInTableView(ui::TableView& tableView) override;
    long tableViewNumberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                            const ui::IndexPath& indexPath) override;
    double tableViewHeightForHeaderInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::View> tableViewViewForHeaderInSection(ui::TableView& tableView,
                                                              long section) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                          const ui::IndexPath& indexPath) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate) override;

    // Pull to refresh.
    void refreshTableHeaderDidTriggerRefresh(ui::RefreshTableHeaderView& view) override;
    bool refreshTableHeaderDataSourceIsLoading(ui::RefreshTableHeaderView& view) override;
    std::optional<double> refreshTableHeaderDataSourceLastUpdated(
        ui::RefreshTableHeaderView& view) override;

    // Search bar.
    using ui::SearchBarDelegate::searchBar;
    void searchBar(ui::SearchBar& searchBar, const std::string& textDidChange) override;
    void searchBarSearchButtonClicked(ui::SearchBar& searchBar) override;

    // The inner-tab swipes work over the table, whose own pan begins sooner.
    using ui::GestureRecognizerDelegate::gestureRecognizer;
    bool gestureRecognizer(
        ui::GestureRecognizer& gestureRecognizer,
        ui::GestureRecognizer& shouldRecognizeSimultaneouslyWithGestureRecognizer) override;

  private:
    class FlowScreen;

    void makeHeader();
    // The storyboard's row prototypes of the table.
    void registerCellPrototypes(ui::TableView& table);

    std::shared_ptr<ui::TableViewCell> sectionBar(ui::TableView& tableView,
                                                  const std::optional<std::string>& text);
    std::shared_ptr<ui::TableViewCell> loadingRow(ui::TableView& tableView,
                                                  const ui::IndexPath& indexPath);
    std::shared_ptr<ui::TableViewCell> photoRow(ui::TableView& tableView,
                                                const ui::IndexPath& indexPath);
    std::shared_ptr<ui::TableViewCell> officialRow(ui::TableView& tableView,
                                                   const ui::IndexPath& indexPath);
    std::shared_ptr<ui::TableViewCell> hashtagRow(ui::TableView& tableView,
                                                  const ui::IndexPath& indexPath);

    TimelinePorts ports_;
    std::shared_ptr<FlowScreen> flowScreen_;
    std::shared_ptr<PublicFlow> flow_;
    ui::EdgeInsets originalContentInsets_;
    std::weak_ptr<ui::TableView> tableView_;
    std::weak_ptr<ui::RefreshTableHeaderView> refreshHeaderView_;
    std::weak_ptr<ui::SearchBar> searchBar_;
    std::array<std::weak_ptr<ui::Button>, 3> menuButtons_;
    std::array<std::weak_ptr<ui::ImageView>, 3> selImageViews_;
    std::array<std::weak_ptr<ui::Label>, 3> menuLabels_;
};
