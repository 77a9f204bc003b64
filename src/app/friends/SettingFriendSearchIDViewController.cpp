/*
 * Acts as the view side of an IDSearchFlow, which holds the found people and decides what happens.
 * Typed text, searches and button taps are passed to flow_, and the flow answers through the
 * Screen methods at the end, which reload the table, show progress or errors, ask for registration
 * or open a profile. Rows are drawn from the flow's list, and a button's tag carries the row
 * number back to it. The flow has to be started with this screen before any of that can happen,
 * which viewDidLoad does first.
 */
#include "app/friends/SettingFriendSearchIDViewController.h"

#include "app/friends/FriendSearchSupport.h"
#include "app/friends/FriendsPorts.h"
#include "app/service/User.h"
#include "app/social/LRVRegistrationNavigationController.h"
#include "app/social/SettingFriendDetailViewCell.h"
#include "app/uikit/MainTabNavigation.h"
#include "platform/foundation/Localization.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

namespace {

using namespace FriendSearchSupport;

constexpr double kBarTop = 64;
constexpr double kBarHeight = 44;

}  // namespace

SettingFriendSearchIDViewController::SettingFriendSearchIDViewController(const FriendsPorts& ports)
    : flow_(std::make_shared<IDSearchFlow>(ports)) {}

void SettingFriendSearchIDViewController::loadView() {
    SNSBaseViewController::loadView();
    auto root = view();
    const ui::Rect bounds = root->bounds();
    auto bar = std::make_shared<ui::SearchBar>(ui::Rect(0, kBarTop, bounds.width(), kBarHeight));
    bar->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    root->addSubview(bar);
    idSearchBar_ = bar;
    // The table begins right below the bar, at 64 + 44 = 108, and takes the rest of the view. A
    // view 568 high leaves it 460.
    const double top = kBarTop + kBarHeight;
    auto table = std::make_shared<ui::TableView>(
        ui::Rect(0, top, bounds.width(), bounds.height() - top), ui::TableViewStyle::Plain);
    table->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    table->registerPrototype(kFriendCell, [] {
        return std::make_shared<SettingFriendDetailViewCell>(ui::TableViewCellStyle::Default,
                                                             kFriendCell);
    });
    root->addSubview(table);
    resultTableView_ = table;
}

void SettingFriendSearchIDViewController::viewDidLoad() {
    SNSBaseViewController::viewDidLoad();
    auto self = this->self<SettingFriendSearchIDViewController>();
    // Comes before the delegates and the data source are set, so the flow already knows its screen
    // when the first text change or row request reaches it.
    flow_->start(self);
    if (auto bar = idSearchBar()) {
        bar->setDelegate(self);
        bar->setShowsCancelButton(true);
        bar->setAutocapitalizationType(ui::TextAutocapitalizationType::None);
        bar->setPlaceholder(foundation::localizedString("SETTING_SNS_SEARCH_ID_PLACEHOLDER"));
        bar->setBarStyle(ui::BarStyle::Default);
        auto& field = *bar->searchField();
        field.setKeyboardAppearance(ui::KeyboardAppearance::Dark);
        field.setKeyboardType(ui::KeyboardType::Default);
        // The small size is for the placeholder; searchBarShouldBeginEditing switches the field to
        // 15 when typing begins.
        field.setFont(graphics::Font::systemFont(10));
    }
    if (auto table = resultTableView()) {
        table->setDataSource(self);
        table->setDelegate(self);
        ui::Rect frame = table->frame();
        // A table 460 high becomes 412 on a screen 568 high. Any other screen height takes off 88
        // more, which leaves 324.
        frame.size.height -= 48;
        if (ui::Screen::mainScreen().bounds().height() != 568)
            frame.size.height -= 88;
        table->setFrame(frame);
    }
    setTitle(foundation::localizedString("SETTING_SNS_SEARCH_ID_TITLE"));
    // Opens the keyboard along with the screen. It comes last so that the bar already has its
    // delegate when editing begins.
    if (auto bar = idSearchBar())
        bar->becomeFirstResponder();
}

// The tab bar is brought back on each appearance; nothing is done for it when the screen is not
// inside a MainTabNavigation.
void SettingFriendSearchIDViewController::viewWillAppear(bool animated) {
    SNSBaseViewController::viewWillAppear(animated);
    setTransNavi(true);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, true);
    if (auto tabs = MainTabNavigation::of(*this))
        tabs->setTabBarHidden(false);
}

// Runs before the keyboard opens. Returning true lets the editing go ahead.
bool SettingFriendSearchIDViewController::searchBarShouldBeginEditing(ui::SearchBar& searchBar) {
    // Wherever the bar keeps its field, the typed text is the larger font.
    searchBar.searchField()->setFont(graphics::Font::systemFont(15));
    searchBar.setPlaceholder(std::nullopt);
    return true;
}

// Cancelling empties the field and drops the keyboard, but does not leave the screen.
void SettingFriendSearchIDViewController::searchBarCancelButtonClicked(ui::SearchBar& searchBar) {
    searchBar.setText(std::string());
    closeKeyboard();
}

void SettingFriendSearchIDViewController::searchBar(ui::SearchBar&,
                                                    const std::string& textDidChange) {
    flow_->textChanged(textDidChange);
}

