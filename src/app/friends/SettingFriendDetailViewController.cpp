/*
 * Lists the friends found through Facebook (snsKind_ 0), Twitter (1) or the address book (2) and
 * lets the member follow or invite them. viewDidLoad starts the search for the kind handed over;
 * network answers are appended page by page as the list is scrolled, while contacts come in one
 * answer. isLoading_ keeps page requests from overlapping, and isLoadLimited_ marks the end of the
 * list. A tap on a row's button leads to a follow or an invitation, and follow results come back
 * through memberRelationDidChange. Callbacks hold the screen weakly, since it may close before
 * they run.
 */
#include "app/friends/SettingFriendDetailViewController.h"

#include "app/friends/FoundFriendRows.h"
#include "app/friends/FriendSearchSupport.h"
#include "app/friends/FriendsPorts.h"
#include "app/friends/UserSettingDataManager.h"
#include "app/service/AddressBookManager.h"
#include "app/service/IncentiveDataManager.h"
#include "app/service/MemberRelation.h"
#include "app/service/MemberRelations.h"
#include "app/service/MemberSession.h"
#include "app/service/SignedInMember.h"
#include "app/service/User.h"
#include "app/social/LRVRegistrationNavigationController.h"
#include "app/social/MoreLoadCell.h"
#include "app/social/NetworkSessions.h"
#include "app/social/SettingFriendDetailViewCell.h"
#include "app/support/ConfigurationPort.h"
#include "app/support/ErrorManager.h"
#include "app/uikit/BaseScreenSupport.h"
#include "app/uikit/EmptyListNote.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "app/uikit/MainTabNavigation.h"
#include "app/uikit/Rovinel.h"
#include "app/uikit/ScreenHandOver.h"
#include "app/usage/UsageLogPort.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/security/Digest.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/MailComposeViewController.h"
#include "platform/ui/MessageComposeViewController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"

namespace {

using namespace FriendSearchSupport;

namespace json = foundation::json;

constexpr const char* kMoreCell = "MoreLoadCell";
constexpr double kListTop = 64;
// The same number must go to isComplete, permit and completeMessage, or the check, the grant and
// the message would speak of different incentives.
constexpr long kInviteIncentive = 7;
constexpr const char* kInvitedCountKey = "KEY_COUNT_INVITE_FRIEND_ADDRESSBOOK";

void showDescription(const foundation::Error& error) {
    ui::ProgressOverlay::showErrorWithStatus(error.localizedDescription());
}

// A title of std::nullopt leaves the alert untitled. onOK may be empty, so it is tested before the
// call.
void alertWithMessage(const std::optional<std::string>& title, const std::string& message,
                      std::function<void()> onOK = {}) {
    auto alert = KVTCustomAlertView::alertViewWithTitle(title, message);
    alert->addCancelButtonWithTitle(foundation::localizedString("ALERT_BUTTON_OK"),
                                    [onOK](KVTCustomAlertView&) {
                                        if (onOK)
                                            onOK();
                                    });
    alert->showWithMaskType(kBlackMask);
}

// The conversion of an invitation, with the member's status.
void stampConversion(UsageLogPort& log, FriendsPorts::UserStatus& status) {
    log.stamp(UsageEvent::InviteAction, status.attributes());
}

// Joins the localized message and the configured site address with one space; the literal is the
// default handed to the configuration lookup. Mail and text invitations share this body.
std::string invitationBody(ConfigurationPort& configuration) {
    return foundation::localizedString("LIRVANE_SNS_INVITE_MESSAGE") + " " +
           configuration.string("site.baseURL", "http://www.lirvane.com");
}

}  // namespace

SettingFriendDetailViewController::SettingFriendDetailViewController(const FriendsPorts& ports)
    : member_(ports.member),
      relations_(ports.relations),
      log_(ports.usageLog),
      status_(ports.status),
      sessions_(ports.networks),
      incentives_(ports.incentives),
      lists_(ports.lists),
      icons_(ports.icons),
      configuration_(ports.configuration) {}

// Ends the observation that viewDidLoad begins. It passes the raw this because no shared pointer
// to the object can be had any more while it is being destroyed.
SettingFriendDetailViewController::~SettingFriendDetailViewController() {
    if (relations_)
        relations_->removeObserver(this);
}

// viewDidLoad empties friendList_, so rows given before the view loads do not last.
void SettingFriendDetailViewController::setFriendList(std::vector<Row> list) {
    friendList_ = std::move(list);
}

