/*
 * Swaps the window's root view controller between scenes and turns incoming push and URL-scheme
 * notifications into calls on the main tab bar. The current scene is not stored but worked out
 * from the window's root each time, so a root set elsewhere is seen too. Work that needs the tab
 * bar is passed to switchScene as a completion and looks the bar up when it runs, because the
 * switch may have just created it. The two mail flows start from the URL-scheme handler's
 * completion and take their data from the notification's values.
 */
#include "app/shell/LRVRootScenesManager.h"

#include "app/account/LRVAccountRecoveryViewController.h"
#include "app/account/MailLinkPasswordViewController.h"
#include "app/camera/LRVCameraNavigationController.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVUserAccount.h"
#include "app/shell/LRVMainTabBarController.h"
#include "app/shell/LRVRootViewController.h"
#include "app/shell/LRVStoryboards.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "app/uikit/ScreenHandOver.h"
#include "app/uikit/UIViewController+LRVUtilities.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Shared.h"
#include "platform/ui/Application.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Transaction.h"
#include "platform/ui/Window.h"

namespace {

namespace json = foundation::json;

// Registers the scenes before each lookup, so callers need no set-up of their own; registerScenes
// therefore has to bear repeated calls. Gives null when the storyboard is not found.
std::shared_ptr<ui::ViewController> instantiate(const char* storyboardName,
                                                const char* identifier) {
    LRVStoryboards::registerScenes();
    auto storyboard = ui::Storyboard::storyboardWithName(storyboardName);
    return storyboard ? storyboard->instantiateViewControllerWithIdentifier(identifier) : nullptr;
}

// Null when there is no window or its root is another scene, so callers check the result even
// inside a switch's completion.
std::shared_ptr<LRVMainTabBarController> mainTabBarController() {
    auto window = LRVRootScenesManager::window();
    return window ? std::dynamic_pointer_cast<LRVMainTabBarController>(window->rootViewController())
                  : nullptr;
}

// A text read as a 64-bit integer (text that is no number reads as 0), as a number.
Json integerOf(const Json* value) {
    return json::integerFromValue(value);
}

// The actions of the account mails' buttons, which the URL-scheme handler posts with the mail's
// token when a mail's link carries one.
constexpr const char* kResetMailAction = "oth_etc_pass_resend_lirvane_btn";
bool isAccountMailAction(const std::string& action) {
    return action == kResetMailAction || action == "oth_etc_safari_add_mail_lirvane_btn" ||
           action == "oth_etc_safari_edit_mail_lirvane_btn";
}

// The standard one-button alert on the black mask.
void showAlert(const std::string& messageKey, KVTCustomAlertView::Handler pressHandler = {}) {
    auto alert = KVTCustomAlertView::alertViewWithTitle(std::nullopt,
                                                        foundation::localizedString(messageKey));
    alert->addButtonWithTitle(foundation::localizedString("ALERT_BUTTON_OK"),
                              std::move(pressHandler));
    alert->showWithMaskType(1);
}

}  // namespace

LRVRootScenesManager& LRVRootScenesManager::sharedManager() {
    return foundation::Shared<LRVRootScenesManager>::instance();
}

void LRVRootScenesManager::installNavigation() {
    // Hands over a function, not the manager, so the shared instance is looked up when the
    // function is called.
    RootSceneNavigation::install(
        [] { return foundation::Shared<LRVRootScenesManager>::pointer(); });
}

LRVRootScenesManager::LRVRootScenesManager() {
    auto& center = foundation::NotificationCenter::defaultCenter();
    // The shared instance lives until the end of the process (or a test's reset, which
    // removes the observations with it).
    center.addObserver(this, kPushNotification, nullptr, [this](const foundation::Notification& n) {
        notificationReceivedURLHandler(n);
    });
    center.addObserver(
        this, kURLSchemeNotification, nullptr,
        [this](const foundation::Notification& n) { notificationURLSchemeHandler(n); });
}

LRVRootScenesManager::~LRVRootScenesManager() {
    // The observers hold a raw this, so they must go before the object does; both were added under
    // the same observer, and one call removes them.
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
}

std::shared_ptr<ui::Window> LRVRootScenesManager::window() {
    auto delegate = ui::Application::sharedApplication().delegate();
    return delegate ? delegate->window() : nullptr;
}

