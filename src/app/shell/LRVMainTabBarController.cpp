/*
 * Runs the tabbed root of the social part: which tab shows, where the custom tab view stands, what
 * its badges count and where outside links lead. Taps and links both go through setSelectedIndex,
 * which may first pop the tab to its root and then keeps the tab view in step. Badge counts are
 * worked out again on appearance, on return to the foreground and when settings, member or notices
 * change. Links either hand an action to the news tab, run a segue on the home root, or close what
 * is presented and then open a screen.
 */
#include "app/shell/LRVMainTabBarController.h"

#include <utility>

#include <algorithm>

#include "app/news/NotificationViewController.h"
#include "app/points/LRVHookProduct.h"
#include "app/points/LRVSurveyPasswordRegistrationViewController.h"
#include "app/profile/LRVProfileViewController.h"
#include "app/service/LRVApplicationMetadata.h"
#include "app/service/NoticeDataManager.h"
#include "app/service/SignedInMember.h"
#include "app/service/User.h"
#include "app/shell/LRVMainTabView.h"
#include "app/shell/LRVRootScenesManager.h"
#include "app/shell/LRVStoryboards.h"
#include "app/shell/PointsPortAdapters.h"
#include "app/shell/SharedPorts.h"
#include "app/uikit/BadgeView.h"
#include "app/uikit/BaseScreenSupport.h"
#include "app/uikit/GuidanceManager.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "app/uikit/LRVPushDataManager.h"
#include "app/uikit/LRVTransitionView.h"
#include "app/uikit/PushContentsHandOver.h"
#include "app/uikit/PushContentsViewController.h"
#include "app/uikit/ScreenHandOver.h"
#include "app/uikit/UIViewController+LRVUtilities.h"
#include "app/uikit/URLLinkManager.h"
#include "app/usage/UserLogManager.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Shared.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TabBar.h"

namespace {

namespace json = foundation::json;

// A path component read as a 64-bit integer (text that is no number reads as 0).
std::int64_t identifierOf(const std::string& component) {
    const Json text = component;
    return json::integerFromValue(&text);
}

}  // namespace

LRVMainTabBarController::LRVMainTabBarController() = default;

// The notification handler captures a bare this, so it has to be removed before the object goes.
// The metadata is touched only if its shared object exists, so that destruction does not create
// one.
LRVMainTabBarController::~LRVMainTabBarController() {
    if (foundation::Shared<LRVApplicationMetadata>::exists())
        LRVApplicationMetadata::removeObserver(this);
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
    SharedPorts::member()->removeObserver(this);
}

void LRVMainTabBarController::viewDidLoad() {
    ui::TabBarController::viewDidLoad();
    auto root = view();
    root->setClipsToBounds(true);
    // The tab view covers the platform's own bar, whose place the tabs' screens take.
    tabBar()->setHidden(true);
    contentsView_ = std::make_shared<LRVTransitionView>(root->bounds());
    contentsView_->setBackgroundColor(graphics::Color::clear());
    // The container lies over the tabs' screens; with interaction off, touches pass through it to
    // them.
    contentsView_->setUserInteractionEnabled(false);
    contentsView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth |
                                       ui::ViewAutoresizingFlexibleHeight);
    root->addSubview(contentsView_);
    // Added last so that the tab view lies above the container.
    root->addSubview(tabView());
    LRVApplicationMetadata::addObserver(self<LRVMainTabBarController>());
    SharedPorts::member()->addObserver(self<LRVMainTabBarController>());
}

void LRVMainTabBarController::viewWillAppear(bool animated) {
    ui::TabBarController::viewWillAppear(animated);
    // This method runs at every appearance; the flag keeps the handler from being registered more
    // than once.
    if (!observesBecomeActive_) {
        observesBecomeActive_ = true;
        foundation::NotificationCenter::defaultCenter().addObserver(
            this, ui::UIApplicationDidBecomeActiveNotification, nullptr,
            [this](const foundation::Notification&) {
                applicationDidBecomeActiveNotificationHandler();
            });
    }
    setNotificationCount(ui::Application::sharedApplication().applicationIconBadgeNumber());
    setEtcBadge();
    auto notices = NoticeDataManager::make();
    notices->getCountNew();
    notices->setDelegate(self<LRVMainTabBarController>());
    updatePopularBadgeCount();
}

void LRVMainTabBarController::viewDidAppear(bool animated) {
    ui::TabBarController::viewDidAppear(animated);
}