// Has to run before the view loads: viewDidLoad starts the search at once, and snsKind_ then
// decides the title, the request and the number of sections.
void SettingFriendDetailViewController::receive(const FriendInvitationHandOver& handOver) {
    setIsFirstTime(handOver.isFirstTime);
    setSnsKind(handOver.snsKind);
}

void SettingFriendDetailViewController::loadView() {
    SNSBaseViewController::loadView();
    auto root = view();
    const ui::Rect bounds = root->bounds();
    auto table = std::make_shared<ui::TableView>(
        ui::Rect(0, kListTop, bounds.width(), bounds.height() - kListTop),
        ui::TableViewStyle::Plain);
    // Just the width follows the root view. The height stays as set, which is why viewDidLoad can
    // trim it by hand.
    table->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    table->registerPrototype(kFriendCell, [] {
        return std::make_shared<SettingFriendDetailViewCell>(ui::TableViewCellStyle::Default,
                                                             kFriendCell);
    });
    table->registerPrototype(kMoreCell, [] {
        return std::make_shared<MoreLoadCell>(ui::TableViewCellStyle::Default, kMoreCell);
    });
    root->addSubview(table);
    listTable_ = table;
}

// Observation, data source and flags are all in place before startLoadFriends, the last step,
// because the answers change the flags and reload the table. Resetting the flags after the request
// could wipe out what an answer had set.
void SettingFriendDetailViewController::viewDidLoad() {
    SNSBaseViewController::viewDidLoad();
    friendList_.clear();
    relations_->addObserver(self<SettingFriendDetailViewController>());
    if (auto table = listTable()) {
        auto self = this->self<SettingFriendDetailViewController>();
        table->setDataSource(self);
        table->setDelegate(self);
        ui::Rect frame = table->frame();
        // The list gives up 48 points of height, and 88 more when the screen is not 568 points
        // high. With 504 points from loadView that leaves 456 on a 568-point screen and 368 on
        // another.
        frame.size.height -= 48;
        if (ui::Screen::mainScreen().bounds().height() != 568)
            frame.size.height -= 88;
        table->setFrame(frame);
    }
    isLoading_ = false;
    isLoadLimited_ = false;
    selectPage_ = 0;
    startLoadFriends();
}

void SettingFriendDetailViewController::viewWillAppear(bool animated) {
    SNSBaseViewController::viewWillAppear(animated);
    if (auto table = listTable())
        table->setAllowsSelection(true);
    if (auto tabs = MainTabNavigation::of(*this))
        tabs->setTabBarHidden(false);
}

// Sets the title and sends the first request for the kind. The networks go through firstPage and
// bring their errors to failFacebook or failTwitter, which may link the account again and repeat
// the search; the address book is handled in full here. Another kind gets neither title nor
// request.
void SettingFriendDetailViewController::startLoadFriends() {
    std::weak_ptr<SettingFriendDetailViewController> weak =
        self<SettingFriendDetailViewController>();
    switch (snsKind_) {
        case 0:
            setTitle(foundation::localizedString("LIRVANE_SNS_SEARCH_TITLE_FACEBOOK"));
            searchFriendByFacebookWithFailure([weak](const foundation::Error& error) {
                if (auto screen = weak.lock())
                    screen->failFacebook(error);
            });
            break;
        case 1:
            setTitle(foundation::localizedString("LIRVANE_SNS_SEARCH_TITLE_TWITTER"));
            searchFriendByTwitterWithFailure([weak](const foundation::Error& error) {
                if (auto screen = weak.lock())
                    screen->failTwitter(error);
            });
            break;
        case 2:
            setTitle(foundation::localizedString("LIRVANE_SNS_SEARCH_TITLE_ADDRESSBOOK"));
            ui::ProgressOverlay::showWithMaskType(ui::ProgressOverlayMaskType::Black);
            // The overlay is shown before the request and does not belong to the screen, so the
            // success block dismisses it even when the screen has gone; otherwise it would stay up
            // over whatever follows.
            lists_->findByPhoneNumber(
                [weak](const Json& JSON) {
                    auto screen = weak.lock();
                    if (!screen) {
                        ui::ProgressOverlay::dismiss();
                        return;
                    }
                    auto friends = UserSettingDataManager::parseFriendList(JSON);
                    // The server's friends are merged with the people in the phone's address book
                    // and replace the rows. An empty or malformed answer leaves friendList_ as it
                    // was.
                    if (friends && friends->is_array() && !friends->empty())
                        screen->friendList_ = FoundFriendRows::mergeContacts(
                            AddressBookManager::addressBookGetPersonList(), *friends);
                    // The address book has one answer: an empty one is said so.
                    screen->isLoadLimited_ = true;
                    screen->reloadNow();
                    ui::ProgressOverlay::dismiss();
                },
                [weak](const foundation::Error& error) {
                    // The flag is set before reloadNow, which shows the empty note only when the
                    // list is known to be finished. The error itself is shown even if the screen
                    // has closed.
                    if (auto screen = weak.lock()) {
                        screen->isLoadLimited_ = true;
                        screen->reloadNow();
                    }
                    showCodeError(error);
                });
            break;
        default:
            break;
    }
}