void LRVRootScenesManager::switchSceneWithSceneType(SceneType sceneType, unsigned tabIndex,
                                                    bool animated, Completion completion) {
    sharedManager().switchScene(sceneType, tabIndex, animated, std::move(completion));
}

void LRVRootScenesManager::switchLRVRootSceneTypeAccountRecoveryScene() {
    switchSceneWithSceneType(LRVRootSceneTypeAccountRecovery, 0, false, nullptr);
}

std::shared_ptr<ui::ViewController> LRVRootScenesManager::viewControllerWithType(
    SceneType sceneType) {
    switch (sceneType) {
        case LRVRootSceneTypeRoot:
            return instantiate(LRVStoryboards::kMainStoryboard, LRVStoryboards::kRootIdentifier);
        case LRVRootSceneTypeCamera:
            return instantiate(LRVCameraNavigationController::kStoryboardName,
                               LRVCameraNavigationController::kStoryboardIdentifier);
        case LRVRootSceneTypeMainTabBar: {
            auto tabBar = std::dynamic_pointer_cast<LRVMainTabBarController>(instantiate(
                LRVStoryboards::kMainStoryboard, LRVMainTabBarController::kStoryboardIdentifier));
            if (!tabBar)
                return nullptr;
            // The last tab comes from the settings storyboard. If that storyboard or its first
            // screen can't be had, the bar is still returned, with only the tabs of the main
            // storyboard.
            auto tabs = tabBar->viewControllers();
            auto settings =
                ui::Storyboard::storyboardWithName(LRVStoryboards::kUserSettingStoryboard);
            if (auto last = settings ? settings->instantiateInitialViewController() : nullptr)
                tabs.push_back(last);
            tabBar->setViewControllers(tabs);
            return tabBar;
        }
        case LRVRootSceneTypeAccountRecovery:
            // This case doesn't go through instantiate, so it registers the scenes itself.
            LRVStoryboards::registerScenes();
            return LRVAccountRecoveryViewController::recoveryNavigationViewControllerFromNib();
        default:
            return nullptr;
    }
}

LRVRootScenesManager::SceneType LRVRootScenesManager::selectedRootSceneType() const {
    auto window = LRVRootScenesManager::window();
    auto root = window ? window->rootViewController() : nullptr;
    if (!root)
        return LRVRootSceneTypeNone;
    if (std::dynamic_pointer_cast<LRVCameraNavigationController>(root))
        return LRVRootSceneTypeCamera;
    if (std::dynamic_pointer_cast<LRVMainTabBarController>(root))
        return LRVRootSceneTypeMainTabBar;
    if (auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(root)) {
        // The bottom of the stack decides, not the screen on top: with other screens pushed over
        // the account recovery the answer is still the account recovery, and both notification
        // handlers keep dropping what comes in.
        const auto& stack = navigation->viewControllers();
        auto first = stack.empty() ? nullptr : stack.front();
        if (std::dynamic_pointer_cast<LRVRootViewController>(first))
            return LRVRootSceneTypeRoot;
        if (std::dynamic_pointer_cast<LRVAccountRecoveryViewController>(first))
            return LRVRootSceneTypeAccountRecovery;
    }
    return LRVRootSceneTypeNone;
}

bool LRVRootScenesManager::isNavigationBarHiddenWithSceneType(SceneType sceneType) const {
    return sceneType == LRVRootSceneTypeCamera;
}

