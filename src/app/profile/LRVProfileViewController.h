#pragma once

#include <functional>
#include <memory>

#include "app/points/LRVHookProductListObserver.h"
#include "app/profile/ProfileBlockFlow.h"
#include "app/profile/ProfileOpenings.h"
#include "app/profile/ProfilePorts.h"
#include "app/service/MemberRelationsObserver.h"
#include "app/social/LRVProfileTableViewDataSourceOwner.h"
#include "app/social/handover/ProfileHandOvers.h"
#include "app/uikit/SNSBaseViewController.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/JsonFwd.h"
#include "platform/ui/RefreshTableHeaderView.h"
#include "platform/ui/TableViewDelegate.h"

namespace ui {
class BarButtonItem;
class Button;
class TableView;
}  // namespace ui
class LRVBaseProfileTableViewDataSource;
class LRVProfileBaseView;
class LRVProfileTabView;
class LRVRewardPointView;
class Post;
class User;
struct ProfileHandOver;

// One user's profile: a header (ordinary or seller), a seller's tab bar, and a table fed
// by the current tab's data source; pull to refresh, block and unblock. Openers take a new
// screen from defaultViewController (or a segue), set transNavi and prepare it with the
// user (often one that carries only its identifier); the screen loads the rest.
class LRVProfileViewController : public SNSBaseViewController,
                                 public LRVProfileTableViewDataSourceOwner,
                                 public ui::TableViewDelegate,
                                 public ui::RefreshTableHeaderDelegate,
                                 public LRVHookProductListObserver,
                                 public MemberRelationsObserver,
                                 public ProfileBlockFlow::Screen {
  public:
    using DidFollowHandler = std::function<void(bool follow)>;

    static constexpr const char* kStoryboardName = ProfileScenes::kStoryboardName;
    static constexpr const char* kStoryboardIdentifier = ProfileScenes::kProfileIdentifier;
    static constexpr double kPointViewHeight = 48;
    static constexpr double kProductsBottomInset = 50;
    // The segues of the scene.
    static constexpr const char* kPhotoSegue = ProfileOpenings::kPhotoSegue;
    static constexpr const char* kCommentSegue = ProfileOpenings::kCommentSegue;
    static constexpr const char* kOtherSegue = ProfileOpenings::kOtherSegue;
    static constexpr const char* kLikeListSegue = ProfileOpenings::kLikeListSegue;
    static constexpr const char* kFollowerListSegue = ProfileOpenings::kFollowerListSegue;
    static constexpr const char* kFollowListSegue = ProfileOpenings::kFollowListSegue;
    static constexpr const char* kLikePostListSegue = ProfileOpenings::kLikePostListSegue;
    static constexpr const char* kSettingProfileSegue = ProfileOpenings::kSettingProfileSegue;

    // A new screen from the main storyboard (none before the profile's scenes are registered).
    static std::shared_ptr<LRVProfileViewController> defaultViewController();

    explicit LRVProfileViewController(const ProfilePorts& ports);

    void prepareWithUser(const std::shared_ptr<User>& user);
    // As prepareWithUser; a seller's profile starts on `withSelectedTabType`.
    void prepareWithUser(const std::shared_ptr<User>& user, unsigned long withSelectedTabType);
    // The opener of another feature: transNavi, the previous screen, the user (with the
    // starting tab of a seller's profile) and the follow handler.
    void receive(const ProfileHandOver& handOver);
    // The entry of a URL-scheme action or a push: a seller's profile starts on tab 1.
    void prepareForURLSchemeWithUser(const std::shared_ptr<User>& user);
    const std::shared_ptr<User>& user() const { return user_; }
    void setUser(const std::shared_ptr<User>& user, bool animated);
    unsigned long profileType() const { return profileType_; }
    unsigned long selectedTabType() const { return selectedTabType_; }
    void setSelectedTabType(unsigned long type);
    unsigned long willAppearActionType() const { return willAppearActionType_; }
    void setWillAppearActionType(unsigned long type) { willAppearActionType_ = type; }
    const DidFollowHandler& didFollowHandler() const { return didFollowHandler_; }
    void setDidFollowHandler(DidFollowHandler handler) { didFollowHandler_ = std::move(handler); }
    bool isFromNotificationView() const;

    std::shared_ptr<ui::TableView> tableView() const { return tableView_.lock(); }
    std::shared_ptr<ui::BarButtonItem> actionButton() const { return actionButton_.lock(); }
    const std::shared_ptr<LRVProfileBaseView>& profileView() const { return profileView_; }
    const std::shared_ptr<LRVProfileTabView>& tabView() const { return tabView_; }
    const std::shared_ptr<LRVBaseProfileTableViewDataSource>& dataSource() const {
        return dataSource_;
    }
    std::shared_ptr<ui::RefreshTableHeaderView> refreshHeaderView() const {
        return refreshHeaderView_.lock();
    }
    const std::shared_ptr<LRVRewardPointView>& rewardPointView() const { return rewardPointView_; }
    const std::shared_ptr<LRVHookProductList>& hookProductList() const { return hookProductList_; }
    // Observes another list (by identity); a different seller's list is reloaded.
    void setHookProductList(const std::shared_ptr<LRVHookProductList>& list);
    // The list's badge on the limited-products tab.
    void hookProductListDidUpdateMetadata(LRVHookProductList& list) override;

    void loadView() override;
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void prepareForSegue(const std::shared_ptr<ui::StoryboardSegue>& segue,
                         const ui::SegueSender& sender) override;
    // Performs the timeline tab's segue `identifier` about `post` (none for the lists and the
    // settings of the shown member).
    void performSegueWithPost(const std::string& identifier, std::shared_ptr<Post> post);

    void reloadUserProfileAndDataSource() override;
    void updateUserProfileAnimated(bool animated);
    // A follow, unfollow, block or unblock the member made anywhere, here too: the shown
    // user's relation and follower count at once (and the opener's follow handler), then
    // what the answer does not carry from the service (the posts the member may now see, the
    // counts a block changes, the member's own counts), in sight at once, else when the
    // screen comes back.
    void memberRelationDidChange(const MemberRelation& relation) override;
    void layoutProfileView();
    void tapActionButton();
    // The block flow's screen: the question, the sign-up and the answer.
    void confirmBlock(std::function<void()> yes) override;
    void askRegistration(std::function<void()> done) override;
    void showBlocked(bool blocked, bool endsFollow) override;
    void openURLSchemeNotificationHandler(const Json& userInfo);

    // Owner of the tab data sources.
    std::shared_ptr<ui::ViewController> viewControllerForDataSource(
        const LRVBaseProfileTableViewDataSource* dataSource) override;
    std::shared_ptr<ui::TableView> tableViewForDataSource(
        const LRVBaseProfileTableViewDataSource* dataSource) override;

    // Table delegate.
    double tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                            const ui::IndexPath& indexPath) override;
    double tableViewHeightForHeaderInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::View> tableViewViewForHeaderInSection(ui::TableView& tableView,
                                                              long section) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate) override;

    // Pull to refresh.
    void refreshTableHeaderDidTriggerRefresh(ui::RefreshTableHeaderView& view) override;
    bool refreshTableHeaderDataSourceIsLoading(ui::RefreshTableHeaderView& view) override;
    std::optional<double> refreshTableHeaderDataSourceLastUpdated(
        ui::RefreshTableHeaderView& view) override;

  private:
    void setDataSource(const std::shared_ptr<LRVBaseProfileTableViewDataSource>& dataSource);
    // Whether the shown user is a seller whose shop is open (profile type 1).
    bool isShownSeller() const { return profileType_ == 1; }
    bool isOwnProfile() const;

    ProfilePorts ports_;
    std::shared_ptr<ProfileBlockFlow> blockFlow_;
    std::shared_ptr<ProfileOpenings> openings_;
    std::shared_ptr<User> user_;
    // The post of the segue being performed, until prepareForSegue hands it over.
    std::shared_ptr<Post> seguePost_;
    unsigned long profileType_ = 0;
    unsigned long selectedTabType_ = 0;
    unsigned long willAppearActionType_ = 0;
    DidFollowHandler didFollowHandler_;
    std::weak_ptr<ui::TableView> tableView_;
    std::weak_ptr<ui::BarButtonItem> actionButton_;
    std::shared_ptr<LRVProfileBaseView> profileView_;
    std::shared_ptr<LRVProfileTabView> tabView_;
    std::shared_ptr<LRVBaseProfileTableViewDataSource> dataSource_;
    std::weak_ptr<ui::RefreshTableHeaderView> refreshHeaderView_;
    std::shared_ptr<LRVRewardPointView> rewardPointView_;
    std::shared_ptr<LRVHookProductList> hookProductList_;
};
