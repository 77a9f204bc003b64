/*
 * Drives the shared Application object through launching, state changes, URL opening, status bar
 * control, memory warnings and ignored touches, and also covers action sheets shown over a tab bar
 * or a view. Delegates and handlers record what they are told, and the tests compare those records
 * with the expected order and content. Because the application object is shared, what a test sets
 * on it before acting, such as delegate, storyboard name or URL handler, decides the outcome of
 * the calls that follow.
 */
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/kits/DesktopHandoff.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"

using namespace ui;

namespace {

class ApplicationTest : public uitest::UiFixture {};

// Writes one word per callback into a single list, so a test can compare the order across
// different callbacks and not only how often each one ran.
class Delegate : public ApplicationDelegate {
  public:
    std::vector<std::string> calls;
    Json options;
    bool applicationDidFinishLaunchingWithOptions(Application&,
                                                  const Json& launchOptions) override {
        calls.push_back("launch");
        options = launchOptions;
        return true;
    }
    void applicationWillResignActive(Application&) override { calls.push_back("resign"); }
    void applicationDidEnterBackground(Application&) override { calls.push_back("background"); }
    void applicationWillEnterForeground(Application&) override { calls.push_back("foreground"); }
    void applicationDidBecomeActive(Application&) override { calls.push_back("active"); }
    void applicationWillTerminate(Application&) override { calls.push_back("terminate"); }
    bool applicationOpenURL(Application&, const std::string& url,
                            const std::optional<std::string>& source, const Json&) override {
        calls.push_back("open " + url + " from " + source.value_or("?"));
        // Searching backwards from position 0 can match only at the start, so this accepts just
        // URLs that begin with the scheme.
        return url.rfind("lirvane:", 0) == 0;
    }
};

TEST_F(ApplicationTest, MainStoryboardGivesTheWindowItsRootOnceLaunchingIsDone) {
    auto& app = Application::sharedApplication();
    struct Seen {
        bool windowDuringLaunch = false;
        bool rootDuringLaunch = false;
        bool rootLoadedBeforeActive = false;
    } seen;
    class StoryboardDelegate : public Delegate {
      public:
        // A class local to a function cannot use that function's local variables, so the results
        // are reached through a pointer, which must be set before launching.
        Seen* seen = nullptr;
        bool applicationDidFinishLaunchingWithOptions(Application& a, const Json& o) override {
            // Recorded before the base class logs the call: at this point the window already
            // exists but has no root controller yet.
            seen->windowDuringLaunch = window() != nullptr;
            seen->rootDuringLaunch = window() && window()->rootViewController();
            return Delegate::applicationDidFinishLaunchingWithOptions(a, o);
        }
        void applicationDidBecomeActive(Application& a) override {
            // By the time the application becomes active the root must be in place with its view
            // loaded, otherwise this line would have nothing to ask.
            seen->rootLoadedBeforeActive = window()->rootViewController()->isViewLoaded();
            Delegate::applicationDidBecomeActive(a);
        }
    };
    // The scene and its role as the initial one are registered before launch, which looks them up
    // by the storyboard name set below.
    Storyboard::registerScene("Main", "First", [] { return std::make_shared<ViewController>(); });
    Storyboard::registerInitialScene("Main", "First");
    auto delegate = std::make_shared<StoryboardDelegate>();
    delegate->seen = &seen;
    app.setDelegate(delegate);
    app.setMainStoryboardName(std::string("Main"));
    EXPECT_TRUE(app.launch());
    EXPECT_TRUE(seen.windowDuringLaunch);
    EXPECT_FALSE(seen.rootDuringLaunch);
    EXPECT_TRUE(seen.rootLoadedBeforeActive);
    auto window = delegate->window();
    ASSERT_TRUE(window);
    EXPECT_FALSE(window->isHidden());
    EXPECT_EQ(window->rootViewController()->storyboardIdentifier(), "First");
    EXPECT_EQ(window->frame(), Screen::mainScreen().bounds());
    // Both settings live on the shared application. Clearing them keeps a later launch from using
    // this storyboard, or from calling a delegate that points at a local of this test.
    app.setMainStoryboardName(std::nullopt);
    app.setDelegate(nullptr);
}

TEST_F(ApplicationTest, StatesAndDelegateCallbacksInOrder) {
    auto& app = Application::sharedApplication();
    auto delegate = std::make_shared<Delegate>();
    app.setDelegate(delegate);
    int resignNotes = 0;
    // The observer is keyed by the fixture and its lambda refers to a local counter, so it has to
    // be removed before the test returns.
    foundation::NotificationCenter::defaultCenter().addObserver(
        this, UIApplicationWillResignActiveNotification, nullptr,
        [&](const foundation::Notification&) { ++resignNotes; });
    Json options = {{UIApplicationLaunchOptionsRemoteNotificationKey, {{"aps", {{"badge", 1}}}}}};
    EXPECT_TRUE(app.launch(options));
    EXPECT_EQ(app.applicationState(), ApplicationState::Active);
    EXPECT_EQ(delegate->options, options);
    app.enterBackground();
    EXPECT_EQ(app.applicationState(), ApplicationState::Background);
    app.becomeActive();
    app.terminate();
    // Launching yields launch and active, going to the background yields resign and then
    // background, coming back yields foreground and then active. Terminating from the active state
    // adds only terminate, which is why the resign notification is counted once.
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"launch", "active", "resign", "background",
                                                         "foreground", "active", "terminate"}));
    EXPECT_EQ(resignNotes, 1);
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
    // The return value is the delegate's own answer, so the scheme decides it: the first URL is
    // accepted and the second refused, though both reach the delegate.
    EXPECT_TRUE(app.openURLFromOutside("lirvane://post/1", std::string("com.example")));
    EXPECT_FALSE(app.openURLFromOutside("other://x", std::nullopt));
    EXPECT_EQ(delegate->calls.back(), "open other://x from ?");
}

