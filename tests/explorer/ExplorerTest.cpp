// The explorer: the application launched as the program launches it, against a local service
// in a fresh data folder, a new member signed up through the screens; then every screen
// reachable from the tabs is walked breadth first, tapping each visible control that shows a
// label or a title, and after each tap it checks that nothing crashed, that the registry found
// every scene asked for, that a screen opened by the tap can be left by its own back or close
// control (or the edge drag) back to where it came from, and that once everything is quiet no
// spinner turns and no screen is blank. A fault names the taps that led to it.

#include <fcntl.h>
#include <unistd.h>

#include <cxxabi.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ExplorerLog.h"
#include "app/account/LRVRegistrationNavigationController.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVUserAccount.h"
#include "app/shell/LRVMainTabView.h"
#include "app/uikit/KVTAlertButton.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "app/uikit/UserDefaultManager.h"
#include "localservice/JourneyFixture.h"
#include "platform/display/Screenshot.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Localization.h"
#include "platform/gpu/GPUImageContext.h"
#include "platform/media/CaptureDevice.h"
#include "platform/media/PatternCameraSource.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/Control.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableViewCell.h"

namespace {

using foundation::localizedString;
using Path = std::vector<std::string>;

// How far the walk goes.
constexpr int kMaxDepth = 3;
constexpr std::size_t kMaxScreens = 45;
constexpr int kMaxTaps = 260;
constexpr double kMaxClockSeconds = 3600;

// Controls not tapped: they end the member's session or the program, which the walk of
// the screens that need a member cannot come back from.
const std::set<std::string>& controlsThatEndTheWalk() {
    static const std::set<std::string> labels = {
        localizedString("LOGOUT_CHANGE_USER"),
        localizedString("SNS_PROFILE_SETTING_DELETE_ACCOUNT"),
    };
    return labels;
}

// Screens that show nothing on a device with an empty photo library.
const std::set<std::string>& screensEmptyOnAFreshDevice() {
    static const std::set<std::string> names = {"ui::ImagePickerController"};
    return names;
}

std::string join(const Path& path) {
    std::string text;
    for (const auto& step : path)
        text += (text.empty() ? "" : " › ") + ("\"" + step + "\"");
    return text.empty() ? "(the first screen)" : text;
}

std::string typeName(const ui::ViewController& controller) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(typeid(controller).name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : typeid(controller).name();
    std::free(demangled);
    return name;
}

// Whether `view` shows on screen: it and its superviews are shown and opaque enough, and it
// lies in the window.
bool showing(const ui::View& view) {
    const ui::View* at = &view;
    for (; at; at = at->superview().get()) {
        if (at->isHidden() || at->alpha() < 0.02)
            return false;
        if (dynamic_cast<const ui::Window*>(at))
            break;
    }
    return at != nullptr;
}

bool within(const ui::Rect& rect, ui::Point point) {
    return point.x >= rect.x() && point.y >= rect.y() && point.x < rect.x() + rect.width() &&
           point.y < rect.y() + rect.height();
}

bool inside(const ui::View& view, const ui::View& ancestor) {
    for (auto at = view.superview(); at; at = at->superview())
        if (at.get() == &ancestor)
            return true;
    return false;
}

class ExplorerTest : public localservicetest::JourneyFixture {
  protected:
    ExplorerTest() { seeded_ = true; }
    void SetUp() override {
        JourneyFixture::SetUp();
        log_.start();
        auto& config = foundation::Config::shared();
        config.set("device.systemVersion", "8.1");
        config.set("photos.authorization", "authorized");
        media::CaptureDevice::setDevices({std::make_shared<media::CaptureDevice>(
            "pattern:back", "Back Camera", media::CaptureDevicePosition::Back,
            std::make_shared<media::PatternCameraSource>(640, 480, 0))});
        UserDefaultManager::sharedManager().setBoolValue(true, "KEY_SHOW_GUIDANCE_FILTER");
    }
    void TearDown() override {
        GPUImageContext::waitForProcessingQueue();
        advance(5);
        GPUImageContext::waitForProcessingQueue();
        JourneyFixture::TearDown();
        log_.stop();
    }

