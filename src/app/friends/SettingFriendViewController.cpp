/*
 * Runs the screen that offers ways to find friends: a table with a menu in section 0 and suggested
 * users in section 1. Row numbers pass through memberRowFor, so guests, who see three rows, share
 * the code written for the five member rows. A Facebook or Twitter tap goes from openSession,
 * through linkAndFinish for members, to finishFlow, which opens the detail screen; contacts reach
 * that screen through doContact. Suggestions are fetched into suggestFriends_, and the buttons in
 * those rows find their user by tag. Asynchronous answers that touch the screen hold it weakly.
 */
#include "app/friends/SettingFriendViewController.h"

#include "app/friends/FriendInvitationHandOver.h"
#include "app/friends/FriendSearchSupport.h"
#include "app/friends/FriendsPorts.h"
#include "app/friends/SettingFriendDetailViewController.h"
#include "app/friends/SettingFriendViewCell.h"
#include "app/friends/SettingFriendsListCell.h"
#include "app/service/IncentiveDataManager.h"
#include "app/service/MemberRelation.h"
#include "app/service/MemberRelations.h"
#include "app/service/SignedInMember.h"
#include "app/service/User.h"
#include "app/social/LRVRegistrationNavigationController.h"
#include "app/social/NetworkSessions.h"
#include "app/uikit/BaseScreenSupport.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "app/uikit/MainTabNavigation.h"
#include "app/uikit/ScreenHandOver.h"
#include "app/usage/UsageLogPort.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"

namespace {

using namespace FriendSearchSupport;
using graphics::Color;

constexpr const char* kMenuCell = "MenuCell";
constexpr const char* kSuggestionCell = "FriendCell";
constexpr long kFacebookIncentive = 4;
constexpr long kTwitterIncentive = 5;

struct MenuRow {
    const char* title;
    const char* iconOn;
    const char* iconOff;
};
// The position in this array is the row number that rowIsOn and the selection switch test, so a
// reordering must change them and kRomRows too. Titles are localization keys. The last two rows
// name one picture twice because rowIsOn reports them as on in every case.
constexpr MenuRow kMemberRows[] = {
    {"SETTING_FRIEND_FACEBOOK_LABEL", "icon_friend_search_fb.png", "icon_friend_search_fb_off.png"},
    {"SETTING_FRIEND_TWITTER_LABEL", "icon_friend_search_tw.png", "icon_friend_search_tw_off.png"},
    {"SETTING_FRIEND_CONTACT_LABEL", "icon_friend_search_book.png",
     "icon_friend_search_book_off.png"},
    {"SETTING_FRIEND_QR_LABEL", "icon_friend_search_qr.png", "icon_friend_search_qr.png"},
    {"SETTING_FRIEND_ID_LABEL", "icon_friend_search_id.png", "icon_friend_search_id.png"},
};
// The device-only rows are the member rows 0, 1 and 4.
constexpr long kRomRows[] = {0, 1, 4};

OutsideNetwork networkOf(bool twitter) {
    return twitter ? OutsideNetwork::Twitter : OutsideNetwork::Facebook;
}

}  // namespace

SettingFriendViewController::SettingFriendViewController(const FriendsPorts& ports)
    : member_(ports.member),
      relations_(ports.relations),
      log_(ports.usageLog),
      profile_(ports.profile),
      sessions_(ports.networks),
      incentives_(ports.incentives),
      lists_(ports.lists),
      icons_(ports.icons),
      contacts_(ports.contacts) {}

// Undoes the registrations of viewDidLoad. The raw pointer is passed because a shared pointer to
// an object under destruction can no longer be obtained.
SettingFriendViewController::~SettingFriendViewController() {
    if (member_)
        member_->removeObserver(this);
    if (relations_)
        relations_->removeObserver(this);
}

// Takes a member row, 0 to 4; anything else gives no title instead of reading past the array.
std::optional<std::string> SettingFriendViewController::titleForMenuType(long row) {
    if (row < 0 || row > 4)
        return std::nullopt;
    return foundation::localizedString(kMemberRows[row].title);
}