TEST_F(ApplicationTest, OpeningURLsGoesThroughTheHook) {
    auto& app = Application::sharedApplication();
    // Nothing to hand a URL to: nothing is opened, and nobody is told otherwise.
    EXPECT_FALSE(app.canOpenURL("https://example.com"));
    EXPECT_FALSE(app.openURL("mailto:a@example.com"));
    EXPECT_TRUE(app.openedURLs().empty());

    std::vector<std::string> handed;
    app.setOpenURLHandler([&](const std::string& url) {
        handed.push_back(url);
        // The handler's result becomes the result of openURL, so a URL containing this word stands
        // for one that could not be opened.
        return url.find("fails") == std::string::npos;
    });
    // With an opening handler but no separate handler for the question, the application answers
    // that it can open the URL, without passing it to the handler.
    EXPECT_TRUE(app.canOpenURL("https://example.com"));
    EXPECT_TRUE(app.openURL("mailto:a@example.com"));
    EXPECT_FALSE(app.openURL("https://example.com/fails"));
    EXPECT_EQ(handed,
              (std::vector<std::string>{"mailto:a@example.com", "https://example.com/fails"}));
    // Only URLs the handler accepted are remembered; the failed one was handed over but is not
    // listed.
    EXPECT_EQ(app.openedURLs(), std::vector<std::string>{"mailto:a@example.com"});

    // Once set, this handler alone answers canOpenURL. The mail address is refused now, although
    // the opening handler that took it earlier is still in place.
    app.setCanOpenURLHandler([](const std::string& url) { return url.rfind("line:", 0) == 0; });
    EXPECT_TRUE(app.canOpenURL("line://app"));
    EXPECT_FALSE(app.canOpenURL("mailto:a@example.com"));
}