void SettingFriendDetailViewController::searchFriendByFacebookWithFailure(FailureBlock failure) {
    firstPage(false, std::move(failure));
}

void SettingFriendDetailViewController::searchFriendByTwitterWithFailure(FailureBlock failure) {
    firstPage(true, std::move(failure));
}

// Asks for page 0 of a network and is used both for the first load and for the repeat after the
// account was linked again. A list still shorter than kPageSize, or an answer without friends,
// ends the paging. On an error the list is marked finished and redrawn first, and then the
// caller's failure block decides what the user sees; with the screen gone, that block does not
// run.
void SettingFriendDetailViewController::firstPage(bool twitter, FailureBlock failure) {
    selectPage_ = 0;
    std::weak_ptr<SettingFriendDetailViewController> weak =
        self<SettingFriendDetailViewController>();
    auto complete = [weak](const Json& JSON) {
        auto screen = weak.lock();
        if (!screen)
            return;
        if (auto friends = FoundFriendRows::nonEmptyFriends(JSON)) {
            screen->appendPage(*friends);
            if (screen->friendList_.size() < kPageSize)
                screen->isLoadLimited_ = true;
            screen->reloadLater(1);
        } else {
            screen->isLoadLimited_ = true;
            screen->reloadLater(0);
        }
    };
    auto failed = [weak, failure](const foundation::Error& error) {
        auto screen = weak.lock();
        if (!screen)
            return;
        screen->isLoadLimited_ = true;
        screen->reloadNow();
        if (failure)
            failure(error);
    };
    lists_->findByNetwork(twitter ? OutsideNetwork::Twitter : OutsideNetwork::Facebook, 0, complete,
                          failed);
}

// Adds the page behind the rows already there, so the indexes of earlier rows stay valid. Entries
// that are not objects are skipped, as the row code reads them by key. The icon is requested here,
// ahead of the cell that will show it, and the second member of a network row stays null.
void SettingFriendDetailViewController::appendPage(const Json& friends) {
    for (const Json& entry : friends) {
        if (!entry.is_object())
            continue;
        if (auto icon = json::stringFromValue(json::get(entry, "iconFile")))
            icons_->prefetch(*icon);
        friendList_.push_back(Row{entry, nullptr});
    }
}

// Reloads after the delay, or through the main queue when it is 0. The overlay is dismissed
// outside the test for the screen, so it goes away even when there is no list left to reload.
void SettingFriendDetailViewController::reloadLater(double seconds) {
    std::weak_ptr<SettingFriendDetailViewController> weak =
        self<SettingFriendDetailViewController>();
    auto reload = [weak] {
        if (auto screen = weak.lock())
            screen->reloadNow();
        ui::ProgressOverlay::dismiss();
    };
    if (seconds > 0)
        foundation::dispatch::after(seconds, reload);
    else
        foundation::dispatch::main(reload);
}

void SettingFriendDetailViewController::reloadNow() {
    auto table = listTable();
    if (!table)
        return;
    table->reloadData();
    // Once the list has its last page, no rows means no friends to show, not a list still
    // loading.
    std::string note;
    // Chooses the text for an empty list: one for the networks, and two for contacts, which tell
    // an empty address book from one whose people brought no match. The note is passed on every
    // reload, together with whether it applies, so it can also be taken away once rows arrive.
    if (snsKind_ != 2)
        note = foundation::localizedString("FRIEND_SEARCH_EMPTY_NETWORK");
    else if (AddressBookManager::addressBookGetPersonList().empty())
        note = foundation::localizedString("FRIEND_SEARCH_EMPTY_NO_ADDRESS_BOOK");
    else
        note = foundation::localizedString("FRIEND_SEARCH_EMPTY_CONTACTS");
    EmptyListNote::update(*table, isLoadLimited_ && friendList_.empty(), note);
}

