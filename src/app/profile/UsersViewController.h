#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "app/profile/ProfilePorts.h"
#include "app/service/MemberRelationsObserver.h"
#include "app/social/handover/ProfileHandOvers.h"
#include "app/uikit/SNSBaseViewController.h"
#include "platform/foundation/Error.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

namespace ui {
class Button;
class TableView;
}  // namespace ui
class User;
struct UsersHandOver;

// A pageable list of users (likers of a post, follows, followers, likers of a comment,
// commenters), a hundred to a page, each row with a follow button; a row's icon or name
// opens that user's profile.
class UsersViewController : public SNSBaseViewController,
                            public ui::TableViewDataSource,
                            public ui::TableViewDelegate,
                            public MemberRelationsObserver {
  public:
    static constexpr const char* kStoryboardName = ProfileScenes::kStoryboardName;
    static constexpr const char* kStoryboardIdentifier = ProfileScenes::kUsersIdentifier;
    static constexpr const char* kUserProfileSegue = "UserProfile";

    explicit UsersViewController(ProfilePorts ports);
    static constexpr std::size_t kPageSize = 100;
    static constexpr double kTableTop = 64;

    // List types.
    static constexpr unsigned kTypeLikes = UsersHandOver::kTypeLikes;
    static constexpr unsigned kTypeFollows = UsersHandOver::kTypeFollows;
    static constexpr unsigned kTypeFollowers = UsersHandOver::kTypeFollowers;
    static constexpr unsigned kTypeCommentLikes = UsersHandOver::kTypeCommentLikes;
    static constexpr unsigned kTypeCommenters = UsersHandOver::kTypeCommenters;

    // The "view_type" of the profile stamps for a previous screen type.
    static int viewTypeForPreviousControllerType(PreviousControllerType type);

    // The opener of another feature: the list's type and subject, the previous screen.
    void receive(const UsersHandOver& handOver);
    unsigned type() const { return type_; }
    void setType(unsigned type) { type_ = type; }
    std::optional<std::int64_t> identifier() const { return identifier_; }
    void setIdentifier(std::optional<std::int64_t> identifier) { identifier_ = identifier; }
    bool isFromNotificationView() const { return isFromNotificationView_; }
    void setIsFromNotificationView(bool on) { isFromNotificationView_ = on; }
    const std::vector<std::shared_ptr<User>>& users() const { return users_; }
    bool isLoading() const { return isLoading_; }
    bool isLoadLimited() const { return isLoadLimited_; }
    std::shared_ptr<ui::TableView> tableView() const { return tableView_.lock(); }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void prepareForSegue(const std::shared_ptr<ui::StoryboardSegue>& segue,
                         const ui::SegueSender& sender) override;
    void tapCloseBtn(const std::shared_ptr<ui::Object>& sender) override;

    void reloadTableViewDataSource();
    void loadNextTableViewDataSource();
    void doneLoadingTableViewData();
    // What the list says when the service answers no one.
    std::string emptyListText() const;
    void pressRefreshButton();
    void pressFollowButton(const std::shared_ptr<ui::Button>& sender);
    void pressUserButton(const std::shared_ptr<ui::Button>& sender);
    void actionFollow(const std::shared_ptr<ui::Button>& button);

    long numberOfSectionsInTableView(ui::TableView& tableView) override;
    long tableViewNumberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                            const ui::IndexPath& indexPath) override {
        return 62;
    }
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;

    // A follow, unfollow, block or unblock answered anywhere: the rows of that user take it
    // at once; the member's own follows list, when the change came from another screen, is
    // loaded again (in sight at once, else when it shows next).
    void memberRelationDidChange(const MemberRelation& relation) override;

  private:
    ProfilePorts ports_;
    using Users = std::vector<std::shared_ptr<User>>;
    // Asks the type's source for the page after `last`; false for an unknown type.
    bool requestPage(std::int64_t last, std::function<void(Users)> complete,
                     std::function<void(const foundation::Error&)> failed);
    std::shared_ptr<User> userForTag(long tag) const;
    bool isMembersOwnFollows() const;

    Users users_;
    bool isLoading_ = false;
    bool isLoadLimited_ = false;
    bool isFromNotificationView_ = false;
    unsigned type_ = 0;
    std::optional<std::int64_t> identifier_;
    // The users this screen has a follow request out for.
    std::multiset<std::int64_t> ownFollows_;
    bool listOutdated_ = false;
    std::weak_ptr<ui::TableView> tableView_;
};
