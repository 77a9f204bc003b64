/*
 * Declares a screen that lists people found through one of three sources and lets the user follow
 * the members among them or invite the others. One object serves as the table's data source and
 * delegate, as the delegate of the mail and message composers and as an observer of member
 * relations, so all these callbacks meet in the same state. That state is the row list, the kind
 * and the paging fields. The kind and the first-time flag can be set from outside, while the
 * paging fields can only be read there.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/friends/FoundFriendRows.h"
#include "app/friends/FriendInvitationHandOver.h"
#include "app/friends/FriendsPorts.h"
#include "app/service/MemberRelationsObserver.h"
#include "app/uikit/SNSBaseViewController.h"
#include "platform/foundation/Error.h"
#include "platform/ui/MailComposeViewControllerDelegate.h"
#include "platform/ui/MessageComposeViewControllerDelegate.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

namespace ui {
// Forward declarations are enough for these two, because the header names them only through
// references and smart pointers.
class Button;
class TableView;
}  // namespace ui

// The people found through Facebook (kind 0), Twitter (1) or the address book (2): members
// to follow, others to invite. Scene "SettingFriendDetail" of "UserSettingStoryboard"; the
// opener sets the kind, transNavi and isFirstTime before the view loads. Rows are the
// service's entries (kinds 0 and 1) or the contacts merged with the matched members
// (kind 2), as `FoundFriendRows` describes them.
class SettingFriendDetailViewController : public SNSBaseViewController,
                                          public ui::TableViewDataSource,
                                          public ui::TableViewDelegate,
                                          public ui::MailComposeViewControllerDelegate,
                                          public ui::MessageComposeViewControllerDelegate,
                                          public MemberRelationsObserver {
  public:
    static constexpr const char* kStoryboardName = "UserSettingStoryboard";
    static constexpr const char* kStoryboardIdentifier = "SettingFriendDetail";
    // Unsigned, while table row numbers are long and selectPage_ is std::int32_t. Cast before
    // subtracting: 0 - kPageSize wraps round to a huge value instead of giving -100.
    static constexpr std::size_t kPageSize = 100;
    explicit SettingFriendDetailViewController(const FriendsPorts& ports);
    ~SettingFriendDetailViewController() override;
    void receive(const FriendInvitationHandOver& handOver);

    using FailureBlock = std::function<void(const foundation::Error& error)>;
    using Row = FoundFriendRows::Row;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // Gives -1 until a kind has been set, so callers can't assume 0, 1 or 2.
    std::int32_t snsKind() const { return snsKind_; }
    // Only stores the number. It neither loads nor clears anything, so changing the kind later
    // leaves the rows of the former kind in friendList_.
    void setSnsKind(std::int32_t kind) { snsKind_ = kind; }
    bool isFirstTime() const { return isFirstTime_; }
    void setIsFirstTime(bool first) { isFirstTime_ = first; }
    // Hands out the live list, not a copy. Take a copy of a row that must outlast a change of the
    // list, since replacing or growing the vector can leave references into it dangling.
    const std::vector<Row>& friendList() const { return friendList_; }
    void setFriendList(std::vector<Row> list);
    // Null before the table exists and again once its owner has released it, so test the result
    // before use.
    std::shared_ptr<ui::TableView> listTable() const { return listTable_.lock(); }
    bool isLoading() const { return isLoading_; }
    bool isLoadLimited() const { return isLoadLimited_; }
    std::int32_t selectPage() const { return selectPage_; }

    void startLoadFriends();
    // The block is a std::function and may be empty; calling an empty one throws
    // std::bad_function_call, so it has to be tested first. The same holds for the completion
    // blocks of the follow actions.
    void searchFriendByFacebookWithFailure(FailureBlock failure);
    void searchFriendByTwitterWithFailure(FailureBlock failure);
    void loadNextTableViewDataSource();
    void tapFollowBtn(const std::shared_ptr<ui::Button>& sender);
    void actionFollowForFacebook(const Json& row, long withTag, std::function<void()> complete);
    void actionFollowForTwitter(const Json& row, long withTag, std::function<void()> complete);
    void actionFollowForContact(const Json& row, long withTag, std::function<void()> complete);
    void inviteIncentive(std::int32_t kind);
    void sendAndCountUpInvitedCount();
    void tapCloseBtn(const std::shared_ptr<ui::Object>& sender) override;

    long numberOfSectionsInTableView(ui::TableView& tableView) override;
    long tableViewNumberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                            const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                          const ui::IndexPath& indexPath) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    // The error is optional: test that it holds a value before reading it.
    void mailComposeController(ui::MailComposeViewController& controller,
                               ui::MailComposeResult didFinishWithResult,
                               const std::optional<foundation::Error>& error) override;
    // Unlike the mail callback this one brings no error, so the result value is all there is to
    // tell the outcomes apart.
    void messageComposeViewController(ui::MessageComposeViewController& controller,
                                      ui::MessageComposeResult didFinishWithResult) override;
    // The member rows of the user show the relation.
    void memberRelationDidChange(const MemberRelation& relation) override;

  private:
    void firstPage(bool twitter, FailureBlock failure);
    void appendPage(const Json& friends);
    void reloadLater(double seconds);
    void reloadNow();
    void failFacebook(const foundation::Error& error);
    void failTwitter(const foundation::Error& error);
    void follow(long row, const Json& target, bool contact, std::function<void()> complete);
    void inviteContact(const Row& row);
    // The Facebook or Twitter invitation; its outcome counts only for the member who sent it.
    void inviteNetworkFriend(const Row& row);
    void invitationSent(bool addressBook);

    // Shared ownership keeps these collaborators alive as long as the screen, even when the
    // FriendsPorts value passed to the constructor is gone.
    std::shared_ptr<SignedInMember> member_;
    std::shared_ptr<MemberRelations> relations_;
    std::shared_ptr<UsageLogPort> log_;
    std::shared_ptr<FriendsPorts::UserStatus> status_;
    std::shared_ptr<NetworkSessions> sessions_;
    std::shared_ptr<FriendsPorts::Incentives> incentives_;
    std::shared_ptr<FriendsPorts::Lists> lists_;
    std::shared_ptr<FriendsPorts::Icons> icons_;
    std::shared_ptr<ConfigurationPort> configuration_;
    // -1 is none of the three kinds, which tells a screen that was never configured from one
    // showing kind 0.
    std::int32_t snsKind_ = -1;
    bool isFirstTime_ = false;
    std::vector<Row> friendList_;
    // Weak, so this field does not keep the table alive; whatever holds it strongly, normally the
    // view hierarchy, decides how long it lives.
    std::weak_ptr<ui::TableView> listTable_;
    // The paging state starts as idle, not limited and at page 0. These are plain fields without a
    // lock, so reads and writes have to stay on one thread.
    bool isLoading_ = false;
    bool isLoadLimited_ = false;
    std::int32_t selectPage_ = 0;
};