// Loads the page after the last one asked for. Scrolling calls this many times in a row, so
// isLoading_ turns away the repeats until an answer arrives. firstPage took page 0, and the
// counter goes up before the request, so the first call here asks for page 1 and the next for page
// 2.
void SettingFriendDetailViewController::loadNextTableViewDataSource() {
    if (isLoading_)
        return;
    isLoading_ = true;
    ++selectPage_;
    // Kinds other than the two networks have no further pages: the list is marked finished and
    // isLoading_ is released again before leaving.
    if (snsKind_ != 0 && snsKind_ != 1) {
        isLoading_ = false;
        isLoadLimited_ = true;
        reloadNow();
        return;
    }
    std::weak_ptr<SettingFriendDetailViewController> weak =
        self<SettingFriendDetailViewController>();
    auto complete = [weak](const Json& JSON) {
        auto screen = weak.lock();
        if (!screen)
            return;
        if (auto friends = FoundFriendRows::nonEmptyFriends(JSON)) {
            screen->appendPage(*friends);
            // Here the page itself is measured, not the whole list: a page shorter than kPageSize
            // is taken as the last. A full one leaves isLoadLimited_ alone, so scrolling can ask
            // for more.
            if (friends->size() < kPageSize)
                screen->isLoadLimited_ = true;
            screen->isLoading_ = false;
            foundation::dispatch::after(1, [weak] {
                if (auto screen = weak.lock())
                    screen->reloadNow();
            });
        } else {
            screen->isLoadLimited_ = true;
            screen->isLoading_ = false;
            screen->reloadNow();
        }
    };
    auto failed = [weak](const foundation::Error& error) {
        showCodeError(error);
        auto screen = weak.lock();
        if (!screen)
            return;
        // Releasing isLoading_ alone would let the next scroll event send another request straight
        // away; isLoadLimited_ stops that, so a failed page ends the paging.
        screen->isLoading_ = false;
        screen->isLoadLimited_ = true;
        screen->reloadNow();
    };
    lists_->findByNetwork(snsKind_ == 1 ? OutsideNetwork::Twitter : OutsideNetwork::Facebook,
                          selectPage_, complete, failed);
}

// Code 42 alone leads to a new sign-in; other codes are just shown. The steps run in a chain: OK
// in the alert, opening the Facebook session with read access, linking it, and then the first page
// again. Cancelling the session dismisses the overlay, and an error while opening or linking shows
// its own description.
void SettingFriendDetailViewController::failFacebook(const foundation::Error& error) {
    const long code = ErrorManager::getErrorCode(error);
    if (code != 42) {
        showCodeError(error);
        return;
    }
    std::weak_ptr<SettingFriendDetailViewController> weak =
        self<SettingFriendDetailViewController>();
    alertWithMessage(
        std::nullopt, foundation::localizedString("LIRVANE_SNS_SEARCH_AUTH_FAILED_BODY"),
        [weak, sessions = sessions_] {
            sessions->openIfNeeded(
                OutsideNetwork::Facebook, NetworkSessions::Access::Read,
                [weak, sessions] {
                    NetworkSessions::linkOrEndTaken(
                        sessions, OutsideNetwork::Facebook,
                        [weak] {
                            auto screen = weak.lock();
                            if (!screen)
                                return;
                            // A second refusal shows the first one's message, whatever it is.
                            screen->searchFriendByFacebookWithFailure([](const foundation::Error&) {
                                ui::ProgressOverlay::showErrorWithStatus(
                                    ErrorManager::getErrorMessage(42));
                            });
                        },
                        showDescription);
                },
                [] { ui::ProgressOverlay::dismiss(); }, showDescription);
        });
}

// Code 57 is the one answered with a new sign-in, this time without asking first. The session is
// opened for the screen name already linked, then linked again, and the search repeated. The
// repeat reports through showCodeError, so a second 57 is shown as an error and does not come back
// here.
void SettingFriendDetailViewController::failTwitter(const foundation::Error& error) {
    const long code = ErrorManager::getErrorCode(error);
    if (code != 57) {
        showCodeError(error);
        return;
    }
    std::weak_ptr<SettingFriendDetailViewController> weak =
        self<SettingFriendDetailViewController>();
    ui::ProgressOverlay::showWithMaskType(ui::ProgressOverlayMaskType::Gradient);
    sessions_->openTwitterFor(
        sessions_->linked(OutsideNetwork::Twitter).screenName,
        [weak, sessions = sessions_] {
            NetworkSessions::linkOrEndTaken(
                sessions, OutsideNetwork::Twitter,
                [weak] {
                    if (auto screen = weak.lock())
                        screen->searchFriendByTwitterWithFailure(showCodeError);
                },
                showDescription);
        },
        [] { ui::ProgressOverlay::dismiss(); }, showDescription);
}

