#include "app/friends/SettingFriendSearchIDViewController.h"

#include "app/friends/FriendSearchSupport.h"
#include "app/friends/UserSettingDataManager.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVUserAccount.h"
#include "app/service/User.h"
#include "app/service/UserFollowManager.h"
#include "app/social/LRVRegistrationNavigationController.h"
#include "app/social/SettingFriendDetailViewCell.h"
#include "app/support/ErrorManager.h"
#include "app/uikit/BaseScreenSupport.h"
#include "app/uikit/MainTabNavigation.h"
#include "app/usage/UserLogManager.h"
#include "platform/foundation/Dispatch.h"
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

Json identifierOf(const User& user) {
    return user.identifier() ? Json(*user.identifier()) : Json();
}

}  // namespace

void SettingFriendSearchIDViewController::registerScene() {
    BaseScreenSupport::registerSceneOnce<SettingFriendSearchIDViewController>(
        kStoryboardName, kStoryboardIdentifier);
}

void SettingFriendSearchIDViewController::loadView() {
    SNSBaseViewController::loadView();
    auto root = view();
    const ui::Rect bounds = root->bounds();
    auto bar = std::make_shared<ui::SearchBar>(ui::Rect(0, kBarTop, bounds.width(), kBarHeight));
    bar->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    root->addSubview(bar);
    idSearchBar_ = bar;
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
    searchResult_.clear();
    auto self = this->self<SettingFriendSearchIDViewController>();
    if (auto bar = idSearchBar()) {
        bar->setDelegate(self);
        bar->setShowsCancelButton(true);
        bar->setAutocapitalizationType(ui::TextAutocapitalizationType::None);
        bar->setPlaceholder(foundation::localizedString("SETTING_SNS_SEARCH_ID_PLACEHOLDER"));
        bar->setBarStyle(ui::BarStyle::Default);
        auto& field = *bar->searchField();
        field.setKeyboardAppearance(ui::KeyboardAppearance::Dark);
        field.setKeyboardType(ui::KeyboardType::Default);
        field.setFont(graphics::Font::systemFont(10));
    }
    if (auto table = resultTableView()) {
        table->setDataSource(self);
        table->setDelegate(self);
        ui::Rect frame = table->frame();
        frame.size.height -= 48;
        if (ui::Screen::mainScreen().bounds().height() != 568)
            frame.size.height -= 88;
        table->setFrame(frame);
    }
    setTitle(foundation::localizedString("SETTING_SNS_SEARCH_ID_TITLE"));
    if (auto bar = idSearchBar())
        bar->becomeFirstResponder();
}

void SettingFriendSearchIDViewController::viewWillAppear(bool animated) {
    SNSBaseViewController::viewWillAppear(animated);
    setTransNavi(true);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, true);
    if (auto tabs = MainTabNavigation::of(*this))
        tabs->setTabBarHidden(false);
}

bool SettingFriendSearchIDViewController::searchBarShouldBeginEditing(ui::SearchBar& searchBar) {
    // Wherever the bar keeps its field, the typed text is the larger font.
    searchBar.searchField()->setFont(graphics::Font::systemFont(15));
    searchBar.setPlaceholder(std::nullopt);
    return true;
}

void SettingFriendSearchIDViewController::searchBarCancelButtonClicked(ui::SearchBar& searchBar) {
    searchBar.setText(std::string());
    closeKeyboard();
}

void SettingFriendSearchIDViewController::searchBar(ui::SearchBar&,
                                                    const std::string& textDidChange) {
    if (!textDidChange.empty())
        return;
    searchResult_.clear();
    reload();
}

void SettingFriendSearchIDViewController::searchBarSearchButtonClicked(ui::SearchBar& searchBar) {
    searchResult_.clear();
    reload();
    const Json identity = currentIdentity();
    ui::ProgressOverlay::show();
    std::weak_ptr<SettingFriendSearchIDViewController> weak =
        self<SettingFriendSearchIDViewController>();
    UserSettingDataManager::findFriendByDisplayName(
        searchBar.text(),
        [weak, identity](const Json& JSON) {
            auto screen = weak.lock();
            if (!screen)
                return;
            if (!LRVAccountManager::currentAccount().hasSameIdentityWithSNSIdentifier(identity)) {
                ui::ProgressOverlay::dismiss();
                return;
            }
            std::vector<std::shared_ptr<User>> found;
            const Json* friends = foundation::json::get(JSON, "friends");
            if (friends && friends->is_array()) {
                for (const Json& entry : *friends) {
                    if (!entry.is_object())
                        continue;
                    if (auto user = User::initWithDictionary(entry)) {
                        user->setIsLirvaneUser(true);
                        found.push_back(std::move(user));
                    }
                }
            }
            if (found.empty()) {
                ui::ProgressOverlay::showErrorWithStatus(
                    foundation::localizedString("SETTING_SNS_SEARCH_ID_RESULT_NONE"));
                UserLogManager::sharedManager().stamp(UsageEvent::IDSearchSent, Json{{"hit", "0"}});
                return;
            }
            const Json first = identifierOf(*found.front());
            screen->searchResult_.insert(screen->searchResult_.end(), found.begin(), found.end());
            screen->reload();
            UserLogManager::sharedManager().stamp(UsageEvent::IDSearchSent,
                                                  Json{{"hit", "1"}, {"user_id", first}});
            ui::ProgressOverlay::dismiss();
        },
        [weak](const foundation::Error& error) {
            if (weak.lock())
                showCodeError(error);
        });
    closeKeyboard();
}