void LRVRootScenesManager::switchScene(SceneType sceneType, unsigned tabIndex, bool animated,
                                       Completion completion) {
    // The shown controller is kept and tabIndex is ignored; the completion runs at once, so a
    // caller's follow-up works the same whether or not a switch was needed.
    if (sceneType == selectedRootSceneType()) {
        if (completion)
            completion(sceneType);
        return;
    }
    auto controller = viewControllerWithType(sceneType);
    auto& application = ui::Application::sharedApplication();
    application.setStatusBarHidden(
        isNavigationBarHiddenWithSceneType(sceneType),
        animated ? ui::StatusBarAnimation::Fade : ui::StatusBarAnimation::None);
    auto window = LRVRootScenesManager::window();
    // Captures by reference, which holds because both paths below run it before this method
    // returns.
    auto swap = [&] {
        if (window)
            window->setRootViewController(controller);
        if (sceneType == LRVRootSceneTypeMainTabBar && controller) {
            if (auto tabBar = std::dynamic_pointer_cast<ui::TabBarController>(controller))
                tabBar->setSelectedIndex(static_cast<long>(tabIndex));
        }
    };
    // Without animation the completion runs before the method returns, so callers can count on the
    // new scene straight after the call.
    if (!animated) {
        swap();
        if (completion)
            completion(sceneType);
        return;
    }
    ui::Transaction::begin();
    // The block can run after this method has returned, so it holds copies. It is set before the
    // swap and the animation, within the transaction they belong to.
    ui::Transaction::setCompletionBlock([completion, sceneType] {
        if (completion)
            completion(sceneType);
    });
    swap();
    if (window) {
        // Only the tab bar and the camera choose their own movement, with opposite subtypes; the
        // root screen and the account recovery keep the transition's defaults.
        ui::Transition transition;
        transition.duration = kTransitionDuration;
        if (sceneType == LRVRootSceneTypeMainTabBar) {
            transition.type = ui::TransitionType::MoveIn;
            transition.subtype = ui::TransitionSubtype::FromTop;
            transition.timingFunction = ui::MediaTimingFunction::EaseOut;
        } else if (sceneType == LRVRootSceneTypeCamera) {
            transition.type = ui::TransitionType::Reveal;
            transition.subtype = ui::TransitionSubtype::FromBottom;
            transition.timingFunction = ui::MediaTimingFunction::EaseIn;
        }
        window->layer().addAnimation(transition, "");
    }
    ui::Transaction::commit();
}

void LRVRootScenesManager::setBadgeCount(unsigned long count) {
    // A count that arrives while another scene is shown is dropped, not kept for the next tab bar.
    if (sharedManager().selectedRootSceneType() != LRVRootSceneTypeMainTabBar)
        return;
    if (auto tabBar = mainTabBarController())
        tabBar->setNotificationCount(static_cast<long>(count));
}

void LRVRootScenesManager::openShopUserProfileWithSNSIdentifier(const Json& identifier) {
    // The identifier is copied, as the animated switch may call back after this method has
    // returned.
    switchSceneWithSceneType(LRVRootSceneTypeMainTabBar, 0, true, [identifier](SceneType) {
        if (auto tabBar = mainTabBarController())
            tabBar->openShopUserProfileWithSNSIdentifier(identifier);
    });
}

void LRVRootScenesManager::showShopUserProfile(const Json& identifier) {
    openShopUserProfileWithSNSIdentifier(identifier);
}

void LRVRootScenesManager::notificationReceivedURLHandler(
    const foundation::Notification& notification) {
    auto pushURL = json::stringFromValue(json::get(notification.userInfo, "pushURL"));
    if (!pushURL || selectedRootSceneType() == LRVRootSceneTypeAccountRecovery)
        return;
    std::optional<std::string> content;
    if (const Json* value = json::get(notification.userInfo, "pushContet");
        value && value->is_string())
        content = value->get<std::string>();
    switchScene(LRVRootSceneTypeMainTabBar, 0, false, [url = *pushURL, content](SceneType) {
        if (auto tabBar = mainTabBarController())
            tabBar->handlingPushWithPushURL(url, content);
    });
}