// The networks have a second section for the loading row; contacts arrive in one answer and need
// none. Once isLoadLimited_ is set that section stays but has 0 rows.
long SettingFriendDetailViewController::numberOfSectionsInTableView(ui::TableView&) {
    return snsKind_ == 2 ? 1 : 2;
}

long SettingFriendDetailViewController::tableViewNumberOfRowsInSection(ui::TableView&,
                                                                       long section) {
    if (section == 0)
        return static_cast<long>(friendList_.size());
    return isLoadLimited_ ? 0 : 1;
}

double SettingFriendDetailViewController::tableViewHeightForRowAtIndexPath(ui::TableView&,
                                                                           const ui::IndexPath&) {
    return 44;
}

std::shared_ptr<ui::TableViewCell>
SettingFriendDetailViewController::tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                  const ui::IndexPath& indexPath) {
    if (indexPath.section == 1) {
        auto more = std::dynamic_pointer_cast<MoreLoadCell>(
            tableView.dequeueReusableCellWithIdentifier(kMoreCell, indexPath));
        if (!more)
            return tableView.dequeueReusableCellWithIdentifier(kMoreCell, indexPath);
        more->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        // The cell may be reused with its indicator stopped or hidden, so both are set again from
        // isLoadLimited_ each time.
        if (auto indicator = more->indicator()) {
            indicator->setHidden(isLoadLimited_);
            if (isLoadLimited_)
                indicator->stopAnimating();
            else
                indicator->startAnimating();
        }
        return more;
    }
    auto cell = std::dynamic_pointer_cast<SettingFriendDetailViewCell>(
        tableView.dequeueReusableCellWithIdentifier(kFriendCell, indexPath));
    // A cell of another type comes back as null, and a row outside the list returns its cell
    // unfilled; the check keeps friendList_ from being read past its end.
    if (!cell || indexPath.row < 0 || indexPath.row >= long(friendList_.size()))
        return cell;
    const Row& row = friendList_[std::size_t(indexPath.row)];
    if (snsKind_ == 2)
        cell->setFriendInfoFromAddressbook(row, indexPath);
    else
        cell->setFriendInfo(row.record, indexPath);
    if (auto button = cell->userBtn()) {
        // Cells are reused, so the handler is removed before it is added. That leaves one
        // registration, and one tap runs tapFollowBtn once; a second run would follow or invite
        // twice.
        button->removeTarget(this, &SettingFriendDetailViewController::tapFollowBtn,
                             ui::ControlEventTouchUpInside);
        button->addTarget(this, &SettingFriendDetailViewController::tapFollowBtn,
                          ui::ControlEventTouchUpInside);
    }
    // Uses the same "lirvaneUser" field that the row tap tests, so a row that opens no profile
    // does not light up when touched.
    cell->setSelectionStyle(json::boolean(row.record, "lirvaneUser")
                                ? ui::TableViewCellSelectionStyle::Default
                                : ui::TableViewCellSelectionStyle::None);
    return cell;
}

void SettingFriendDetailViewController::tableViewDidSelectRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    if (indexPath.section != 0 || indexPath.row < 0 || indexPath.row >= long(friendList_.size()))
        return;
    const Json& row = friendList_[std::size_t(indexPath.row)].record;
    if (!json::boolean(row, "lirvaneUser"))
        return;
    // The profile starts from a user that carries nothing but the identifier; the other fields of
    // the row are not handed over.
    pushProfile(*this,
                User::initWithDictionary(Json{{"identifier", row.value("identifier", Json())}}));
    tableView.deselectRowAtIndexPath(indexPath, true);
}

// Loads more once the list is pulled past its end. With 924 points of content (20 friends and the
// loading row, at 44 each) in a frame 456 high, the bottom lies at offset 468, and anything beyond
// that asks for the next page. Contacts and finished lists return at once.
void SettingFriendDetailViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    if (snsKind_ == 2 || isLoadLimited_)
        return;
    if (scrollView.contentOffset().y >
        scrollView.contentSize().height - scrollView.frame().height())
        loadNextTableViewDataSource();
}