// Hands over the text as it stands in the bar at the moment of the tap, then drops the keyboard so
// that it does not cover the results.
void SettingFriendSearchIDViewController::searchBarSearchButtonClicked(ui::SearchBar& searchBar) {
    flow_->search(searchBar.text());
    closeKeyboard();
}

long SettingFriendSearchIDViewController::tableViewNumberOfRowsInSection(ui::TableView&, long) {
    return static_cast<long>(flow_->people().size());
}

std::shared_ptr<ui::TableViewCell>
SettingFriendSearchIDViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<SettingFriendDetailViewCell>(
        tableView.dequeueReusableCellWithIdentifier(kFriendCell, indexPath));
    // Null when the flow has no person for this row. The cell then goes back without being filled.
    auto user = flow_->personAt(indexPath.row);
    if (!cell || !user)
        return cell;
    // The cell gets the index path as well as the person. tapFollowBtn later reads the row from
    // the follow button's tag, which is not set in this method, unlike that of the profile button
    // below.
    cell->setUserSearchResultInfo(user, indexPath);
    if (auto button = cell->userBtn()) {
        // A reused cell's button may still carry this target. Taking it off first leaves one
        // registration, so one tap asks for one follow.
        button->removeTarget(this, &SettingFriendSearchIDViewController::tapFollowBtn,
                             ui::ControlEventTouchUpInside);
        button->addTarget(this, &SettingFriendSearchIDViewController::tapFollowBtn,
                          ui::ControlEventTouchUpInside);
    }
    // The row itself opens nothing: it does not light up when touched, and the profile
    // button spans the person's picture and name, which is where a person taps for them.
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    if (auto info = cell->infoBtn()) {
        // Starts at 6 and stops 6 short of the follow button. With that button at x = 250 the
        // width is 238, so the profile button covers 6 to 244 and the two never overlap. The
        // follow button's frame must be final by now.
        if (auto button = cell->userBtn())
            info->setFrame({6, 0, button->frame().x() - 12, 44});
        // Set on every fill because a reused cell can move to another row; tapInfoBtn hands this
        // number to the flow.
        info->setTag(indexPath.row);
        info->setAccessibilityLabel(user->displayName());
        info->addTarget(this, &SettingFriendSearchIDViewController::tapInfoBtn,
                        ui::ControlEventTouchUpInside);
    }
    return cell;
}

double SettingFriendSearchIDViewController::tableViewHeightForRowAtIndexPath(ui::TableView&,
                                                                             const ui::IndexPath&) {
    return 44;
}

// Touching a row outside its buttons only closes the keyboard.
void SettingFriendSearchIDViewController::tableViewDidSelectRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    closeKeyboard();
    tableView.deselectRowAtIndexPath(indexPath, true);
}

void SettingFriendSearchIDViewController::tapFollowBtn(const std::shared_ptr<ui::Button>& sender) {
    closeKeyboard();
    if (sender)
        actionFollow(sender->tag());
}

// Can also be called directly with a row number, without a button, so it closes the keyboard
// itself. The row is an index into searchResult().
void SettingFriendSearchIDViewController::actionFollow(long row) {
    closeKeyboard();
    flow_->followTapped(row);
}

void SettingFriendSearchIDViewController::tapInfoBtn(const std::shared_ptr<ui::Button>& sender) {
    closeKeyboard();
    if (sender)
        flow_->profileTapped(sender->tag());
}

// Does nothing once the search bar is gone, so any handler may call it.
void SettingFriendSearchIDViewController::closeKeyboard() {
    if (auto bar = idSearchBar())
        bar->resignFirstResponder();
}

// Makes the table ask again for the row count and cells, both of which come from flow_->people().
// The flow therefore has to update its list before it calls this.
void SettingFriendSearchIDViewController::reloadRows() {
    if (auto table = resultTableView())
        table->reloadData();
}

void SettingFriendSearchIDViewController::showProgress() {
    ui::ProgressOverlay::show();
}

void SettingFriendSearchIDViewController::dismissProgress() {
    ui::ProgressOverlay::dismiss();
}

void SettingFriendSearchIDViewController::showNobodyFound() {
    ui::ProgressOverlay::showErrorWithStatus(
        foundation::localizedString("SETTING_SNS_SEARCH_ID_RESULT_NONE"));
}

void SettingFriendSearchIDViewController::showError(const foundation::Error& error) {
    showCodeError(error);
}

// Reads the bar at the time of the call, so the result can differ from the text a running search
// was started with. It is empty when there is no bar.
std::string SettingFriendSearchIDViewController::searchedText() {
    auto bar = idSearchBar();
    return bar ? bar->text() : std::string();
}

// Presents from the tab bar controller when there is one and from this screen otherwise. The
// continuation is moved on to the registration screen, so it must not be used here afterwards.
void SettingFriendSearchIDViewController::askRegistration(std::function<void()> then) {
    std::shared_ptr<ui::ViewController> host = tabBarController();
    if (!host)
        host = self<ui::ViewController>();
    LRVRegistrationNavigationController::showFromViewController(host, kFollowViewType,
                                                                std::move(then));
}

void SettingFriendSearchIDViewController::openProfile(const std::shared_ptr<User>& user) {
    pushProfile(*this, user);
}