// Takes the row as a guest sees it, 0 to 2, and maps it itself: row 2 becomes member row 4, the ID
// search. Passing an already mapped row would map it twice.
std::optional<std::string> SettingFriendViewController::titleForRomMenuType(long row) {
    if (row < 0 || row > 2)
        return std::nullopt;
    return foundation::localizedString(kMemberRows[kRomRows[row]].title);
}

void SettingFriendViewController::loadView() {
    SNSBaseViewController::loadView();
    auto root = view();
    const ui::Rect bounds = root->bounds();
    auto table = std::make_shared<ui::TableView>(
        ui::Rect(0, 64, bounds.width(), bounds.height() - 64), ui::TableViewStyle::Plain);
    table->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth |
                               ui::ViewAutoresizingFlexibleHeight);
    table->registerPrototype(kMenuCell, [] {
        return std::make_shared<SettingFriendViewCell>(ui::TableViewCellStyle::Default, kMenuCell);
    });
    // The factory copies the two service pointers and not the screen, so the table, which keeps
    // the factory, holds no reference back to its controller.
    table->registerPrototype(kSuggestionCell, [icons = icons_, member = member_] {
        return std::make_shared<SettingFriendsListCell>(ui::TableViewCellStyle::Default,
                                                        kSuggestionCell, icons, member);
    });
    root->addSubview(table);
    // Only a weak pointer is kept: the root view owns the table from here on, which is why every
    // later use tests tableView() first.
    tableView_ = table;
}

void SettingFriendViewController::viewDidLoad() {
    SNSBaseViewController::viewDidLoad();
    // Registration needs a shared pointer to this object, which does not exist yet while the
    // constructor runs, so it waits until the view has loaded.
    auto self = this->self<SettingFriendViewController>();
    member_->addObserver(self);
    relations_->addObserver(self);
    if (auto table = tableView()) {
        table->setDataSource(self);
        table->setDelegate(self);
        // With the tab bar showing, the content gets 49 points of extra room at the bottom so that
        // the last row can scroll clear of the bar.
        auto tabs = MainTabNavigation::of(*this);
        if (tabs && !tabs->tabBarHidden())
            table->setContentInset({0, 0, 49, 0});
    }
    reloadFriendsSuggestionDataSource();
}

void SettingFriendViewController::viewWillAppear(bool animated) {
    setTitle(foundation::localizedString("SETTING_FRIEND_TITLE"));
    SNSBaseViewController::viewWillAppear(animated);
    setTransNavi(true);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, true);
    FriendSearchSupport::showMainTabBar(*this);
    // Catches up on a relation change that arrived while the screen was out of sight;
    // memberRelationDidChange only sets the flag in that case.
    if (suggestionsOutdated_)
        reloadFriendsSuggestionDataSource();
}

void SettingFriendViewController::viewDidAppear(bool animated) {
    SNSBaseViewController::viewDidAppear(animated);
    // Stands before the early return below, so the flag is cleared on every appearance, for guests
    // too.
    auto& defaults = foundation::UserDefaults::standard();
    defaults.setBool(false, kForceKey);
    defaults.synchronize();
    // The profile is fetched for members only, and no more once a fetch has succeeded. A failure
    // leaves isAccountInfoUpdated_ false, so the next appearance tries again.
    if (!isMember() || isAccountInfoUpdated_)
        return;
    ui::ProgressOverlay::showWithMaskType(ui::ProgressOverlayMaskType::Gradient);
    std::weak_ptr<SettingFriendViewController> weak = self<SettingFriendViewController>();
    profile_->reload(
        [weak] {
            if (auto screen = weak.lock())
                screen->isAccountInfoUpdated_ = true;
            ui::ProgressOverlay::dismiss();
        },
        [](const foundation::Error&) { ui::ProgressOverlay::dismiss(); });
}

void SettingFriendViewController::tapCloseBtn(const std::shared_ptr<ui::Object>& sender) {
    log_->stamp(UsageEvent::FindFriendsCloseTapped, Json());
    SNSBaseViewController::tapCloseBtn(sender);
}