    // ---- what is on screen

    // The screen in front: down the presentations, tabs and navigation stacks.
    std::shared_ptr<ui::ViewController> frontScreen() const {
        auto at = window->rootViewController();
        for (int guard = 0; at && guard < 32; ++guard) {
            if (auto presented = at->presentedViewController();
                presented && !presented->isBeingDismissed()) {
                at = presented;
            } else if (auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(at);
                       navigation && navigation->topViewController()) {
                at = navigation->topViewController();
            } else if (auto tabs = std::dynamic_pointer_cast<ui::TabBarController>(at);
                       tabs && tabs->selectedViewController()) {
                at = tabs->selectedViewController();
            } else {
                return at;
            }
        }
        return at;
    }
    // Whether `screen` is still among the window's controllers (stacks, tabs, presented).
    static bool inTree(const std::shared_ptr<ui::ViewController>& at,
                       const std::shared_ptr<ui::ViewController>& screen) {
        if (!at)
            return false;
        if (at == screen)
            return true;
        if (inTree(at->presentedViewController(), screen))
            return true;
        for (const auto& child : at->childViewControllers())
            if (inTree(child, screen))
                return true;
        return false;
    }
    std::string screenName() const {
        auto screen = frontScreen();
        return screen ? typeName(*screen) : "(none)";
    }
    // Something over the screens: an alert, a sheet or the progress overlay.
    bool overlayShown() const {
        return KVTCustomAlertView::currentAlertView() != nullptr ||
               ui::ProgressOverlay::isVisible() || sheetShown();
    }
    bool sheetShown() const {
        bool shown = false;
        visit(*window, [&](ui::View& view) {
            if (auto* sheet = dynamic_cast<ui::ActionSheet*>(&view); sheet && sheet->isVisible())
                shown = true;
        });
        return shown;
    }
    template <class Visit>
    static void visit(ui::View& view, const Visit& each) {
        each(view);
        auto children = view.subviews();
        for (auto& child : children)
            visit(*child, each);
    }

    struct Control {
        std::string label;
        std::weak_ptr<ui::View> view;
    };
    // The controls a person can tap now, each once by its label, back to front.
    std::vector<Control> tappableControls() const {
        ui::View::layoutPendingViews();
        std::vector<Control> found;
        std::set<std::string> seen;
        const ui::Rect screen = window->bounds();
        visit(*window, [&](ui::View& view) {
            auto label = view.accessibilityLabel();
            if (!label || label->empty() || seen.count(*label))
                return;
            auto* control = dynamic_cast<ui::Control*>(&view);
            const bool touchable = control || !view.gestureRecognizers().empty() ||
                                   dynamic_cast<ui::TableViewCell*>(&view) ||
                                   dynamic_cast<ui::CollectionViewCell*>(&view);
            if (!touchable || (control && !control->isEnabled()) ||
                !view.isUserInteractionEnabled() || !showing(view))
                return;
            const ui::Point centre = centreOf(view);
            if (!within(screen, centre))
                return;
            auto hit = window->hitTest(centre);
            if (!hit || (hit.get() != &view && !inside(*hit, view)))
                return;
            seen.insert(*label);
            found.push_back({*label, view.self<ui::View>()});
        });
        return found;
    }
    std::shared_ptr<ui::View> control(const std::string& label) const {
        for (const auto& each : tappableControls())
            if (each.label == label)
                return each.view.lock();
        return nullptr;
    }

    // ---- moving on the manual clock

    // Lets what the last touch set going finish: the answers of the service, the animations,
    // and the timers of the next seconds.
    void settle(double seconds = 1.0) {
        ASSERT_TRUE(runUntilQuiet()) << "the program does not come to rest after " << join(path_);
        for (double moved = 0; moved < seconds; moved += 0.5) {
            advance(0.5);
            ASSERT_TRUE(runUntilQuiet());
        }
        GPUImageContext::waitForProcessingQueue();
        clockUsed_ += seconds;
    }
    bool tapControl(const std::string& label) {
        auto view = control(label);
        if (!view)
            return false;
        window->endEditing(true);
        window->tap(centreOf(*view));
        settle();
        return true;
    }