// --- Tabs ---

std::shared_ptr<ui::NavigationController> LRVMainTabBarController::navigationControllerAt(
    unsigned long index) const {
    const auto& tabs = viewControllers();
    if (index >= tabs.size())
        return nullptr;
    return std::dynamic_pointer_cast<ui::NavigationController>(tabs[index]);
}

bool LRVMainTabBarController::canMoveTopViewForSelectedIndex(unsigned long index) const {
    auto navigation = navigationControllerAt(index);
    if (!navigation || navigation->viewControllers().empty())
        return false;
    // A tab that already shows its root has nothing to pop.
    if (navigation->visibleViewController() == navigation->viewControllers().front())
        return false;
    // A device-only user's home and news tabs keep what they show.
    return SharedPorts::member()->isMember() || (index != 0 && index != 2);
}

void LRVMainTabBarController::setSelectedIndex(long index) {
    // The sign is checked before the cast, since -1 would turn into a huge unsigned index. The pop
    // comes before the selection and without animation, so the tab comes up already at its root.
    if (index >= 0 && canMoveTopViewForSelectedIndex(static_cast<unsigned long>(index))) {
        if (auto navigation = navigationControllerAt(static_cast<unsigned long>(index)))
            navigation->popToRootViewControllerAnimated(false);
    }
    ui::TabBarController::setSelectedIndex(index);
    if (index >= 0)
        tabView()->setSelectedIndex(static_cast<unsigned long>(index));
}

std::shared_ptr<LRVMainTabView> LRVMainTabBarController::tabView() {
    auto root = view();  // loading the view makes the tab view
    // Tested only after view(), because loading can run viewDidLoad, which calls this method
    // itself. Testing first would make a second tab view beside the one already on screen.
    if (!tabView_) {
        ui::Rect bounds = root->bounds();
        tabView_ = std::make_shared<LRVMainTabView>(
            ui::Rect(0, bounds.height() - LRVMainTabView::kHeight, 320, LRVMainTabView::kHeight));
        // The flexible top margin keeps the bar at the bottom edge when the root view changes
        // height.
        tabView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleTopMargin);
        tabView_->setDelegate(self<LRVMainTabBarController>());
        // Takes over a selection made before the tab view existed.
        if (selectedIndex() >= 0)
            tabView_->setSelectedIndex(static_cast<unsigned long>(selectedIndex()));
    }
    return tabView_;
}

void LRVMainTabBarController::setTabBarHidden(bool hidden) {
    setTabBarHidden(hidden, true);
}

void LRVMainTabBarController::setTabBarHidden(bool hidden, bool animated) {
    // One move at a time; the last request made meanwhile follows it, so that a screen pushed
    // in the turn that showed the bar (a link opening a post on Home) is not left under it.
    if (isAnimating_) {
        // A newer request overwrites the waiting one: hide, show, hide during one move leaves just
        // the last hide.
        pendingHidden_ = std::pair(hidden, animated);
        return;
    }
    auto tab = tabView();
    double height = view()->bounds().height();
    ui::Rect frame = tab->frame();
    // Hidden means moved just below the view, not removed: in a view 568 high the bar's top goes
    // to 568, and back to 568 less kHeight when shown.
    frame.origin.y = hidden ? height : height - LRVMainTabView::kHeight;
    if (!animated) {
        tab->setFrame(frame);
        return;
    }
    // Held weakly, as the scene may be left while the bar still moves.
    std::weak_ptr<LRVMainTabBarController> weak = self<LRVMainTabBarController>();
    ui::View::animateWithDuration(
        kTabBarAnimationDuration, 0, ui::ViewAnimationOptionCurveEaseOut,
        [weak, frame] {
            if (auto self = weak.lock()) {
                self->isAnimating_ = true;
                self->tabView_->setFrame(frame);
            }
        },
        [weak](bool) {
            auto self = weak.lock();
            if (!self)
                return;
            self->isAnimating_ = false;
            // The flag is cleared first, or the follow-up call would only queue itself again, and
            // the slot is emptied so that the request is not replayed. A request for the state
            // just reached is dropped: after a show, a waiting show does nothing and a waiting
            // hide starts the next move.
            if (auto pending = std::exchange(self->pendingHidden_, std::nullopt);
                pending && pending->first != self->tabBarHidden())
                self->setTabBarHidden(pending->first, pending->second);
        });
}