// A change between guest and member alters the number of menu rows (3 or 5) and what each row
// means, so the whole table is reloaded and not single rows.
void SettingFriendViewController::signedInMemberDidUpdate() {
    if (auto table = tableView())
        table->reloadData();
}

// Asked afresh on each call and not cached, so that a guest who registers while this screen is
// open gets the member behaviour at once.
bool SettingFriendViewController::isMember() const {
    return member_->isMember();
}

// Translates a visible menu row into an index of kMemberRows. For a guest 0, 1, 2 become 0, 1, 4,
// and other rows give -1, which callers treat as nothing to show or do. For a member the row is
// returned unchecked; the row count of section 0 keeps it within 0 to 4.
long SettingFriendViewController::memberRowFor(long row) const {
    if (isMember())
        return row;
    return row >= 0 && row < 3 ? kRomRows[row] : -1;
}

// Decides between the on and off icon; the argument is a member row, not the visible one. A
// network row is on for a member when the account is linked and a session is open, while a guest
// needs just the open session. The contacts row is on once a phone number hash exists.
bool SettingFriendViewController::rowIsOn(long row) const {
    const bool member = isMember();
    switch (row) {
        case 0:
        case 1: {
            const OutsideNetwork network = networkOf(row == 1);
            return (!member || sessions_->hasLinked(network)) && sessions_->isOpen(network);
        }
        case 2:
            return profile_->phoneNumberHash().has_value();
        default:
            return true;
    }
}

// The suggestion section exists even when empty; it then has no rows and a header of height 0, so
// it takes no space.
long SettingFriendViewController::numberOfSectionsInTableView(ui::TableView&) {
    return 2;
}

long SettingFriendViewController::tableViewNumberOfRowsInSection(ui::TableView&, long section) {
    if (section == 0)
        return isMember() ? 5 : 3;
    return static_cast<long>(suggestFriends_.size());
}

double SettingFriendViewController::tableViewHeightForRowAtIndexPath(
    ui::TableView&, const ui::IndexPath& indexPath) {
    return indexPath.section == 0 ? 44 : 65;
}

// The condition must match the one in tableViewViewForHeaderInSection, or room would be reserved
// without a header, or a header returned for no room.
double SettingFriendViewController::tableViewHeightForHeaderInSection(ui::TableView&,
                                                                      long section) {
    return section == 1 && !suggestFriends_.empty() ? 44 : 0;
}

std::shared_ptr<ui::View> SettingFriendViewController::tableViewViewForHeaderInSection(
    ui::TableView& tableView, long section) {
    if (section != 1 || suggestFriends_.empty())
        return nullptr;
    const double width = tableView.bounds().width();
    auto header = std::make_shared<ui::View>(ui::Rect(0, 0, width, 44));
    header->setBackgroundColor(Color::black());
    auto picture = std::make_shared<ui::ImageView>(ui::Rect(0, 0, width, 44));
    picture->setImage(graphics::Image::named("find_friend_header_bg.png"));
    header->addSubview(picture);
    auto label = std::make_shared<ui::Label>(ui::Rect(0, 0, width, 44));
    label->setBackgroundColor(Color::clear());
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setFont(graphics::Font::boldSystemFont(20));
    label->setTextColor(Color::white());
    label->setText(foundation::localizedString("SETTING_FRIENDS_MAYBE_TITLE"));
    header->addSubview(label);
    return header;
}