    // ---- the checks

    void fault(const std::string& what) {
        faults_.push_back("after " + join(path_) + ": " + what);
        std::printf("explorer: FAULT after %s: %s\n", join(path_).c_str(), what.c_str());
    }
    // The registry messages the last steps printed.
    void checkLog() {
        for (const auto& line : log_.newLines()) {
            for (const char* sign : {"has no scene", "no storyboard named", "has no segue",
                                     "not made from a storyboard", "runtime error"})
                if (line.find(sign) != std::string::npos)
                    fault("the program said: " + line);
        }
    }
    // Once quiet, no spinner turns and something shows.
    void checkAtRest(const std::string& screen) {
        visit(*window, [&](ui::View& view) {
            auto* spinner = dynamic_cast<ui::ActivityIndicatorView*>(&view);
            if (spinner && spinner->isAnimating() && showing(view) &&
                within(window->bounds(), centreOf(view)))
                fault(screen + " keeps a spinner turning once everything has answered");
        });
        // A success or error message goes by itself within five seconds; a busy overlay stays.
        if (ui::ProgressOverlay::isVisible())
            settle(5.0);
        if (ui::ProgressOverlay::isVisible())
            fault(screen + " keeps the progress overlay up once everything has answered");
        const graphics::Image image = display::Screenshot::capture(*window, 1);
        std::set<std::uint32_t> colours;
        // The screen between the status and navigation bars and the tab bar.
        for (int y = 70; y < image.height() - 60; y += 7)
            for (int x = 3; x < image.width(); x += 7) {
                const std::uint8_t* p = image.pixel(x, y);
                colours.insert(std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2]);
            }
        if (colours.size() < 2 && !screensEmptyOnAFreshDevice().count(screen))
            fault(screen + " is blank");
    }

    // ---- going places