double LRVMainTabBarController::tabViewHeight() {
    auto view = tabView();
    return view ? view->frame().height() : LRVMainTabView::kHeight;
}

// Read from the bar's position instead of a stored flag, so it holds for animated and direct moves
// alike. With no tab view or no loaded view the answer is false, and asking does not load the
// view.
bool LRVMainTabBarController::tabBarHidden() const {
    if (!tabView_ || !viewIfLoaded())
        return false;
    return tabView_->frame().y() >= viewIfLoaded()->bounds().height();
}

// --- Badges ---

void LRVMainTabBarController::setNotificationCount(long count) {
    tabView()->notificationBadge()->setBadgeCount(count);
}

// Reading also has an effect: a badge whose count is below 1 is hidden.
long LRVMainTabBarController::notificationCount() {
    auto badge = tabView()->notificationBadge();
    if (badge->badgeCount() < 1)
        badge->setHidden(true);
    return badge->badgeCount();
}

void LRVMainTabBarController::setEtcBadge() {
    setEtcBadgeCount(badgeNum());
}

void LRVMainTabBarController::setEtcBadgeCount(long count) {
    auto badge = tabView()->etcBadge();
    badge->setBadgeCount(count);
    if (count < 1)
        badge->setHidden(true);
}

long LRVMainTabBarController::etcBadgeCount() {
    auto badge = tabView()->etcBadge();
    if (badge->badgeCount() < 1)
        badge->setHidden(true);
    return badge->badgeCount();
}

long LRVMainTabBarController::badgeNum() const {
    auto stored = foundation::UserDefaults::standard().integerForKey("badge_num");
    return NoticeDataManager::getNewNoticeNumPlusNum(static_cast<long>(stored));
}

void LRVMainTabBarController::updatePopularBadgeCount() {
    long sum = 0;
    // Counts of 2 and 3 under two keys show 5. Badges that are no JSON object leave the sum at 0,
    // which also clears an earlier count.
    Json badges = LRVApplicationMetadata::sharedInstance().userDefaults().badges();
    if (badges.is_object()) {
        for (const auto& [key, value] : badges.items())
            sum += static_cast<long>(json::integerFromValue(&value));
    }
    tabView()->popularBadge()->setBadgeCount(sum);
}

void LRVMainTabBarController::applicationDidUpdateMetadata() {
    updatePopularBadgeCount();
}

// Returning to the foreground does not bring viewWillAppear, so the counts that may have changed
// meanwhile are read again here.
void LRVMainTabBarController::applicationDidBecomeActiveNotificationHandler() {
    setNotificationCount(ui::Application::sharedApplication().applicationIconBadgeNumber());
    updatePopularBadgeCount();
}

void LRVMainTabBarController::signedInMemberDidChange(const MemberSession&) {
    ui::Application::sharedApplication().setApplicationIconBadgeNumber(0);
    // Setting the badge would load the view through tabView(). Without a loaded view, zeroing the
    // icon's number is enough, since viewWillAppear takes the badge from it.
    if (isViewLoaded())
        setNotificationCount(0);
}

// The count passed in is not used; the badge is worked out again through badgeNum().
void LRVMainTabBarController::getCountNewSucceed(long) {
    setEtcBadge();
}

// On failure the badge keeps the count it had.
void LRVMainTabBarController::getServerDataFailed() {}

// --- The tab view ---

bool LRVMainTabBarController::tabViewShouldSelectMenuIndex(unsigned long) {
    return true;
}

// Tapping the tab already selected comes here too, and so returns it to its root where
// canMoveTopViewForSelectedIndex allows.
void LRVMainTabBarController::tabViewDidSelectMenuIndex(unsigned long index) {
    setSelectedIndex(static_cast<long>(index));
}

void LRVMainTabBarController::tabViewDidSelectCamera() {
    LRVRootScenesManager::switchSceneWithSceneType(LRVRootScenesManager::LRVRootSceneTypeCamera, 0,
                                                   true, nullptr);
}

// --- Routes ---