void LRVRootScenesManager::notificationURLSchemeHandler(
    const foundation::Notification& notification) {
    if (selectedRootSceneType() == LRVRootSceneTypeAccountRecovery)
        return;
    // What only lies over the window (a photo's preview, a sheet) goes first, as a tap would
    // close it: the screen the address shows comes up in front, not under it.
    for (const auto& window : ui::Window::allWindows())
        window->closeOverlays();
    Json userInfo = notification.userInfo;
    switchScene(LRVRootSceneTypeMainTabBar, 0, false, [this, userInfo](SceneType) {
        auto tabBar = mainTabBarController();
        if (!tabBar)
            return;
        auto action = json::stringFromValue(json::get(userInfo, "action")).value_or("");
        // Points into the closure's own copy of the values, so it stays valid for the whole
        // callback.
        const Json* param1 = json::get(userInfo, "param1");
        // Identifiers go through integerOf: "post" with param1 "123" opens post 123, and with
        // "abc" asks for post 0. The last branch is tried only when no other name fits, and it
        // needs param1 to read as a string; an action that fits nothing leaves just the tab bar
        // shown.
        if (action == "home")
            tabBar->openHome();
        else if (action == "user")
            tabBar->openUserWithUserIdentifier(integerOf(param1));
        else if (action == "post")
            tabBar->openPostWithPostIdentifier(integerOf(param1));
        else if (action == "likelist")
            tabBar->openLikeListWithPostIdentifier(integerOf(param1));
        else if (action == "maillink")
            openMailLink(userInfo);
        else if (auto token = json::stringFromValue(param1); token && isAccountMailAction(action))
            openMailPassword(*token, action == kResetMailAction);
    });
}

void LRVRootScenesManager::openMailPassword(const std::string& token, bool reset) {
    auto tabBar = mainTabBarController();
    auto top = tabBar ? LRVUtilities::topmostViewControllerInHierarchy(tabBar) : nullptr;
    auto screen = top ? instantiate(SettingMailBaseViewController::kStoryboardName,
                                    MailLinkPasswordViewController::kStoryboardIdentifier)
                      : nullptr;
    // The token is handed over before the screen is presented, so the screen has it when it comes
    // up; if the hand-over fails, nothing is shown. A missing tab bar or topmost screen ends here
    // too, since no password screen is made then.
    if (!screen || !ScreenHandOver::give(*screen, MailLinkHandOver{token, reset}))
        return;
    // Over whatever the person was doing (the log-in screen, for a reset), which is there again
    // when the password is set.
    top->presentViewController(LRVUtilities::wrapInLightNavigationController(screen), true);
}

// Reads the token from param1 and the link's other values from the object in param2, then decides
// in order on the target, the account and the expire value. Take targetId 77 and an id of the
// current account: with expire 0 the token goes to the tab bar's mail-link flow for 77; with
// expire 1 the token is not used and only the profile of 77 is opened.
void LRVRootScenesManager::openMailLink(const Json& userInfo) {
    auto tabBar = mainTabBarController();
    if (!tabBar)
        return;
    // A named object, because query may point at it for the rest of the method; a param2 that is
    // missing or no object is then read as having no fields.
    const Json empty = Json::object();
    const Json* query = json::get(userInfo, "param2");
    if (!query || !query->is_object())
        query = &empty;
    Json member = integerOf(json::get(*query, "id"));
    Json target = integerOf(json::get(*query, "targetId"));
    // Passed on in the form it came in, unlike the two identifiers; a missing one becomes JSON
    // null.
    const Json* productValue = json::get(*query, "productId");
    Json product = productValue ? *productValue : Json();
    long expire = static_cast<long>(json::integerFromValue(json::get(*query, "expire")));
    // Also stops a targetId that is text but no number, which reads as 0; no alert is shown.
    if (target.get<std::int64_t>() == 0)
        return;
    auto& account = LRVAccountManager::currentAccount();
    // The link's id has to belong to the current account; otherwise the alert is the only outcome
    // and the token is not read.
    if (!account.hasSNSIdentifier(member)) {
        showAlert("RIDD_URLSCHEMEERROR_ACCOUNTSWITCHNEEDED");
        return;
    }
    // Weak, because the alert's button may be pressed after the scene has changed; if the tab bar
    // is gone by then, the handler does nothing.
    std::weak_ptr<LRVMainTabBarController> weak = tabBar;
    if (expire != 0) {
        if (account.hasVerifiedEmailAddress()) {
            tabBar->openShopUserProfileWithSNSIdentifier(target);
        } else {
            showAlert("RIDD_REGISTER_LIRVANE_ID_ERROR2", [weak, target](KVTCustomAlertView&) {
                if (auto controller = weak.lock())
                    controller->openShopUserProfileWithSNSIdentifier(target);
            });
        }
        return;
    }
    auto token = json::stringFromValue(json::get(userInfo, "param1")).value_or("");
    tabBar->openRIDDMailLinkWithMailToken(token, target, product);
}