// The button's tag is the row's index in friendList_, checked before use. Rows that isMemberRow
// turns down are invited; the others are followed, after registration if the person using the app
// is not a member yet.
void SettingFriendDetailViewController::tapFollowBtn(const std::shared_ptr<ui::Button>& sender) {
    if (!sender)
        return;
    const long tag = sender->tag();
    if (tag < 0 || tag >= long(friendList_.size()))
        return;
    // A copy, not a reference: the follow may wait for a registration, and the list can grow or be
    // replaced in the meantime.
    const Row row = friendList_[std::size_t(tag)];
    if (!FoundFriendRows::isMemberRow(snsKind_, row.record)) {
        if (snsKind_ == 2)
            inviteContact(row);
        else
            inviteNetworkFriend(row);
        return;
    }
    std::weak_ptr<SettingFriendDetailViewController> weak =
        self<SettingFriendDetailViewController>();
    // Picks the follow method by kind, both for the direct tap and after a registration. It holds
    // the record and the tag by value and the screen weakly, and does nothing once the screen has
    // gone.
    auto followRow = [weak, record = row.record, tag](std::function<void()> complete) {
        auto screen = weak.lock();
        if (!screen)
            return;
        if (screen->snsKind_ == 0)
            screen->actionFollowForFacebook(record, tag, std::move(complete));
        else if (screen->snsKind_ == 1)
            screen->actionFollowForTwitter(record, tag, std::move(complete));
        else
            screen->actionFollowForContact(record, tag, std::move(complete));
    };
    if (member_->isMember()) {
        followRow(nullptr);
        return;
    }
    // The tab bar controller presents the registration where there is one; the screen itself
    // stands in otherwise.
    std::shared_ptr<ui::ViewController> host = tabBarController();
    if (!host)
        host = self<ui::ViewController>();
    LRVRegistrationNavigationController::showFromViewController(
        host, kFollowViewType, [weak, member = member_, followRow] {
            // Membership is tested again because the block alone does not prove that the
            // registration was completed. The screen is popped from the follow's completion, so a
            // follow that fails leaves the list open.
            if (!weak.lock() || !member->isMember())
                return;
            followRow([weak] {
                auto screen = weak.lock();
                if (!screen)
                    return;
                if (auto navigation = screen->navigationController())
                    navigation->popViewControllerAnimated(true);
            });
        });
}

void SettingFriendDetailViewController::actionFollowForFacebook(const Json& row, long withTag,
                                                                std::function<void()> complete) {
    follow(withTag, row, false, std::move(complete));
}

void SettingFriendDetailViewController::actionFollowForTwitter(const Json& row, long withTag,
                                                               std::function<void()> complete) {
    follow(withTag, row, false, std::move(complete));
}

void SettingFriendDetailViewController::actionFollowForContact(const Json& row, long withTag,
                                                               std::function<void()> complete) {
    // A contact's row holds the member under "lirvaneUserInfo", while a network row is itself the
    // user's record. Without that object there is nobody to follow, and complete is not called.
    const Json* info = json::get(row, "lirvaneUserInfo");
    if (!info || !info->is_object()) {
        ui::ProgressOverlay::dismiss();
        return;
    }
    follow(withTag, row, true, std::move(complete));
}

// The button is a toggle: the request asks for the opposite of the record's "follow" flag, so a
// row with "follow" true sends an unfollow. complete runs on success alone; an error goes to
// showCodeError, and a record that yields no user ends here without calling either.
void SettingFriendDetailViewController::follow(long row, const Json& record, bool contact,
                                               std::function<void()> complete) {
    const Json target = contact ? record.value("lirvaneUserInfo", Json::object()) : record;
    auto user = User::initWithDictionary(target);
    if (!user)
        return;
    const bool wanted = !json::boolean(target, "follow");
    const std::int32_t kind = snsKind_;
    // The rows take the answer as every screen does, as a relation told by the user's
    // identifier: a list loaded meanwhile keeps its own rows.
    relations_->sendFollow(
        wanted, *user,
        [log = log_, identifier = target.value("identifier", Json()), kind, complete](
            bool result, std::int64_t) {
            // The first index is the kind, the second the state in the answer: kind 1 with result
            // true gives codes[1][1], TwitterFriendFollowed. The kind was copied when the request
            // was sent, and the range test below keeps other kinds from reading outside the table.
            static constexpr UsageEvent codes[3][2] = {
                {UsageEvent::FacebookFriendUnfollowed, UsageEvent::FacebookFriendFollowed},
                {UsageEvent::TwitterFriendUnfollowed, UsageEvent::TwitterFriendFollowed},
                {UsageEvent::ContactUnfollowed, UsageEvent::ContactFollowed}};
            if (kind >= 0 && kind <= 2)
                log->stamp(codes[kind][result ? 1 : 0], Json{{"user_id", identifier}});
            if (complete)
                complete();
        },
        showCodeError);
}