void LRVMainTabBarController::handlingPushWithPushURL(
    const std::string& pushURL, const std::optional<std::string>& withPushContent) {
    auto url = foundation::URL::parse(pushURL);
    if (!url)
        return;
    auto path = url->pathComponents();
    // The kind stands at position 1 and identifiers from position 2, so anything shorter names no
    // route.
    if (path.size() < 2)
        return;
    const std::string& kind = path[1];
    const std::size_t count = path.size();
    // Read before setSelectedIndex(2) below changes it; it tells later whether the news tab was
    // already showing.
    const long before = selectedIndex();
    const std::string content = withPushContent.value_or("");

    // Handled before the table, so any number of further components is accepted and the selected
    // tab stays as it is.
    if (kind == "howto") {
        openPushContentsPage(pushURL);
        return;
    }
    struct Row {
        const char* kind;
        std::size_t count;
    };
    // The counts include the entry before the kind: a path of /post/12 has 3 components and
    // /comment/12/34 has 4. An exact match is what makes reading path[2] and path[3] below valid;
    // /post alone has 2 and is dropped before any tab changes.
    static constexpr Row kRows[] = {{"post", 3}, {"comment", 4},   {"popular", 2},
                                    {"user", 3}, {"wallpaper", 4}, {"notification", 2}};
    bool matches = std::any_of(std::begin(kRows), std::end(kRows), [&](const Row& row) {
        return kind == row.kind && count == row.count;
    });
    if (!matches)
        return;

    setSelectedIndex(2);
    auto navigation = navigationControllerAt(2);
    auto news = navigation && !navigation->viewControllers().empty()
                    ? std::dynamic_pointer_cast<NotificationViewController>(
                          navigation->viewControllers().front())
                    : nullptr;
    // The news tab was on screen already: its appearance, which carries the action out,
    // does not come again by itself.
    bool resend = before == 2 && news;
    auto& log = UserLogManager::sharedManager();
    if (kind == "popular") {
        if (resend)
            news->viewDidAppear(false);
        if (news)
            news->pushHandling("popular", std::nullopt);
        log.stamp(UsageEvent::PushOpenedPopular, Json{{"content", content}});
        return;
    }
    if (news) {
        if (kind == "comment")
            news->pushHandling(kind, identifierOf(path[2]), identifierOf(path[3]));
        else if (kind == "notification")
            news->pushHandling(kind, std::nullopt);
        else
            news->pushHandling(kind, identifierOf(path[2]));
    }
    // Comes after pushHandling, so that the repeated appearance finds the action just handed over.
    // When another tab was selected, the switch itself brings the appearance.
    if (resend)
        news->viewDidAppear(false);
    // The remaining kinds, wallpaper and notification, are not stamped.
    if (kind == "post")
        log.stamp(UsageEvent::PushOpenedLike, Json{{"photo_id", path[2]}, {"content", content}});
    else if (kind == "comment")
        log.stamp(UsageEvent::PushOpenedComment, Json{{"photo_id", path[2]}, {"content", content}});
    else if (kind == "user")
        log.stamp(UsageEvent::PushOpenedFollower, Json{{"user_id", path[2]}, {"content", content}});
}

void LRVMainTabBarController::openPushContentsPage(const std::string& pushURL) {
    std::weak_ptr<LRVMainTabBarController> weak = self<LRVMainTabBarController>();
    // The page is opened only with a connection; without one the second closure shows an alert
    // instead.
    URLLinkManager::isConnectedToInternetWhenYES(
        [weak, pushURL] {
            auto self = weak.lock();
            if (!self)
                return;
            auto container =
                LRVStoryboards::instantiateNavigation(LRVStoryboards::kPushContentsIdentifier);
            auto page = container ? container->topViewController() : nullptr;
            // The page gets its address before it is presented; if it cannot be made or does not
            // take the address, nothing is shown or stamped.
            if (!page || !ScreenHandOver::give(*page, PushContentsHandOver{.contentsUrl = pushURL}))
                return;
            BaseScreenSupport::setTransNavi(*page, false);
            GuidanceManager::sharedManager().dismissGuidance();
            self->presentViewController(container, true);
            UserLogManager::sharedManager().stamp(
                UsageEvent::TipsShown,
                Json{{"root", "0"},
                     {"content", LRVPushDataManager::sharedHelper().getPageName().value_or("")}});
        },
        [] {
            auto alert = KVTCustomAlertView::alertViewWithTitle(
                std::nullopt, foundation::localizedString("SNSWELCOME_PAGE_DISPLAY_ERROR"));
            alert->addCancelButtonWithTitle("OK", nullptr);
            alert->setMessageMaximumHeight(1000);
            alert->showWithMaskType(1);
        });
}

void LRVMainTabBarController::openHome() {
    setSelectedIndex(0);
    // Needed besides setSelectedIndex, which leaves a device-only user's home tab on its pushed
    // screen. Here home has to be at its root for everyone.
    if (auto navigation = navigationControllerAt(0))
        navigation->popToRootViewControllerAnimated(false);
}