std::shared_ptr<ui::TableViewCell> SettingFriendViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    if (indexPath.section == 1) {
        auto cell = std::dynamic_pointer_cast<SettingFriendsListCell>(
            tableView.dequeueReusableCellWithIdentifier(kSuggestionCell, indexPath));
        if (cell && indexPath.row >= 0 && indexPath.row < long(suggestFriends_.size())) {
            cell->setUser(suggestFriends_[std::size_t(indexPath.row)], indexPath);
            for (auto button : {cell->nameButton(), cell->iconButton()}) {
                if (!button)
                    continue;
                // Cells are reused, so the target is taken off before it is added, which leaves
                // one registration per button however often the row is filled. The handlers read
                // the row from the button's tag.
                button->removeTarget(this, &SettingFriendViewController::pressUserButton,
                                     ui::ControlEventTouchUpInside);
                button->addTarget(this, &SettingFriendViewController::pressUserButton,
                                  ui::ControlEventTouchUpInside);
            }
            if (auto follow = cell->followButton()) {
                follow->removeTarget(this, &SettingFriendViewController::pressFollowButton,
                                     ui::ControlEventTouchUpInside);
                follow->addTarget(this, &SettingFriendViewController::pressFollowButton,
                                  ui::ControlEventTouchUpInside);
            }
        }
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<SettingFriendViewCell>(
        tableView.dequeueReusableCellWithIdentifier(kMenuCell, indexPath));
    const long row = memberRowFor(indexPath.row);
    // Stops before kMemberRows is indexed: -1 has no entry there.
    if (!cell || row < 0)
        return cell;
    const bool on = rowIsOn(row);
    if (auto icon = cell->iconView())
        icon->setImage(
            graphics::Image::named(on ? kMemberRows[row].iconOn : kMemberRows[row].iconOff));
    // Tag picture, tag text and badge are emptied or hidden for each menu row, so a reused cell
    // shows just icon and title.
    if (auto tagIcon = cell->iconTagView())
        tagIcon->setImage(graphics::Image());
    if (auto present = cell->presentView())
        present->setHidden(true);
    if (auto tag = cell->tagLabel()) {
        tag->setText(std::string());
        tag->setTextColor(on ? Color::darkGray() : Color::lightGray());
    }
    // The two title methods count differently: the member one takes the mapped row, the guest one
    // the visible row. For a guest's third row, row is 4 but indexPath.row is 2; giving 4 to
    // titleForRomMenuType would return no title.
    const auto title = isMember() ? titleForMenuType(row) : titleForRomMenuType(indexPath.row);
    if (auto label = cell->titleLabel())
        label->setText(title);
    cell->setAccessibilityLabel(title);
    return cell;
}

void SettingFriendViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                                   const ui::IndexPath& indexPath) {
    // The highlight is removed for both sections, but a tap on a suggestion row does nothing more;
    // its buttons handle their own touches.
    tableView.deselectRowAtIndexPath(indexPath, true);
    if (indexPath.section != 0)
        return;
    switch (memberRowFor(indexPath.row)) {
        case 0:
            openFacebookSession();
            break;
        case 1:
            openTwitterSession();
            break;
        case 2:
            tapContact();
            break;
        case 3:
            tapQRCode();
            break;
        case 4:
            tapIDSearch();
            break;
        default:
            break;
    }
}

// --- Facebook and Twitter ------------------------------------------------------------------

void SettingFriendViewController::openFacebookSession() {
    openSession(false);
}

void SettingFriendViewController::openTwitterSession() {
    openSession(true);
}

// Opens a session with one network and then continues by membership: members go on to
// linkAndFinish, guests straight to finishFlow. The overlay raised here stays up across the steps,
// so each way out has to end in endFlow or failFlow, which take it down or replace it with the
// error.
void SettingFriendViewController::openSession(bool twitter) {
    ui::ProgressOverlay::showWithMaskType(ui::ProgressOverlayMaskType::Gradient);
    std::weak_ptr<SettingFriendViewController> weak = self<SettingFriendViewController>();
    // Read once at the tap, so the choice to reload the profile and the path after opening agree
    // even if membership changes in between.
    const bool member = isMember();
    auto opened = [weak, twitter, member] {
        auto screen = weak.lock();
        if (!screen)
            return;
        if (member)
            screen->linkAndFinish(twitter);
        else
            screen->finishFlow(twitter);
    };
    auto cancelled = [weak] {
        if (auto screen = weak.lock())
            screen->endFlow();
    };
    auto failed = [weak](const foundation::Error& error) {
        if (auto screen = weak.lock())
            screen->failFlow(error);
    };
    auto open = [sessions = sessions_, twitter, opened, cancelled, failed] {
        sessions->openIfNeeded(networkOf(twitter), NetworkSessions::Access::Read, opened, cancelled,
                               failed);
    };
    if (!member) {
        open();
        return;
    }
    // A member's profile is fetched first, and the session is opened only when that succeeds; a
    // failure ends the flow without opening one.
    profile_->reload(open, failed);
}