    std::shared_ptr<ui::TabBarController> tabs() const {
        return std::dynamic_pointer_cast<ui::TabBarController>(window->rootViewController());
    }
    // Back to the first screen of the home tab, by the program's own calls.
    bool reset() {
        window->endEditing(true);
        closeOverlays(false);
        for (int guard = 0; KVTCustomAlertView::currentAlertView() && guard < 8; ++guard)
            KVTCustomAlertView::currentAlertView()->dismiss();
        ui::ProgressOverlay::dismiss();
        if (window->rootViewController() != home_)
            window->setRootViewController(home_);
        if (home_->presentedViewController())
            home_->dismissViewControllerAnimated(false);
        // Whatever a screen put over the window itself (a picture shown large) goes too.
        const auto subviews = window->subviews();
        for (const auto& view : subviews)
            if (view != home_->view())
                view->removeFromSuperview();
        for (const auto& tab : home_->viewControllers())
            if (auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(tab))
                navigation->popToRootViewControllerAnimated(false);
        home_->setSelectedIndex(0);
        settle(0.5);
        return frontScreen() != nullptr;
    }
    // Replays the taps of `path` from the first screen.
    bool replay(const Path& path) {
        if (!reset())
            return false;
        for (const auto& label : path) {
            if (!tapControl(label))
                return false;
            closeOverlays(false);
        }
        return true;
    }
    // Closes alerts and sheets by the button that gives up, else the last one.
    bool closeOverlays(bool report) {
        for (int guard = 0; guard < 6; ++guard) {
            if (auto alert = KVTCustomAlertView::currentAlertView()) {
                std::shared_ptr<KVTAlertButton> chosen;
                for (const auto& button : alert->buttons()) {
                    const auto title = button->titleForState(ui::ControlStateNormal).value_or("");
                    if (title == localizedString("ALERT_BUTTON_CANCEL") ||
                        title == localizedString("ALERT_BUTTON_CLOSE") || title == "Cancel" ||
                        title == "Close")
                        chosen = button;
                }
                if (!chosen && !alert->buttons().empty())
                    chosen = alert->buttons().back();
                if (!chosen) {
                    if (report)
                        fault("an alert without a button stays up");
                    alert->dismiss();
                } else {
                    window->tap(centreOf(*chosen));
                }
                settle(1);
                continue;
            }
            if (sheetShown()) {
                auto cancel = control(localizedString("ALERT_BUTTON_CANCEL"));
                if (!cancel)
                    cancel = control("Cancel");
                if (!cancel) {
                    if (report)
                        fault("a sheet without a cancel button stays up");
                    return false;
                }
                window->tap(centreOf(*cancel));
                settle(1);
                continue;
            }
            return true;
        }
        if (report)
            fault("an alert or sheet comes back each time it is closed");
        return false;
    }
    // Leaves the screen in front by its own back or close control, else the edge drag;
    // true when `origin` is in front again.
    // Whether `origin` is in front again (or, when the screen went back by making the tabs
    // anew, a screen of its kind).
    bool backAt(const std::shared_ptr<ui::ViewController>& origin, const std::string& originName) {
        if (frontScreen() == origin)
            return true;
        if (tabs() && tabs() != home_ && screenName() == originName) {
            home_ = tabs();
            return true;
        }
        return false;
    }
    bool leave(const std::shared_ptr<ui::ViewController>& origin, const std::string& originName,
               const std::string& screen) {
        // The bar's left item is the screen's way back, whatever it reads.
        std::string barItem;
        if (auto screen = frontScreen())
            if (auto item = screen->navigationItem()->leftBarButtonItem())
                if (auto view = item->customView())
                    barItem = view->accessibilityLabel().value_or("");
        // So is a screen's own header button in the bar's place, top left.
        std::string corner;
        for (const auto& each : tappableControls())
            if (auto view = each.view.lock()) {
                const ui::Point centre = centreOf(*view);
                if (corner.empty() && centre.x < 80 && centre.y > 20 && centre.y < 64)
                    corner = each.label;
            }
        for (const std::string& label :
             {std::string("Back"), std::string("Close"), localizedString("ALERT_BUTTON_CANCEL"),
              std::string("Cancel"), barItem, corner}) {
            if (label.empty())
                continue;
            if (!control(label))
                continue;
            tapControl(label);
            closeOverlays(true);
            if (backAt(origin, originName))
                return true;
        }
        window->drag({4, 300}, {260, 300}, 8, 0.02);
        settle();
        closeOverlays(true);
        if (backAt(origin, originName))
            return true;
        std::string shown;
        for (const auto& each : tappableControls())
            shown += " \"" + each.label + "\"";
        fault(screen + " cannot be left by its back or close control nor by the edge drag (" +
              screenName() + " stays in front, showing" + shown + ")");
        return false;
    }

    // ---- signing up, as a new member does on the home tab

    void signUpThroughTheScreens() {
        ASSERT_TRUE(tapOn("Nickname"));
        ASSERT_TRUE(ui::Keyboard::shared().insertText("Explorer"));
        ASSERT_TRUE(tapOn(localizedString("ROM_HOME_BUTTON_TITLE_LIRVANE")));
        auto joined = [] {
            return LRVAccountManager::currentAccount().isSNSUser() &&
                   LRVRegistrationNavigationController::shownNavigationController() == nullptr;
        };
        for (int guard = 0; guard < 20 && !joined(); ++guard) {
            settle(1);
            if (KVTCustomAlertView::currentAlertView()) {
                if (!uikittest::pressAlertButton(
                        localizedString("SNSWELCOME_BULKFOLLOW_CUSTOMALERT_BTN_TEXT")))
                    closeOverlays(false);
            } else {
                tapOn(localizedString("SNSWELCOME_BULKFOLLOW_FINISH_BUTTON"));
            }
        }
        settle(2);
        ASSERT_TRUE(LRVAccountManager::currentAccount().isSNSUser());
    }

    ExplorerLog log_;
    std::shared_ptr<ui::TabBarController> home_;
    Path path_;
    std::vector<std::string> faults_;
    double clockUsed_ = 0;
};