TEST_F(ApplicationTest, TheProgramsLinksReachTheDesktopForWebAndMailOnly) {
    auto& app = Application::sharedApplication();
    std::vector<std::pair<std::string, bool>> desktop;
    // The flag tells the two requests apart: false for asking whether a URL can be opened, true
    // for opening it.
    kits::DesktopHandoff::shared().setHook([&](const std::string& url, bool open) {
        desktop.emplace_back(url, open);
        return true;
    });
    // A desktop with no application installed.
    kits::DesktopHandoff::shared().setApplicationsFolders(std::vector<std::filesystem::path>{});
    app.connectToDesktop();
    EXPECT_TRUE(app.canOpenURL("https://example.com/help"));
    EXPECT_TRUE(app.openURL("https://example.com/help"));
    EXPECT_TRUE(app.openURL("HTTP://example.com/x"));
    EXPECT_TRUE(app.openURL("mailto:a@example.com"));
    // None of these may reach the hook. It would answer true to anything, so a refusal here shows
    // that the scheme was checked before the desktop was asked.
    for (const char* other : {"line://msg/text/hi", "itms-apps://itunes.example/app", "tel:0312",
                              "file:///etc/passwd", "javascript:alert(1)", "otherapp://x"}) {
        EXPECT_FALSE(app.canOpenURL(other)) << other;
        EXPECT_FALSE(app.openURL(other)) << other;
    }
    // One question and three openings arrive, so openURL does not ask first. The upper-case scheme
    // is accepted and the URL is passed on with its spelling unchanged.
    EXPECT_EQ(desktop,
              (std::vector<std::pair<std::string, bool>>{{"https://example.com/help", false},
                                                         {"https://example.com/help", true},
                                                         {"HTTP://example.com/x", true},
                                                         {"mailto:a@example.com", true}}));
    EXPECT_EQ(app.openedURLs().size(), 3u);
}

TEST_F(ApplicationTest, DeviceValuesAndStatusBar) {
    auto& app = Application::sharedApplication();
    EXPECT_EQ(Screen::mainScreen().bounds(), Rect(0, 0, 320, 568));
    EXPECT_EQ(Screen::mainScreen().scale(), 2.0);
    EXPECT_EQ(app.statusBarFrame(), Rect(0, 0, 320, 20));
    app.setStatusBarHidden(true, StatusBarAnimation::Fade);
    EXPECT_TRUE(app.isStatusBarHidden());
    // A hidden status bar takes up no space, so its frame is the empty rectangle and not the
    // 20-point strip seen above.
    EXPECT_EQ(app.statusBarFrame(), Rect());
    app.setApplicationIconBadgeNumber(3);
    EXPECT_EQ(app.applicationIconBadgeNumber(), 3);
    app.setNetworkActivityIndicatorVisible(true);
    EXPECT_TRUE(app.isNetworkActivityIndicatorVisible());
    // Controller-based status bar: the top controller decides.
    struct Hidden : ViewController {
        bool prefersStatusBarHidden() const override { return true; }
        StatusBarStyle preferredStatusBarStyle() const override {
            return StatusBarStyle::LightContent;
        }
    };
    // The application's own flag is put back to visible first, so that a hidden bar later on can
    // only come from the controller.
    app.setStatusBarHidden(false);
    app.setViewControllerBasedStatusBarAppearance(true);
    auto root = std::make_shared<ViewController>();
    auto window = showInWindow(root);
    EXPECT_FALSE(app.isStatusBarHidden());
    // Presented without animation, so the new top controller is asked at once. Dismissing it hands
    // the decision back to the root, which does not hide the bar.
    root->presentViewController(std::make_shared<Hidden>(), false);
    EXPECT_TRUE(app.isStatusBarHidden());
    EXPECT_EQ(app.statusBarStyle(), StatusBarStyle::LightContent);
    root->dismissViewControllerAnimated(false);
    EXPECT_FALSE(app.isStatusBarHidden());
}

TEST_F(ApplicationTest, MemoryWarningsReachEveryController) {
    struct Counting : ViewController {
        int warnings = 0;
        void didReceiveMemoryWarning() override { ++warnings; }
    };
    auto root = std::make_shared<Counting>();
    auto child = std::make_shared<Counting>();
    auto modal = std::make_shared<Counting>();
    // The three controllers hang together in different ways: one is the window's root, one its
    // child, one presented over it. Each must be warned exactly once, so a walk that visits a
    // controller twice fails too.
    root->addChildViewController(child);
    auto window = showInWindow(root);
    root->presentViewController(modal, false);
    Application::sharedApplication().receiveMemoryWarning();
    EXPECT_EQ(root->warnings, 1);
    EXPECT_EQ(child->warnings, 1);
    EXPECT_EQ(modal->warnings, 1);
}