// Expects an open session. If it already belongs to the linked account the reward step follows at
// once; otherwise the member is asked first, and the account is linked only after OK. Cancel ends
// the flow without opening the detail screen.
void SettingFriendViewController::linkAndFinish(bool twitter) {
    const OutsideNetwork network = networkOf(twitter);
    std::weak_ptr<SettingFriendViewController> weak = self<SettingFriendViewController>();
    // The step after linking, shared by the direct path and the alert. A completed incentive goes
    // straight to finishFlow. Otherwise the reward is requested, and finishFlow follows whatever
    // result code comes back, so a refused reward does not hold up the search.
    auto incentive = [weak, twitter] {
        auto screen = weak.lock();
        if (!screen)
            return;
        const long code = twitter ? kTwitterIncentive : kFacebookIncentive;
        if (screen->incentives_->isComplete(code)) {
            screen->finishFlow(twitter);
            return;
        }
        screen->incentives_->permit(code, [weak, log = screen->log_, twitter](int codeResultType) {
            // Logged through a captured pointer and not through the screen, so that a granted
            // reward is recorded even if the screen is gone by then.
            if (codeResultType == IncentiveCodeResultTypeNone)
                log->stamp(twitter ? UsageEvent::TwitterFriendsRewardGranted
                                   : UsageEvent::FacebookFriendsRewardGranted,
                           Json{{"root", "2"}});
            if (auto screen = weak.lock())
                screen->finishFlow(twitter);
        });
    };
    if (sessions_->sessionIsLinked(network)) {
        incentive();
        return;
    }
    const bool linked = sessions_->hasLinked(network);
    const auto ownName = NetworkSessions::shortName(network, sessions_->linked(network));
    const auto sessionName = NetworkSessions::shortName(network, sessions_->session(network));
    // With another account already linked, the text names both, the linked one first and the
    // session's second, since OK would change the link. Without one it names only the session's. A
    // missing name becomes empty text.
    const std::string message =
        linked ? foundation::localizedFormat(twitter ? "ACCOUNT_SNS_TWITTER_CHANGE_ACCOUNT"
                                                     : "ACCOUNT_SNS_FACEBOOK_CHANGE_ACCOUNT",
                                             ownName.value_or(""), sessionName.value_or(""))
               : foundation::localizedFormat(twitter ? "TWITTER_ACCOUNT_COOPERATION_COMFIRMATION"
                                                     : "FACEBOOK_ACCOUNT_COOPERATION_COMFIRMATION",
                                             sessionName.value_or(""));
    auto alert = KVTCustomAlertView::alertViewWithTitle(
        foundation::localizedString(twitter ? "TWITTER_ACCOUNT_COOPERATION_TITLE"
                                            : "FACEBOOK_ACCOUNT_COOPERATION_TITLE"),
        message);
    alert->addCancelButtonWithTitle(foundation::localizedString("ACTION_SHEET_MENU_CANCEL"),
                                    [weak](KVTCustomAlertView&) {
                                        if (auto screen = weak.lock())
                                            screen->endFlow();
                                    });
    alert->addButtonWithTitle(
        foundation::localizedString("ALERT_BUTTON_OK"),
        [weak, sessions = sessions_, network, incentive](KVTCustomAlertView&) {
            // Raised anew because linking is another wait after the member's answer; the incentive
            // step or failFlow takes it from there.
            ui::ProgressOverlay::showWithMaskType(ui::ProgressOverlayMaskType::Gradient);
            auto failed = [weak](const foundation::Error& error) {
                if (auto screen = weak.lock())
                    screen->failFlow(error);
            };
            NetworkSessions::linkOrEndTaken(sessions, network, incentive, failed);
        });
    alert->showWithMaskType(kBlackMask);
}

