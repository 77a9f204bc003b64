#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/service/CommonDataManagerObserver.h"
#include "app/service/LRVApplicationMetadataObserver.h"
#include "app/service/LRVUserAccountObserver.h"
#include "app/social/handover/TimelineHandOvers.h"
#include "app/uikit/SNSBaseViewController.h"
#include "platform/foundation/Error.h"
#include "platform/kits/ObjectResults.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/RefreshTableHeaderView.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

namespace graphics {
class Image;
}
namespace ui {
class Button;
class ImageView;
class Label;
class SwipeGestureRecognizer;
class TableView;
class TextField;
}  // namespace ui
class LRVRemoteAlert;
class Post;
class User;
struct PublicHandOver;

// The popular tab: three inner tabs switched by the buttons at the top or by swiping —
// official users (shop users, then celebrities and ranking users), the popular posts as a
// grid, and the latest tab with a hashtag search, its history and the server's suggested
// hashtags. Shows the popular-screen alert on each appearance.
class PublicViewController : public SNSBaseViewController,
                             public ui::TableViewDataSource,
                             public ui::TableViewDelegate,
                             public ui::RefreshTableHeaderDelegate,
                             public ui::SearchBarDelegate,
                             public ui::GestureRecognizerDelegate,
                             public LRVUserAccountObserver,
                             public CommonDataManagerObserver,
                             public LRVApplicationMetadataObserver {
  public:
    using Posts = std::vector<std::shared_ptr<Post>>;
    using Users = std::vector<std::shared_ptr<User>>;

    static constexpr const char* kStoryboardName = TimelineScenes::kStoryboardName;
    static constexpr const char* kStoryboardIdentifier = TimelineScenes::kPublicIdentifier;
    static constexpr long kOfficialTab = PublicHandOver::kOfficialTab;
    static constexpr long kPopularTab = PublicHandOver::kPopularTab;
    static constexpr long kLatestTab = PublicHandOver::kLatestTab;
    // The table's top without and with the search bar.
    static constexpr double kTableTop = 60;
    static constexpr double kSearchBarHeight = 44;
    static constexpr double kFirstLoadDelay = 0.1;

    // Registers the scene, its segues and their destinations in the main storyboard.
    static void registerScene();

    PublicViewController();
    ~PublicViewController() override;

    // A screen of another feature sends the member here: whether from the news, then the
    // inner tab; what it leaves unset stays.
    void receive(const PublicHandOver& handOver);
    long selectedIndex() const { return selectedIndex_; }
    // Switches the inner tab (before the view loads it only stores the index).
    void setSelectedIndex(long index);
    bool isFromNotificationView() const { return isFromNotificationView_; }
    void setIsFromNotificationView(bool on) { isFromNotificationView_ = on; }
    bool isLoading() const { return isLoading_; }
    const Posts& popularPosts() const { return popularPosts_; }
    const Users& shopUsers() const { return shopUsers_; }
    const Users& rankingUsers() const { return rankingUsers_; }
    const std::optional<kits::ObjectResults>& hashtags() const { return hashtags_; }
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

    // Tab buttons.
    void celebritiesTabButtonTouchUpInside();
    void popularTabButtonTouchUpInside();
    void latestTabButtonTouchUpInside();

    void loadFirstPage();
    void didLoadData();
    void loadHashtag();
    void setCelebrityUsersFromDataManager();
    std::size_t numberOfAllCelebrities() const { return shopUsers_.size() + rankingUsers_.size(); }
    // The user of an official row (section 1: shop users, 3: ranking users); none else.
    std::shared_ptr<User> userForCelebrityAtIndexPath(const ui::IndexPath& indexPath) const;
    void followUser(const std::shared_ptr<User>& user, const std::shared_ptr<ui::Button>& forButton,
                    long inSection);
    void followUser(const std::shared_ptr<User>& user, long inSection,
                    std::function<void()> completion,
                    std::function<void(const foundation::Error& error)> failure);
    // The first text field among the search bar's subviews, two levels deep.
    static std::shared_ptr<ui::TextField> textFieldInSearchBar(ui::SearchBar& searchBar);
    // The server's suggested hashtags for the account's language (texts only).
    static std::vector<std::string> suggestedHashtags();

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

    // Observed.
    void userAccountDidChangeSNSIdentity(LRVUserAccount& account) override;
    void commonDataManagerDidClearAllData(CommonDataManager& manager) override;
    void applicationDidUpdateMetadata() override;

  private:
    // A member's or post's identifier as the stamps carry it: the number, or null.
    static nlohmann::json identifierValue(const std::optional<std::int64_t>& identifier);
    void makeHeader();
    // The storyboard's row prototypes of the table.
    static void registerCellPrototypes(ui::TableView& table);
    void moveTable(double top);
    void showSearchBar();
    void removeSearchBar();
    void handleSwipe(bool left);
    void openPostList(const std::string& text);
    void showAlert(const std::shared_ptr<LRVRemoteAlert>& alert,
                   const std::shared_ptr<const graphics::Image>& image);
    void showTabBarWithPopularBadge();
    void countSignificantEventIfFromNews() const;
    // The previous-screen code of segues: 1 popular, 7 latest, 9999 otherwise.
    PreviousControllerType previousScreenType() const;
    void officialLoadDidComplete();
    // The first-page load a moment after an empty official or popular tab is chosen.
    void loadFirstPageSoon();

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

    long selectedIndex_ = 0;
    bool isFromNotificationView_ = false;
    bool isLoading_ = false;
    Posts popularPosts_;
    // What the segue being performed opens: kept from the touch until prepareForSegue hands
    // it to the destination.
    std::shared_ptr<Post> seguePost_;
    std::shared_ptr<User> segueUser_;
    Users shopUsers_;
    Users rankingUsers_;
    std::optional<kits::ObjectResults> hashtags_;
    ui::EdgeInsets originalContentInsets_;
    std::weak_ptr<ui::TableView> tableView_;
    std::weak_ptr<ui::RefreshTableHeaderView> refreshHeaderView_;
    std::weak_ptr<ui::SearchBar> searchBar_;
    std::array<std::weak_ptr<ui::Button>, 3> menuButtons_;
    std::array<std::weak_ptr<ui::ImageView>, 3> selImageViews_;
    std::array<std::weak_ptr<ui::Label>, 3> menuLabels_;
    bool observing_ = false;
    // Whether the official and the popular tab had an answer (or a failure): until then an
    // empty tab's loading row turns, after it the row says the tab has nothing to show.
    std::array<bool, 2> answered_{};
};