TEST_F(ExplorerTest, EveryScreenReachableFromTheTabsCanBeLeftAndComesToRest) {
    ASSERT_NO_FATAL_FAILURE(launch());
    home_ = tabs();
    ASSERT_TRUE(home_);
    settle(2);
    ASSERT_NO_FATAL_FAILURE(signUpThroughTheScreens());
    closeOverlays(false);
    ASSERT_TRUE(reset());
    checkLog();

    struct Entry {
        Path path;
        int depth;
    };
    std::deque<Entry> queue{{{}, 0}};
    std::set<std::string> visited{screenName()};
    std::set<std::string> tabLabels;
    std::vector<std::string> visits;
    int taps = 0;
    while (!queue.empty() && taps < kMaxTaps && clockUsed_ < kMaxClockSeconds) {
        const Entry entry = queue.front();
        queue.pop_front();
        path_ = entry.path;
        explorerCurrentPath(join(path_));
        if (!replay(entry.path)) {
            std::printf("explorer: cannot come back to %s; skipped\n", join(entry.path).c_str());
            continue;
        }
        const auto origin = frontScreen();
        const std::string originName = screenName();
        const long originTab = home_->selectedIndex();
        visits.push_back(originName + " by " + join(entry.path));
        std::printf("explorer: at %s, by %s\n", originName.c_str(), join(entry.path).c_str());
        if (entry.path.empty()) {
            checkAtRest(originName);
            // The tab bar's buttons are walked from the first screen only.
            for (const auto& each : tappableControls()) {
                for (auto at = each.view.lock(); at; at = at->superview())
                    if (dynamic_cast<LRVMainTabView*>(at.get()))
                        tabLabels.insert(each.label);
            }
        }

        std::vector<std::string> labels;
        for (const auto& each : tappableControls())
            labels.push_back(each.label);
        std::string listed;
        for (const auto& label : labels)
            listed += " \"" + label + "\"";
        std::printf("explorer:   controls:%s\n", listed.c_str());
        for (const auto& label : labels) {
            if (taps >= kMaxTaps || controlsThatEndTheWalk().count(label) ||
                (entry.depth > 0 && tabLabels.count(label)))
                continue;
            if (frontScreen() != origin || overlayShown() || home_->selectedIndex() != originTab) {
                path_ = entry.path;
                if (!replay(entry.path) || screenName() != originName) {
                    std::printf("explorer: cannot come back to %s by %s (%s in front)\n",
                                originName.c_str(), join(entry.path).c_str(), screenName().c_str());
                    break;
                }
            }
            if (!control(label))
                continue;
            path_ = entry.path;
            path_.push_back(label);
            explorerCurrentPath(join(path_));
            ++taps;
            const auto beforeOrigin = frontScreen();
            tapControl(label);
            std::printf("explorer:   tap \"%s\" -> %s%s\n", label.c_str(), screenName().c_str(),
                        overlayShown() ? " (an alert or sheet over it)" : "");
            checkLog();
            closeOverlays(true);
            checkLog();
            if (tabs() && tabs() != home_)
                home_ = tabs();
            const auto now = frontScreen();
            if (!now || now == beforeOrigin)
                continue;
            // A control that took the member back (a back or close of its own) opened
            // nothing: the screen it came from is in front.
            const bool left = !inTree(window->rootViewController(), beforeOrigin);
            if (left && entry.depth > 0)
                continue;
            const std::string name = screenName();
            const bool firstTime = visited.insert(name).second;
            if (firstTime)
                checkAtRest(name);
            const bool tabChanged = window->rootViewController() == home_ &&
                                    home_->selectedIndex() != originTab &&
                                    !home_->presentedViewController();
            if (!tabChanged) {
                // Opened over the screen: its own control takes the member back.
                leave(beforeOrigin, originName, name);
                checkLog();
            }
            if (firstTime && entry.depth + 1 < kMaxDepth && visited.size() <= kMaxScreens)
                queue.push_back({path_, entry.depth + 1});
        }
    }
    std::printf("explorer: %zu screens, %d taps, %.0f s on the clock\n", visited.size(), taps,
                clockUsed_);
    for (const auto& visit : visits)
        std::printf("explorer: visited %s\n", visit.c_str());
    std::string all;
    for (const auto& each : faults_)
        all += "\n  " + each;
    EXPECT_TRUE(faults_.empty()) << faults_.size() << " faults:" << all;
    // The tabs and the screens they open were all reached.
    EXPECT_GE(visited.size(), 10u);
}

}  // namespace