// Common end of the Facebook and Twitter flows. endFlow comes first, so the overlay is gone and
// the icons are redrawn before the next screen is pushed. The network becomes kind 0 for Facebook
// or 1 for Twitter.
void SettingFriendViewController::finishFlow(bool twitter) {
    endFlow();
    transInviteLirvane(twitter ? 1 : 0);
    log_->stamp(
        twitter ? UsageEvent::FindFriendsTwitterFinished : UsageEvent::FindFriendsFacebookFinished,
        Json{{"comp_flg", 0}});
}

// Used after success and cancelling alike. The table is reloaded because the session may have
// changed, and with it the icon that rowIsOn selects.
void SettingFriendViewController::endFlow() {
    ui::ProgressOverlay::dismiss();
    if (auto table = tableView())
        table->reloadData();
}

// Does not go through endFlow: its dismiss would take down the error message that has just
// replaced the progress display.
void SettingFriendViewController::failFlow(const foundation::Error& error) {
    ui::ProgressOverlay::showErrorWithStatus(error.localizedDescription());
    if (auto table = tableView())
        table->reloadData();
}

// --- Contacts, QR code and ID ------------------------------------------------------------

void SettingFriendViewController::tapContact() {
    const auto digest = profile_->phoneNumberHash();
    // Without a phone number hash the contacts cannot be sent, so the tap leads to the SMS screen
    // instead and is logged with comp_flg 0. With a hash it is logged with 1 and the flow goes on
    // to the access request.
    if (!digest) {
        auto entry = ui::Storyboard::storyboardWithName("SettingStoryboard")
                         ->instantiateViewControllerWithIdentifier("AuthSMS");
        // The storyboard entry may be a navigation controller, which cannot be pushed onto another
        // one, so the screen inside it is taken.
        if (auto container = std::dynamic_pointer_cast<ui::NavigationController>(entry))
            entry = container->topViewController();
        if (entry) {
            BaseScreenSupport::setTransNavi(*entry, true);
            if (auto navigation = navigationController())
                navigation->pushViewController(entry, true);
        }
        log_->stamp(UsageEvent::FindFriendsContactsTapped, Json{{"comp_flg", 0}});
        return;
    }
    ui::ProgressOverlay::showWithMaskType(ui::ProgressOverlayMaskType::Black);
    log_->stamp(UsageEvent::FindFriendsContactsTapped, Json{{"comp_flg", 1}});
    std::weak_ptr<SettingFriendViewController> weak = self<SettingFriendViewController>();
    contacts_->requestAccess(
        [weak] {
            if (auto screen = weak.lock())
                screen->doContact();
        },
        [] {
            ui::ProgressOverlay::showErrorWithStatus(
                foundation::localizedString("SNSWELCOME_ADDRESSBOOK_PRIVACY_ALERT"));
        });
}

// Runs only after access to the contacts was granted, as reading the numbers depends on it. The
// member's own hash goes along with them, and the detail screen opens as kind 2 once the service
// has accepted the list.
void SettingFriendViewController::doContact() {
    std::weak_ptr<SettingFriendViewController> weak = self<SettingFriendViewController>();
    lists_->addPhoneNumbers(
        profile_->phoneNumberHash().value_or(""), contacts_->phoneNumbers(),
        [weak](const Json&) {
            // The overlay belongs to the whole app and not to this screen, so it is dismissed
            // before the check that may return early.
            ui::ProgressOverlay::dismiss();
            auto screen = weak.lock();
            if (!screen)
                return;
            if (auto table = screen->tableView())
                table->reloadData();
            screen->transInviteLirvane(2);
        },
        showCodeError);
}

void SettingFriendViewController::tapQRCode() {
    log_->stamp(UsageEvent::FindFriendsQRCodeTapped, Json());
    performSegueWithIdentifier("SettingSearchQR", self<SettingFriendViewController>());
}

