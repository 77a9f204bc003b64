#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/friends/FriendsPorts.h"
#include "app/service/MemberRelationsObserver.h"
#include "app/service/SignedInMemberObserver.h"
#include "app/uikit/SNSBaseViewController.h"
#include "platform/foundation/Error.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

namespace ui {
class Button;
class TableView;
}  // namespace ui
class User;

// The entry of the friend search: the ways of finding friends (a member gets Facebook,
// Twitter, contacts, QR code and ID; a device-only user Facebook, Twitter and ID) above the
// suggested people. Top screen of "SettingFriend" in "UserSettingStoryboard".

class SettingFriendViewController : public SNSBaseViewController,
                                    public ui::TableViewDataSource,
                                    public ui::TableViewDelegate,
                                    public SignedInMemberObserver,
                                    public MemberRelationsObserver {
  public:
    static constexpr const char* kStoryboardName = "UserSettingStoryboard";
    static constexpr const char* kStoryboardIdentifier = "SettingFriend";
    static constexpr const char* kScreenIdentifier = "SettingFriendViewController";
    static constexpr const char* kForceKey = "KEY_FORCE_TRANS_FRIEND_SEARCH";

    explicit SettingFriendViewController(const FriendsPorts& ports);
    ~SettingFriendViewController() override;
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void tapCloseBtn(const std::shared_ptr<ui::Object>& sender) override;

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
    void signedInMemberDidUpdate() override;

    static std::optional<std::string> titleForMenuType(long row);
    static std::optional<std::string> titleForRomMenuType(long row);

    void openFacebookSession();
    void openTwitterSession();
    void tapContact();
    void doContact();
    void tapQRCode();
    void tapIDSearch();
    void transInviteLirvane(int kind);
    void reloadFriendsSuggestionDataSource();
    void pressUserButton(const std::shared_ptr<ui::Button>& sender);
    void pressFollowButton(const std::shared_ptr<ui::Button>& sender);
    void actionFollow(const std::shared_ptr<ui::Button>& button, std::function<void()> complete);

    const std::vector<std::shared_ptr<User>>& suggestFriends() const { return suggestFriends_; }
    bool isAccountInfoUpdated() const { return isAccountInfoUpdated_; }
    std::shared_ptr<ui::TableView> tableView() const { return tableView_.lock(); }

    // A follow answered elsewhere (the found-friends list, a profile, ...): the person's row
    // takes the new state at once, and the suggestions are asked for again as after a follow
    // made here; out of sight, when this screen shows next.
    void memberRelationDidChange(const MemberRelation& relation) override;

  private:
    void openSession(bool twitter);
    void linkAndFinish(bool twitter);
    void finishFlow(bool twitter);
    void endFlow();
    void failFlow(const foundation::Error& error);
    bool isMember() const;
    // The member row a row of the menu shows; -1 beyond the rows.
    long memberRowFor(long row) const;
    bool rowIsOn(long row) const;
    void endOwnFollow(const std::optional<std::int64_t>& target);

    std::shared_ptr<SignedInMember> member_;
    std::shared_ptr<MemberRelations> relations_;
    std::shared_ptr<UsageLogPort> log_;
    std::shared_ptr<FriendsPorts::Profile> profile_;
    std::shared_ptr<NetworkSessions> sessions_;
    std::shared_ptr<FriendsPorts::Incentives> incentives_;
    std::shared_ptr<FriendsPorts::Lists> lists_;
    std::shared_ptr<FriendsPorts::Icons> icons_;
    std::shared_ptr<PhoneVerificationFlow::Contacts> contacts_;
    std::vector<std::shared_ptr<User>> suggestFriends_;
    bool isAccountInfoUpdated_ = false;
    bool suggestionsOutdated_ = false;
    // The people this screen has a follow request out for.
    std::multiset<std::int64_t> ownFollows_;
    std::weak_ptr<ui::TableView> tableView_;
};