// Receives relation changes for the rows, including those from this screen's own follows. The
// table is reloaded only when applyRelation returns true, so news that does not touch this list
// costs no redraw.
void SettingFriendDetailViewController::memberRelationDidChange(const MemberRelation& relation) {
    if (FoundFriendRows::applyRelation(snsKind_, friendList_, relation))
        reloadNow();
}

// Invites one friend through the network, addressed by "screenName" on Twitter and by "facebookId"
// on Facebook. A row without that value stops before the overlay goes up, as no callback would
// follow to take it down.
void SettingFriendDetailViewController::inviteNetworkFriend(const Row& row) {
    const bool twitter = snsKind_ == 1;
    const auto target =
        json::stringFromValue(json::get(row.record, twitter ? "screenName" : "facebookId"));
    if (!target || target->empty())
        return;
    ui::ProgressOverlay::showWithMaskType(ui::ProgressOverlayMaskType::Black);
    std::weak_ptr<SettingFriendDetailViewController> weak =
        self<SettingFriendDetailViewController>();
    // The session is taken at the tap and tested when the answer comes, so an invitation sent by
    // one member is not credited to another who signed in meanwhile. Log, status and member are
    // captured on their own, so the result is recorded and shown even if the screen has closed;
    // only the incentive needs the screen.
    auto completion = [weak, member = member_, session = member_->session(), log = log_,
                       status = status_, twitter, record = row.record] {
        if (!session->isCurrent()) {
            // Sent for someone no longer here: nothing is counted, and nothing stays on screen.
            ui::ProgressOverlay::dismiss();
            return;
        }
        if (member->isMember()) {
            Rovinel::setSource("7");
            Rovinel::userDidSignificantEvent(true);
        }
        if (auto screen = weak.lock())
            screen->inviteIncentive(twitter ? 1 : 0);
        // For Twitter the log takes "twitterId", not the "screenName" the invitation was addressed
        // to. A missing or null value skips this entry, but the success message and the conversion
        // still follow.
        const char* key = twitter ? "twitterId" : "facebookId";
        if (const Json* value = json::get(record, key); value && !value->is_null()) {
            log->stamp(
                twitter ? UsageEvent::TwitterFriendInvited : UsageEvent::FacebookFriendInvited,
                Json{{twitter ? "twitter_id" : "facebookId", *value}});
        }
        ui::ProgressOverlay::showSuccessWithStatus(
            foundation::localizedString("ALERT_BODY_SHARE_COMPLETION"));
        stampConversion(*log, *status);
    };
    sessions_->invite(
        twitter ? OutsideNetwork::Twitter : OutsideNetwork::Facebook, *target, completion,
        [] { ui::ProgressOverlay::dismiss(); }, showDescription);
}

// Tries mail first, then a text message, and shows an alert if neither can be used. Just the first
// address and the first number are looked at. Mail needs both an address and a device able to
// send, so a contact with an address still gets a text message when mail is not set up.
void SettingFriendDetailViewController::inviteContact(const Row& row) {
    const Json* mails = json::get(row.record, "mails");
    const Json* phones = json::get(row.record, "phones");
    const auto firstMail = mails && mails->is_array() && !mails->empty()
                               ? json::stringFromValue(mails->front())
                               : std::nullopt;
    auto self = this->self<SettingFriendDetailViewController>();
    if (firstMail && ui::MailComposeViewController::canSendMail()) {
        auto composer = std::make_shared<ui::MailComposeViewController>();
        composer->setToRecipients({*firstMail});
        composer->setMailComposeDelegate(self);
        composer->setMessageBody(invitationBody(*configuration_), false);
        presentViewController(composer, true);
        // Only a digest of someone else's address reaches the analytics.
        log_->stamp(UsageEvent::ContactInviteOpened,
                    Json{{"tel_number", security::Digest::sha256Hex(*firstMail)}});
        return;
    }
    const auto firstPhone = phones && phones->is_array() && !phones->empty()
                                ? json::stringFromValue(phones->front())
                                : std::nullopt;
    if (firstPhone && ui::MessageComposeViewController::canSendText()) {
        // A number that getPhoneNumber cannot turn into a usable one falls through to the alert
        // below.
        if (auto number = AddressBookManager::getPhoneNumber(*firstPhone)) {
            auto composer = std::make_shared<ui::MessageComposeViewController>();
            composer->setRecipients({*number});
            composer->setMessageComposeDelegate(self);
            composer->setBody(invitationBody(*configuration_));
            presentViewController(composer, true);
            log_->stamp(UsageEvent::ContactInviteOpened, Json{{"tel_number", *firstPhone}});
            return;
        }
    }
    auto alert = KVTCustomAlertView::alertViewWithTitle(
        std::nullopt, foundation::localizedString("ALERT_BODY_CAN_NOT_MAIL"));
    alert->addCancelButtonWithTitle("OK", nullptr);
    alert->showWithMaskType(kBlackMask);
}