void SettingFriendViewController::tapIDSearch() {
    log_->stamp(UsageEvent::FindFriendsIDSearchTapped, Json());
    performSegueWithIdentifier("SettingSearchID", self<SettingFriendViewController>());
}

// Opens the detail screen for kind 0 (Facebook), 1 (Twitter) or 2 (contacts).
void SettingFriendViewController::transInviteLirvane(int kind) {
    auto entry = ui::Storyboard::storyboardWithName(kStoryboardName)
                     ->instantiateViewControllerWithIdentifier(
                         SettingFriendDetailViewController::kStoryboardIdentifier);
    if (auto container = std::dynamic_pointer_cast<ui::NavigationController>(entry))
        entry = container->topViewController();
    auto navigation = navigationController();
    // Contacts count as first time in every case, a network only while its session is open: kind 1
    // with Twitter closed gives false, even if Facebook is open.
    const bool firstTime = kind == 2 ||
                           (kind == 0 && sessions_->isOpen(OutsideNetwork::Facebook)) ||
                           (kind == 1 && sessions_->isOpen(OutsideNetwork::Twitter));
    // The kind must reach the new screen before it is pushed. If the screen, the navigation
    // controller or the hand-over fails, nothing is pushed.
    if (!entry || !navigation ||
        !ScreenHandOver::give(*entry,
                              FriendInvitationHandOver{.snsKind = kind, .isFirstTime = firstTime}))
        return;
    BaseScreenSupport::setTransNavi(*entry, true);
    navigation->pushViewController(entry, true);
}

// --- Suggestions ---------------------------------------------------------------------------

void SettingFriendViewController::reloadFriendsSuggestionDataSource() {
    // Cleared when the request starts, not when it ends, so a change noted while the answer is
    // under way is kept for the next appearance.
    suggestionsOutdated_ = false;
    ui::ProgressOverlay::show();
    std::weak_ptr<SettingFriendViewController> weak = self<SettingFriendViewController>();
    lists_->suggestions(
        [weak](const Json& JSON) {
            ui::ProgressOverlay::dismiss();
            auto screen = weak.lock();
            if (!screen)
                return;
            // The answer is collected apart and swapped in whole. Entries that are not objects or
            // give no user are skipped, so of three entries with one bad, rows 0 and 1 remain. A
            // missing list empties the section; a failed request leaves the old one.
            std::vector<std::shared_ptr<User>> users;
            const Json* list = foundation::json::get(JSON, "friendsSuggestionList");
            if (list && list->is_array()) {
                for (const Json& entry : *list) {
                    if (!entry.is_object())
                        continue;
                    if (auto user = User::initWithDictionary(entry))
                        users.push_back(std::move(user));
                }
            }
            screen->suggestFriends_ = std::move(users);
            if (auto table = screen->tableView())
                table->reloadData();
        },
        [](const foundation::Error& error) {
            ui::ProgressOverlay::dismiss();
            showCodeError(error);
        });
}

void SettingFriendViewController::pressUserButton(const std::shared_ptr<ui::Button>& sender) {
    // The tag was set when the row was filled and the list may have shrunk since: tag 4 with three
    // users left is ignored.
    if (!sender || sender->tag() < 0 || sender->tag() >= long(suggestFriends_.size()))
        return;
    pushProfile(*this, suggestFriends_[std::size_t(sender->tag())]);
    log_->stamp(UsageEvent::SuggestedUserProfileTapped, Json());
}

// Members follow at once. Guests get the registration screen first, and the follow is carried out
// only if they are members when it calls back.
void SettingFriendViewController::pressFollowButton(const std::shared_ptr<ui::Button>& sender) {
    std::weak_ptr<SettingFriendViewController> weak = self<SettingFriendViewController>();
    auto reload = [weak] {
        if (auto screen = weak.lock())
            screen->reloadFriendsSuggestionDataSource();
    };
    if (isMember()) {
        actionFollow(sender, reload);
        return;
    }
    // Presents from the tab bar controller if there is one, otherwise from this screen.
    std::shared_ptr<ui::ViewController> host = tabBarController();
    if (!host)
        host = self<ui::ViewController>();
    std::weak_ptr<ui::Button> button = sender;
    LRVRegistrationNavigationController::showFromViewController(
        host, kFollowViewType, [weak, button, reload] {
            auto screen = weak.lock();
            // The button is held weakly and may be gone by now; actionFollow accepts null and
            // checks the tag against the list as it stands after registration.
            if (screen && screen->isMember())
                screen->actionFollow(button.lock(), reload);
        });
}