void LRVMainTabBarController::openHomeWithSegue(const char* segue, const Json& identifier) {
    openHome();
    auto navigation = navigationControllerAt(0);
    if (!navigation || navigation->viewControllers().empty())
        return;
    // The segue belongs to the root screen, hence the pop in openHome first. The identifier is
    // passed on as an integer, whether it came as text or as a number.
    navigation->viewControllers().front()->performSegueWithIdentifier(
        segue, json::integerFromValue(&identifier));
}

void LRVMainTabBarController::openPostWithPostIdentifier(const Json& identifier) {
    openHomeWithSegue("DirectOpenPost", identifier);
}

void LRVMainTabBarController::openUserWithUserIdentifier(const Json& identifier) {
    openHomeWithSegue("DirectOpenUser", identifier);
}

void LRVMainTabBarController::openLikeListWithPostIdentifier(const Json& identifier) {
    openHomeWithSegue("DirectOpenLikeList", identifier);
}

void LRVMainTabBarController::openShopUserProfileWithSNSIdentifier(const Json& identifier) {
    std::int64_t member = json::integerFromValue(&identifier);
    // Text that is no number reads as 0 and stops here, before any screen is closed.
    if (member <= 0)
        return;
    std::weak_ptr<LRVMainTabBarController> weak = self<LRVMainTabBarController>();
    LRVUtilities::unrollViewControllerHierarchyWithCompletion(
        self<LRVMainTabBarController>(), [weak, member] {
            auto self = weak.lock();
            if (!self)
                return;
            // Selecting the tab also pops it to its root, so the profile pushed below lies
            // directly on that root.
            self->setSelectedIndex(1);
            auto profile = LRVProfileViewController::defaultViewController();
            auto navigation = self->navigationControllerAt(1);
            if (!profile || !navigation)
                return;
            profile->setTransNavi(true);
            // The user carries nothing but the identifier at this point, and is handed over before
            // the push so that the profile knows whom to show when it loads.
            profile->prepareForURLSchemeWithUser(
                User::initWithDictionary(Json{{"identifier", member}}));
            navigation->pushViewController(profile, true);
        });
}

void LRVMainTabBarController::openRIDDMailLinkWithMailToken(const std::string& mailToken,
                                                            const Json& targetUserIdentifier,
                                                            const Json& productIdentifier) {
    std::weak_ptr<LRVMainTabBarController> weak = self<LRVMainTabBarController>();
    // The arguments are references that may be gone when the completion runs, so plain values are
    // taken now and copied into the closure.
    std::int64_t seller = json::integerFromValue(&targetUserIdentifier);
    auto product = json::stringFromValue(productIdentifier);
    LRVUtilities::unrollViewControllerHierarchyWithCompletion(
        self<LRVMainTabBarController>(), [weak, seller, product, mailToken] {
            auto self = weak.lock();
            if (!self)
                return;
            self->setSelectedIndex(0);
            // Looked up only after the unrolling and the tab change, since both can alter which
            // screen is on top.
            auto top = LRVUtilities::topmostViewControllerInHierarchy(self);
            if (!top)
                return;
            // The questionnaire's callback keeps the presenting screen weakly, so it does not
            // prolong that screen's life; if it is gone, the callback does nothing.
            std::weak_ptr<ui::ViewController> presenter = top;
            auto screen = std::make_shared<LRVSurveyPasswordRegistrationViewController>(
                product, seller, mailToken,
                [weak, presenter](const std::shared_ptr<LRVHookProduct>& found) {
                    auto from = presenter.lock();
                    if (!from)
                        return;
                    // Stays empty when no product was found; the questionnaire is then just
                    // dismissed and no profile opens.
                    std::optional<std::int64_t> shop;
                    if (found)
                        shop = found->sellerSNSIdentifier();
                    // The profile waits for the dismissal to end, because opening it unrolls the
                    // presented screens itself and then pushes on tab 1.
                    from->dismissViewControllerAnimated(true, [weak, shop] {
                        auto controller = weak.lock();
                        if (controller && shop)
                            controller->openShopUserProfileWithSNSIdentifier(*shop);
                    });
                },
                PointsPortAdapters::make());
            top->presentViewController(LRVUtilities::wrapInLightNavigationController(screen),
                                       false);
        });
}