// Sent counts the invitation and Failed raises an alert; other results, such as a cancelled mail,
// leave no trace. The composer is dismissed in every case. It passes true because this screen
// opens the composer for contacts alone.
void SettingFriendDetailViewController::mailComposeController(
    ui::MailComposeViewController& controller, ui::MailComposeResult didFinishWithResult,
    const std::optional<foundation::Error>&) {
    if (didFinishWithResult == ui::MailComposeResult::Sent)
        invitationSent(true);
    else if (didFinishWithResult == ui::MailComposeResult::Failed)
        alertWithMessage(foundation::localizedString("ALERT_TITLE_MAIL_FAILED"),
                         foundation::localizedString("ALERT_BODY_MAIL_FAILED"));
    controller.dismissViewControllerAnimated(true);
}

// Treats a text message as the mail callback treats a mail, down to the same alert texts on
// failure.
void SettingFriendDetailViewController::messageComposeViewController(
    ui::MessageComposeViewController& controller, ui::MessageComposeResult didFinishWithResult) {
    if (didFinishWithResult == ui::MessageComposeResult::Sent)
        invitationSent(true);
    else if (didFinishWithResult == ui::MessageComposeResult::Failed)
        alertWithMessage(foundation::localizedString("ALERT_TITLE_MAIL_FAILED"),
                         foundation::localizedString("ALERT_BODY_MAIL_FAILED"));
    controller.dismissViewControllerAnimated(true);
}

// Rovinel hears of the invitation for members only, with source "8" for the address book and "7"
// otherwise. The count and the conversion are recorded for non-members too.
void SettingFriendDetailViewController::invitationSent(bool addressBook) {
    if (member_->isMember()) {
        Rovinel::setSource(addressBook ? "8" : "7");
        Rovinel::userDidSignificantEvent(true);
    }
    if (addressBook)
        sendAndCountUpInvitedCount();
    stampConversion(*log_, *status_);
}

// Asks for the invitation reward unless it is already complete. The callback acts on
// IncentiveCodeResultTypeNone alone, so another result shows no message and logs nothing. It
// captures no screen and can therefore finish after this one has closed. Kind 0 is logged as "1"
// and kind 1 as "2"; other kinds get the message without a log entry.
void SettingFriendDetailViewController::inviteIncentive(std::int32_t kind) {
    if (incentives_->isComplete(kInviteIncentive))
        return;
    incentives_->permit(kInviteIncentive,
                        [log = log_, incentives = incentives_, kind](int codeResultType) {
                            if (codeResultType != IncentiveCodeResultTypeNone)
                                return;
                            ui::ProgressOverlay::showSuccessWithStatus(
                                incentives->completeMessage(kInviteIncentive).value_or(""));
                            if (kind == 0 || kind == 1)
                                log->stamp(UsageEvent::InvitationRewardGranted,
                                           Json{{"sns_type", kind == 0 ? "1" : "2"}});
                        });
}

// Logs the total including this invitation and then stores it: with 4 in the defaults, 5 is logged
// and 5 is written back. The count lives in the user defaults and so carries on across screens and
// launches.
void SettingFriendDetailViewController::sendAndCountUpInvitedCount() {
    auto& defaults = foundation::UserDefaults::standard();
    const std::int64_t count = defaults.integerForKey(kInvitedCountKey) + 1;
    log_->stamp(UsageEvent::ContactInvitationSent, Json{{"tel_invite_count", count}});
    defaults.setInteger(count, kInvitedCountKey);
}

// Logs the way back for the kind, with the range test guarding the index into codes. A member on a
// first-time visit is also reported to Rovinel as a significant event. The base class comes last,
// since it does the actual closing.
void SettingFriendDetailViewController::tapCloseBtn(const std::shared_ptr<ui::Object>& sender) {
    static constexpr UsageEvent codes[] = {UsageEvent::FacebookFriendsBackTapped,
                                           UsageEvent::TwitterFriendsBackTapped,
                                           UsageEvent::ContactsBackTapped};
    if (snsKind_ >= 0 && snsKind_ <= 2)
        log_->stamp(codes[snsKind_], Json());
    if (isFirstTime_ && member_->isMember()) {
        Rovinel::setSource("7");
        Rovinel::userDidSignificantEvent(true);
    }
    SNSBaseViewController::tapCloseBtn(sender);
}