long SettingFriendSearchIDViewController::tableViewNumberOfRowsInSection(ui::TableView&, long) {
    return static_cast<long>(searchResult_.size());
}

std::shared_ptr<ui::TableViewCell>
SettingFriendSearchIDViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<SettingFriendDetailViewCell>(
        tableView.dequeueReusableCellWithIdentifier(kFriendCell, indexPath));
    if (!cell || indexPath.row < 0 || indexPath.row >= long(searchResult_.size()))
        return cell;
    const auto& user = searchResult_[std::size_t(indexPath.row)];
    cell->setUserSearchResultInfo(user, indexPath);
    if (auto button = cell->userBtn()) {
        button->removeTarget(this, &SettingFriendSearchIDViewController::tapFollowBtn,
                             ui::ControlEventTouchUpInside);
        button->addTarget(this, &SettingFriendSearchIDViewController::tapFollowBtn,
                          ui::ControlEventTouchUpInside);
    }
    // The row itself opens nothing: it does not light up when touched, and the profile
    // button spans the person's picture and name, which is where a person taps for them.
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    if (auto info = cell->infoBtn()) {
        if (auto button = cell->userBtn())
            info->setFrame({6, 0, button->frame().x() - 12, 44});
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

void SettingFriendSearchIDViewController::tableViewDidSelectRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    closeKeyboard();
    tableView.deselectRowAtIndexPath(indexPath, true);
}

void SettingFriendSearchIDViewController::tapFollowBtn(const std::shared_ptr<ui::Button>& sender) {
    closeKeyboard();
    if (!sender)
        return;
    const long row = sender->tag();
    if (LRVAccountManager::currentAccount().isSNSUser()) {
        actionFollow(row);
        return;
    }
    if (row < 0 || row >= long(searchResult_.size()))
        return;
    // The person, not the row: a search made meanwhile may have replaced the rows.
    std::weak_ptr<User> person = searchResult_[std::size_t(row)];
    std::weak_ptr<SettingFriendSearchIDViewController> weak =
        self<SettingFriendSearchIDViewController>();
    std::shared_ptr<ui::ViewController> host = tabBarController();
    if (!host)
        host = self<ui::ViewController>();
    LRVRegistrationNavigationController::showFromViewController(
        host, kFollowViewType, [weak, person] {
            auto screen = weak.lock();
            auto user = person.lock();
            if (screen && user && LRVAccountManager::currentAccount().isSNSUser())
                screen->follow(user);
        });
}

void SettingFriendSearchIDViewController::actionFollow(long row) {
    closeKeyboard();
    if (row < 0 || row >= long(searchResult_.size()))
        return;
    follow(searchResult_[std::size_t(row)]);
}

void SettingFriendSearchIDViewController::follow(const std::shared_ptr<User>& user) {
    const Json identity = currentIdentity();
    std::weak_ptr<SettingFriendSearchIDViewController> weak =
        self<SettingFriendSearchIDViewController>();
    UserFollowManager::sendFollow(
        !user->isFollow(), *user,
        [weak, user, identity](bool result, std::int64_t) {
            if (!LRVAccountManager::currentAccount().hasSameIdentityWithSNSIdentifier(identity))
                return;
            // The answer belongs to the person it was sent for, wherever the rows now are.
            user->setFollow(result);
            auto screen = weak.lock();
            if (!screen)
                return;
            foundation::dispatch::main([weak] {
                if (auto screen = weak.lock())
                    screen->reload();
            });
            std::string searched;
            if (auto bar = screen->idSearchBar())
                searched = bar->text();
            UserLogManager::sharedManager().stamp(
                UsageEvent::IDSearchFollowTapped,
                Json{{"search_id", searched}, {"user_id", identifierOf(*user)}});
        },
        [weak](const foundation::Error& error) {
            if (weak.lock())
                showCodeError(error);
        });
}

void SettingFriendSearchIDViewController::tapInfoBtn(const std::shared_ptr<ui::Button>& sender) {
    closeKeyboard();
    if (!sender || sender->tag() < 0 || sender->tag() >= long(searchResult_.size()))
        return;
    pushProfile(*this, searchResult_[std::size_t(sender->tag())]);
}

void SettingFriendSearchIDViewController::closeKeyboard() {
    if (auto bar = idSearchBar())
        bar->resignFirstResponder();
}

void SettingFriendSearchIDViewController::reload() {
    if (auto table = resultTableView())
        table->reloadData();
}