TEST_F(ApplicationTest, TouchesAreDroppedWhileIgnoringInteraction) {
    auto window = std::make_shared<Window>();
    auto button = std::make_shared<Button>(Rect(0, 0, 50, 50));
    window->addSubview(button);
    int taps = 0;
    button->addEventHandler([&](Control&) { ++taps; }, ControlEventTouchUpInside);
    auto& app = Application::sharedApplication();
    // The first tap is lost, not queued: if it were delivered when ignoring ends, the count would
    // be 2.
    app.beginIgnoringInteractionEvents();
    window->tap({10, 10});
    app.endIgnoringInteractionEvents();
    window->tap({10, 10});
    EXPECT_EQ(taps, 1);
}

class SheetScreen : public ViewController, public ActionSheetDelegate {
  public:
    std::vector<long> clicked;
    std::vector<long> dismissed;
    void actionSheet(ActionSheet& sheet, long clickedButtonAtIndex) override {
        // Packs the sheet's tag and the button index into one number, so that a single comparison
        // checks both: tag 3 and button 2 give 302.
        clicked.push_back(sheet.tag() * 100 + clickedButtonAtIndex);
    }
    void actionSheetDidDismissWithButtonIndex(ActionSheet&, long buttonIndex) override {
        dismissed.push_back(buttonIndex);
    }
};

TEST_F(ApplicationTest, ActionSheetAnswersByButtonIndex) {
    auto screen = std::make_shared<SheetScreen>();
    auto tabs = std::make_shared<TabBarController>();
    tabs->setViewControllers({screen});
    auto window = showInWindow(tabs);
    std::weak_ptr<ActionSheet> weakSheet;
    {
        // The inner block owns the only strong reference the test holds. After it ends, the weak
        // pointer can be locked only if something else keeps the sheet alive.
        auto sheet = std::make_shared<ActionSheet>(
            std::nullopt, screen->self<ActionSheetDelegate>(), std::string("Cancel"),
            std::string("Delete"), std::vector<std::string>{"Twitter", "Facebook"});
        sheet->setTag(3);
        // Indexes follow the order destructive, others, cancel: Delete is 0, Twitter 1, Facebook 2
        // and Cancel 3.
        EXPECT_EQ(sheet->destructiveButtonIndex(), 0);
        EXPECT_EQ(sheet->firstOtherButtonIndex(), 1);
        EXPECT_EQ(sheet->cancelButtonIndex(), 3);
        EXPECT_EQ(sheet->buttonTitleAtIndex(2), "Facebook");
        sheet->showFromTabBar(tabs->tabBar());
        weakSheet = sheet;
    }
    // The window keeps the sheet while it shows.
    auto sheet = weakSheet.lock();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->window(), window);
    // A real tap on the second other button.
    window->layoutIfNeeded();
    auto facebook = sheet->buttons()[2];
    // Turns a point just inside the button into window coordinates, which is what tap expects; the
    // null target view stands for the window.
    window->tap(facebook->convertPointToView(Point{5, 5}, nullptr));
    EXPECT_EQ(screen->clicked, std::vector<long>{302});
    EXPECT_EQ(screen->dismissed, std::vector<long>{2});
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(sheet->superview(), nullptr);

    // A sheet with a handler per button.
    auto withHandlers = std::make_shared<ActionSheet>();
    int shared = 0;
    withHandlers->addButtonWithTitle("Share", [&] { ++shared; });
    // Adding a button returns its index, here 1 after Share at 0, and that index is what marks it
    // as the cancel button.
    withHandlers->setCancelButtonIndex(withHandlers->addButtonWithTitle("Cancel"));
    withHandlers->showInView(screen->view());
    // Pressing by index needs no touch: it runs the button's handler and also takes the sheet
    // down, with no delegate involved.
    withHandlers->pressButtonAtIndex(0);
    EXPECT_EQ(shared, 1);
    EXPECT_FALSE(withHandlers->isVisible());
}

}  // namespace