void SettingFriendViewController::actionFollow(const std::shared_ptr<ui::Button>& button,
                                               std::function<void()> complete) {
    if (!button || button->tag() < 0 || button->tag() >= long(suggestFriends_.size()))
        return;
    // Both answers below switch the button on again. A new early return belongs above this line,
    // or the button would stay dead.
    button->setUserInteractionEnabled(false);
    auto user = suggestFriends_[std::size_t(button->tag())];
    const auto target = user->identifier();
    // Noted before the request is sent, so that memberRelationDidChange can tell this follow from
    // changes made elsewhere. Both answers remove it again through endOwnFollow.
    if (target)
        ownFollows_.insert(*target);
    // The new state is shown before the service confirms it: a user not yet followed appears as
    // followed at once. Only following is logged, not unfollowing.
    const bool follow = !user->isFollow();
    user->setFollow(follow);
    if (follow) {
        log_->stamp(UsageEvent::SuggestedUserFollowTapped,
                    Json{{"user_id", user->identifier() ? Json(*user->identifier()) : Json()},
                         {"friend_count", user->mutualFriendsCount().value_or(0)},
                         {"maybe_count", static_cast<std::int64_t>(suggestFriends_.size())}});
    }
    if (auto table = tableView())
        table->reloadData();
    std::weak_ptr<SettingFriendViewController> weak = self<SettingFriendViewController>();
    std::weak_ptr<ui::Button> weakButton = button;
    // The closures own the user object itself, so the answer reaches the right user even if
    // suggestFriends_ has been replaced and the row numbers have moved. On success the service's
    // state and count overwrite the assumed ones, and complete fetches the suggestions again; on
    // failure complete is not called.
    relations_->sendFollow(
        follow, *user,
        [weak, user, target, weakButton, complete](bool result, std::int64_t count) {
            user->setFollow(result);
            user->setFollowersCount(count);
            if (auto screen = weak.lock()) {
                screen->endOwnFollow(target);
                if (auto table = screen->tableView())
                    table->reloadData();
            }
            if (auto button = weakButton.lock())
                button->setUserInteractionEnabled(true);
            if (complete)
                complete();
        },
        [weak, user, target, weakButton](const foundation::Error& error) {
            user->setFollow(!user->isFollow());
            if (auto screen = weak.lock()) {
                screen->endOwnFollow(target);
                if (auto table = screen->tableView())
                    table->reloadData();
            }
            showCodeError(error);
            if (auto button = weakButton.lock())
                button->setUserInteractionEnabled(true);
        });
}

void SettingFriendViewController::memberRelationDidChange(const MemberRelation& relation) {
    // A follow sent from here reloads the suggestions when its own answer comes.
    if (ownFollows_.count(relation.identifier))
        return;
    bool shown = false;
    // applyTo stands left of the "or" on purpose: with shown first, the loop would stop applying
    // the change after the first user it fits.
    for (const auto& user : suggestFriends_)
        shown = relation.applyTo(*user) || shown;
    if (auto table = tableView(); shown && table)
        table->reloadData();
    // Out of sight, the overlay of a reload would stand over another screen.
    if (isVisibleOrAppearing())
        reloadFriendsSuggestionDataSource();
    else
        suggestionsOutdated_ = true;
}

void SettingFriendViewController::endOwnFollow(const std::optional<std::int64_t>& target) {
    if (!target)
        return;
    // Erases through the iterator and not by value, so one finished request removes one entry at
    // most.
    if (auto it = ownFollows_.find(*target); it != ownFollows_.end())
        ownFollows_.erase(it);
}
