#include "platform/ui/Application.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Shared.h"
#include "platform/kits/DesktopHandoff.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"

namespace ui {

Application& Application::sharedApplication() {
    return foundation::Shared<Application>::instance();
}

const std::string& Application::windowTitle() const {
    if (!windowTitle_)
        windowTitle_ = foundation::Bundle::main().infoString("CFBundleName");
    return *windowTitle_;
}

void Application::setWindowTitle(std::string title) {
    if (windowTitle_ == title)
        return;
    windowTitle_ = std::move(title);
    post(kApplicationWindowTitleDidChangeNotification);
}

void Application::post(const char* name) {
    foundation::NotificationCenter::defaultCenter().post(name, this);
}

bool Application::launch(const Json& launchOptions) {
    state_ = ApplicationState::Inactive;
    bool ok = true;
    auto d = delegate_;
    std::shared_ptr<ViewController> initial;
    if (d && mainStoryboard_) {
        if (auto storyboard = Storyboard::storyboardWithName(*mainStoryboard_))
            initial = storyboard->instantiateInitialViewController();
        if (initial && !d->window())
            d->setWindow(std::make_shared<Window>(Screen::mainScreen().bounds()));
    }
    if (d)
        ok = d->applicationDidFinishLaunchingWithOptions(*this, launchOptions);
    if (initial) {
        if (auto window = d->window()) {
            if (!window->rootViewController())
                window->setRootViewController(initial);
            window->makeKeyAndVisible();
        }
    }
    post(UIApplicationDidFinishLaunchingNotification);
    becomeActive();
    return ok;
}

void Application::resignActive() {
    if (state_ != ApplicationState::Active)
        return;
    if (auto d = delegate_)
        d->applicationWillResignActive(*this);
    post(UIApplicationWillResignActiveNotification);
    state_ = ApplicationState::Inactive;
}

void Application::enterBackground() {
    resignActive();
    if (state_ == ApplicationState::Background)
        return;
    state_ = ApplicationState::Background;
    if (auto d = delegate_)
        d->applicationDidEnterBackground(*this);
    post(UIApplicationDidEnterBackgroundNotification);
}

void Application::enterForeground() {
    if (state_ != ApplicationState::Background)
        return;
    if (auto d = delegate_)
        d->applicationWillEnterForeground(*this);
    post(UIApplicationWillEnterForegroundNotification);
    state_ = ApplicationState::Inactive;
}

void Application::becomeActive() {
    if (state_ == ApplicationState::Active)
        return;
    if (state_ == ApplicationState::Background)
        enterForeground();
    state_ = ApplicationState::Active;
    if (auto d = delegate_)
        d->applicationDidBecomeActive(*this);
    post(UIApplicationDidBecomeActiveNotification);
}

void Application::terminate() {
    if (auto d = delegate_)
        d->applicationWillTerminate(*this);
    post(UIApplicationWillTerminateNotification);
}

namespace {

void warn(const std::shared_ptr<ViewController>& vc) {
    if (!vc)
        return;
    vc->didReceiveMemoryWarning();
    for (auto& child : std::vector<std::shared_ptr<ViewController>>(vc->childViewControllers()))
        warn(child);
    warn(vc->presentedViewController());
}

}  // namespace

void Application::receiveMemoryWarning() {
    if (auto d = delegate_)
        d->applicationDidReceiveMemoryWarning(*this);
    for (auto& w : Window::allWindows())
        warn(w->rootViewController());
    post(UIApplicationDidReceiveMemoryWarningNotification);
}

bool Application::openURLFromOutside(const std::string& url,
                                     const std::optional<std::string>& sourceApplication,
                                     const Json& annotation) {
    auto d = delegate_;
    return d && d->applicationOpenURL(*this, url, sourceApplication, annotation);
}

bool Application::canOpenURL(const std::string& url) const {
    if (canOpenHandler_)
        return canOpenHandler_(url);
    return static_cast<bool>(openHandler_);
}

bool Application::openURL(const std::string& url) {
    // Nothing to hand it to is a failure, not a silent success.
    if (!openHandler_ || !openHandler_(url))
        return false;
    opened_.push_back(url);
    return true;
}

void Application::connectToDesktop() {
    setOpenURLHandler(
        [](const std::string& url) { return kits::DesktopHandoff::shared().openURL(url); });
    setCanOpenURLHandler(
        [](const std::string& url) { return kits::DesktopHandoff::shared().canOpenURL(url); });
}

void Application::setStatusBarHidden(bool hidden) {
    if (hidden == statusBarHidden_)
        return;
    statusBarHidden_ = hidden;
    // Bars under the status bar carry their colour up behind it, or stop doing so.
    for (const auto& window : Window::allWindows())
        window->setNeedsRender();
}

void Application::setStatusBarHidden(bool hidden, StatusBarAnimation) {
    setStatusBarHidden(hidden);
}

void Application::setStatusBarStyle(StatusBarStyle style) {
    statusBarStyle_ = style;
}

void Application::setStatusBarStyle(StatusBarStyle style, bool) {
    statusBarStyle_ = style;
}

Rect Application::statusBarFrame() const {
    if (statusBarHidden_)
        return Rect();
    return Rect(0, 0, Screen::mainScreen().bounds().size.width, kStatusBarHeight);
}

void Application::updateStatusBarFromController(const ViewController& controller) {
    if (!controllerBasedStatusBar_)
        return;
    // The controller on top decides: the top of the key window's presentation chain,
    // through navigation and tab containers.
    const ViewController* top = &controller;
    if (auto w = keyWindow(); w && w->rootViewController())
        top = w->rootViewController().get();
    for (;;) {
        if (auto p = top->presentedViewController(); p && !p->isBeingDismissed()) {
            top = p.get();
            continue;
        }
        if (auto* nav = dynamic_cast<const NavigationController*>(top);
            nav && nav->topViewController()) {
            top = nav->topViewController().get();
            continue;
        }
        if (auto* tab = dynamic_cast<const TabBarController*>(top);
            tab && tab->selectedViewController()) {
            top = tab->selectedViewController().get();
            continue;
        }
        break;
    }
    statusBarHidden_ = top->prefersStatusBarHidden();
    statusBarStyle_ = top->preferredStatusBarStyle();
}

std::vector<std::shared_ptr<Window>> Application::windows() const {
    return Window::allWindows();
}

void Application::registerUserNotificationSettings(const UserNotificationSettings& settings) {
    notificationSettings_ = settings;
    if (auto d = delegate_)
        d->applicationDidRegisterUserNotificationSettings(*this, settings);
}

void Application::registerForRemoteNotificationTypes(unsigned types) {
    notificationSettings_ = UserNotificationSettings{types};
    registeredForRemote_ = true;
}

}  // namespace ui
