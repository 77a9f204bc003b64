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

#include <algorithm>
#include <chrono>
#include <stdexcept>

#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ExplorerLog.h"
#include "ScreenInspector.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVUserAccount.h"
#include "app/shell/LRVMainTabView.h"
#include "app/social/LRVRegistrationNavigationController.h"
#include "app/support/UserDefaultManager.h"
#include "app/uikit/KVTAlertButton.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "localservice/JourneyFixture.h"
#include "platform/display/Screenshot.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Localization.h"
#include "platform/gpu/GPUImageContext.h"
#include "platform/graphics/ImageIO.h"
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
#include "platform/ui/TextView.h"

namespace {

using foundation::localizedString;
using Path = std::vector<std::string>;

// How far a walk goes.
constexpr std::size_t kMaxScreens = 45;
constexpr int kMaxTaps = 260;
constexpr double kMaxClockSeconds = 3600;

// Alert and sheet buttons are walked as steps of their own, marked so.
const std::string kAlertButton = "alert button ";
bool isAlertButton(const std::string& step) {
    return step.rfind(kAlertButton, 0) == 0;
}
// The editor's first-use hint, closed by its only button.
const std::string kAlertButtonOK = kAlertButton + "OK";

// The walk is shared out among several programs' runs, each from its own fresh start: a
// part walks the taps below the prefixes it owns (a tap belongs to the part owning its
// longest prefix), and the taps that lead there. The part owning the empty prefix walks
// the rest.
struct Part {
    const char* name;
    std::vector<Path> owns;
    int maxDepth;
    // Screens the part must reach: what the walk is there for.
    std::vector<std::string> reaches;
};

const std::vector<Part>& parts() {
    static const std::vector<Part> all = {
        {"Home", {{}}, 4, {"TimelineViewController"}},
        {"Profile", {{"Author icon"}}, 3, {"LRVProfileViewController", "UsersViewController"}},
        {"Post", {{"Photo"}}, 3, {"PostViewController"}},
        {"Popular", {{"Popular"}}, 3, {"PublicViewController"}},
        {"Latest", {{"Popular", "Latest"}}, 4, {}},
        {"News", {{"News"}}, 3, {"NotificationViewController"}},
        {"FollowingNews", {{"News", "Following"}}, 4, {}},
        {"More", {{"More"}}, 3, {"SettingTileViewController", "SettingModelChangeViewController"}},
        {"Points",
         {{"More", "Get points"}, {"More", "Wallpapers"}},
         4,
         {"LRVRewardItemsViewController", "GalleryListViewController"}},
        {"Friends",
         {{"More", "Find friends"}},
         4,
         {"SettingFriendViewController", "SettingFriendSearchIDViewController"}},
        {"Settings",
         {{"More", "Settings"}},
         3,
         {"SettingSNSViewController", "SettingSNSNotificationViewController",
          "SupportViewController"}},
        {"Account", {{"More", "Settings", "Account"}}, 5, {"SettingSNSAccountViewController"}},
        {"Camera", {{"Camera"}}, 3, {"NewCameraViewController", "ui::ImagePickerController"}},
        {"Editor", {{"Camera", "Shutter"}}, 4, {"NewMainViewController"}},
        {"Share", {{"Camera", "Shutter", kAlertButtonOK, "Finish"}}, 5, {"LRVShareViewController"}},
    };
    return all;
}

bool startsWith(const Path& path, const Path& prefix) {
    return prefix.size() <= path.size() && std::equal(prefix.begin(), prefix.end(), path.begin());
}

// The part a tap belongs to.
const Part& ownerOf(const Path& path) {
    const Part* owner = &parts().front();
    std::size_t longest = 0;
    for (const auto& part : parts())
        for (const auto& prefix : part.owns)
            if (startsWith(path, prefix) && prefix.size() >= longest) {
                owner = &part;
                longest = prefix.size();
            }
    return *owner;
}

// Whether `part` walks the tap at the end of `path`.
bool walks(const Part& part, const Path& path) {
    if (&ownerOf(path) == &part)
        return true;
    for (const auto& prefix : part.owns)
        if (path.size() < prefix.size() && startsWith(prefix, path))
            return true;
    return false;
}

const Part& part(const std::string& name) {
    for (const auto& each : parts())
        if (name == each.name)
            return each;
    throw std::logic_error("no part " + name);
}

// A kind of screen another part is there to reach is checked where this part reaches it
// (at rest, and left), and walked by that part.
bool reachedBy(const Part& part, const std::string& screen) {
    return std::find(part.reaches.begin(), part.reaches.end(), screen) != part.reaches.end();
}

// Controls and alert buttons not tapped: they end the member's session or the program,
// which the walk of the screens that need a member cannot come back from. (Addresses
// opened outside reach nothing here: the test's application has no desktop to hand them
// to, and the program's answer to that is walked like any other.)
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

// Findings on screens whose mending is under way elsewhere: each is reported as expected, not
// as a fault, until its fix lands; then its line goes. (Screen, kind of finding.)
const std::set<std::pair<std::string, std::string>>& findingsBeingMended() {
    static const std::set<std::pair<std::string, std::string>> known = {};
    return known;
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

namespace fs = std::filesystem;

// The start the parts share: a new member signed up through the screens, with the service's
// data and the device's folders as they stood then. It is kept beside the program and used
// only when newer than the program; without it, a part makes its own.
fs::path program() {
    return fs::read_symlink("/proc/self/exe");
}
fs::path sharedStart() {
    return program().parent_path() / "explorer-start";
}
bool sharedStartUsable() {
    std::error_code ec;
    const auto made = fs::last_write_time(sharedStart() / "complete", ec);
    return !ec && made >= fs::last_write_time(program(), ec) && !ec;
}
void copyFolder(const fs::path& from, const fs::path& to) {
    fs::remove_all(to);
    fs::create_directories(to);
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
}

class ExplorerTest : public localservicetest::JourneyFixture {
  protected:
    explicit ExplorerTest(const Part& part, bool makesTheSharedStart = false)
        : part_(part), fromSharedStart_(!makesTheSharedStart && sharedStartUsable()) {
        seeded_ = !fromSharedStart_;
    }
    // The service starts on the kept start's data, the phone with its sandbox and keychain.
    void prepareTheWorld() override {
        if (!fromSharedStart_)
            return;
        copyFolder(sharedStart() / "service", directory_);
        copyFolder(sharedStart() / "home", sandbox());
        copyFolder(sharedStart() / "keychain", keychainDir());
        foundation::resetSharedInstances();
        foundation::Config::shared().reload();
    }
    void SetUp() override {
        JourneyFixture::SetUp();
        log_.start();
        auto& config = foundation::Config::shared();
        config.set("device.systemVersion", "8.1");
        config.set("photos.authorization", "authorized");
        // A small picture: the walk is about the screens, and full-sized preview frames, made
        // and shown many times a second, would cost most of its time under the sanitizers.
        media::CaptureDevice::setDevices({std::make_shared<media::CaptureDevice>(
            "pattern:back", "Back Camera", media::CaptureDevicePosition::Back,
            std::make_shared<media::PatternCameraSource>(160, 120, 0))});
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
            ASSERT_TRUE(runUntilQuiet()) << "the program does not come to rest " << moved + 0.5
                                         << " s after " << join(path_);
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
        if (colours.size() < 2 && !screensEmptyOnAFreshDevice().count(screen)) {
            // Named for this run: another run's pictures are its own.
            const auto file = std::filesystem::temp_directory_path() /
                              ("explorer-blank-" + std::to_string(::getpid()) + "-" +
                               std::to_string(faults_.size()) + ".png");
            const auto png = graphics::encodePNG(display::Screenshot::capture(*window, 2));
            std::ofstream(file, std::ios::binary)
                .write(reinterpret_cast<const char*>(png.data()),
                       static_cast<std::streamsize>(png.size()));
            fault(screen + " is blank (the window is in " + file.string() + ")");
        }
        inspect(screen);
    }
    // A text view (a comment, a caption) that a tap began editing is typed into and looked
    // at with its text, as a person writing sees it; the text goes again, so that the walk
    // goes on from the screen as the tap left it.
    void typeIntoTheTextView(const std::string& screen) {
        auto& keys = ui::Keyboard::shared();
        auto input = std::dynamic_pointer_cast<ui::TextView>(keys.textInput());
        if (!input || !input->isEditing() || !input->text().empty())
            return;
        const std::string typed = "Explorer";
        if (!keys.insertText(typed))
            return;
        std::printf("explorer:   typed \"%s\" into %s\n", typed.c_str(), screen.c_str());
        inspect(screen);
        while (!input->text().empty() && keys.deleteBackward()) {
        }
    }

    // What a person sees: each finding once per kind of screen.
    void inspect(const std::string& screen) {
        for (const auto& finding : ScreenInspector(*window).inspect(true)) {
            if (!inspected_.insert(screen + " " + finding).second)
                continue;
            const std::string kind = finding.substr(0, finding.find(':'));
            if (findingsBeingMended().count({screen, kind})) {
                std::printf("explorer: expected until mended: %s %s\n", screen.c_str(),
                            finding.c_str());
                continue;
            }
            fault(screen + " " + finding);
        }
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
    // Replays the taps of `path` from the first screen; an alert or sheet the last one
    // brings up stays when `keepOverlay`.
    bool replay(const Path& path, bool keepOverlay = false) {
        if (!reset())
            return false;
        for (std::size_t i = 0; i < path.size(); ++i) {
            // A message shown once (a first-use hint) is not there the second time, and a
            // segment chosen before stays chosen (its button may no longer be offered).
            if (isAlertButton(path[i]) && !overlayShown())
                continue;
            if (!isAlertButton(path[i]) && !control(path[i]) &&
                changed_.count(screenName() + " by " + path[i]))
                continue;
            if (!(isAlertButton(path[i]) ? tapOverlayButton(path[i].substr(kAlertButton.size()))
                                         : tapControl(path[i])))
                return false;
            if (!(keepOverlay && i + 1 == path.size()) &&
                !(i + 1 < path.size() && isAlertButton(path[i + 1])))
                closeOverlays(false);
        }
        return true;
    }
    // The buttons of the alert or sheet in front, by their titles.
    std::vector<std::string> overlayButtons() const {
        std::vector<std::string> titles;
        if (auto alert = KVTCustomAlertView::currentAlertView()) {
            for (const auto& button : alert->buttons())
                titles.push_back(button->titleForState(ui::ControlStateNormal).value_or(""));
            return titles;
        }
        visit(*window, [&](ui::View& view) {
            if (auto* sheet = dynamic_cast<ui::ActionSheet*>(&view);
                sheet && sheet->isVisible() && titles.empty())
                for (long i = 0; i < sheet->numberOfButtons(); ++i)
                    titles.push_back(sheet->buttonTitleAtIndex(i).value_or(""));
        });
        return titles;
    }
    // Taps the button titled `title` of the alert or sheet in front, as a finger does.
    bool tapOverlayButton(const std::string& title) {
        std::shared_ptr<ui::View> chosen;
        if (auto alert = KVTCustomAlertView::currentAlertView()) {
            for (const auto& button : alert->buttons())
                if (button->titleForState(ui::ControlStateNormal).value_or("") == title)
                    chosen = button;
        } else {
            visit(*window, [&](ui::View& view) {
                auto* sheet = dynamic_cast<ui::ActionSheet*>(&view);
                if (!sheet || !sheet->isVisible() || chosen)
                    return;
                for (std::size_t i = 0; i < sheet->buttons().size(); ++i)
                    if (sheet->buttonTitleAtIndex(static_cast<long>(i)).value_or("") == title)
                        chosen = sheet->buttons()[i];
            });
        }
        if (!chosen)
            return false;
        window->endEditing(true);
        window->tap(centreOf(*chosen));
        settle();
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
        const std::weak_ptr<ui::ViewController> leaving = frontScreen();
        const bool left = leaveBy(origin, originName, screen);
        if (left)
            checkFreed(leaving, screen, originName);
        return left;
    }
    // A screen that was left is gone once what its closing set going has ended: one that
    // something still holds (a cycle of strong references, a registry) keeps its views and
    // pictures for the rest of the run.
    void checkFreed(const std::weak_ptr<ui::ViewController>& left, const std::string& screen,
                    const std::string& originName) {
        if (left.expired())
            return;
        for (int step = 0; step < 4 && !left.expired(); ++step) {
            advance(0.5);
            if (!runUntilQuiet())
                break;
        }
        if (!left.expired() && !keptByItsOpener(screen, originName))
            fault(screen + " is still held after it was left");
    }
    // A screen its opener keeps by design, one at a time, until the opener itself goes.
    static bool keptByItsOpener(const std::string& screen, const std::string& opener) {
        // The camera's photo picker, kept in its `imagePicker`.
        return screen == "ui::ImagePickerController" && opener == "NewCameraViewController";
    }
    bool leaveBy(const std::shared_ptr<ui::ViewController>& origin, const std::string& originName,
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

    // Starts the application and signs a new member up through the screens, following the
    // members the welcome screen suggests.
    void start() {
        ASSERT_NO_FATAL_FAILURE(launch());
        home_ = tabs();
        ASSERT_TRUE(home_);
        settle(2);
        if (fromSharedStart_)
            ASSERT_TRUE(LRVAccountManager::currentAccount().isSNSUser());
        else
            ASSERT_NO_FATAL_FAILURE(signUpThroughTheScreens());
        closeOverlays(false);
        ASSERT_TRUE(reset());
        checkLog();
    }

    struct Entry {
        Path path;
        int depth;
        // For a screen changed in place (another segment shown): the controls walked before.
        std::set<std::string> walked;
    };
    // What a tap (of a control or of an alert's button) led to: overlays it brought up are
    // closed, a screen it opened is checked and left, and walked later when new.
    void afterTap(const Entry& entry, const std::shared_ptr<ui::ViewController>& beforeOrigin,
                  const std::string& originName, long originTab,
                  const std::vector<std::string>& originLabels) {
        checkLog();
        closeOverlays(true);
        checkLog();
        if (tabs() && tabs() != home_)
            home_ = tabs();
        auto now = frontScreen();
        if (now && now == beforeOrigin && home_->selectedIndex() == originTab) {
            // The screen changed in place (another segment or list): what it shows now is
            // walked as a state of its own.
            std::set<std::string> shownBefore(originLabels.begin(), originLabels.end());
            std::string added;
            for (const auto& each : tappableControls())
                if (!shownBefore.count(each.label))
                    added += " \"" + each.label + "\"";
            if (!added.empty() && changed_.insert(originName + " by " + path_.back()).second &&
                entry.depth + 1 < part_.maxDepth) {
                std::printf("explorer:     changes %s in place, showing%s\n", originName.c_str(),
                            added.c_str());
                shownBefore.insert(entry.walked.begin(), entry.walked.end());
                queue_.push_back({path_, entry.depth + 1, shownBefore});
            }
            return;
        }
        if (!now || now == beforeOrigin)
            return;
        // A control that took the member back (a back or close of its own) opened
        // nothing: the screen it came from is in front.
        const bool left = !inTree(window->rootViewController(), beforeOrigin);
        if (left && entry.depth > 0)
            return;
        const std::string name = screenName();
        // A kind of screen opened by another control (likes or followers in one list) is
        // checked again; it is walked once.
        const bool firstWay = checked_.insert(name + " by " + path_.back()).second;
        const bool firstTime = visited_.insert(name).second;
        if (firstWay)
            checkAtRest(name);
        const bool tabChanged = window->rootViewController() == home_ &&
                                home_->selectedIndex() != originTab &&
                                !home_->presentedViewController();
        if (!tabChanged) {
            // Opened over the screen: its own control takes the member back. Once left, the
            // screen is to be freed: nothing here holds it.
            now.reset();
            leave(beforeOrigin, originName, name);
            checkLog();
        }
        if (firstTime && entry.depth + 1 < part_.maxDepth && visited_.size() <= kMaxScreens &&
            (!walkedByAnotherPart(name) || &ownerOf(path_) != &part_))
            queue_.push_back({path_, entry.depth + 1, {}});
    }

    // Back at the screen `entry` leads to, as it was first shown.
    bool backTo(const Entry& entry, const std::shared_ptr<ui::ViewController>& origin,
                const std::string& originName, long originTab, bool always) {
        if (!always && frontScreen() == origin && !overlayShown() &&
            home_->selectedIndex() == originTab)
            return true;
        path_ = entry.path;
        if (!replay(entry.path) || screenName() != originName) {
            std::printf("explorer: cannot come back to %s by %s (%s in front)\n",
                        originName.c_str(), join(entry.path).c_str(), screenName().c_str());
            return false;
        }
        return true;
    }

    void walk() {
        ASSERT_NO_FATAL_FAILURE(start());
        std::printf("explorer: the %s part, started after %.1f s\n", part_.name, elapsed());
        queue_ = {{{}, 0, {}}};
        visited_ = {screenName()};
        std::set<std::string> tabLabels;
        std::vector<std::string> visits;
        int taps = 0;
        while (!queue_.empty() && taps < kMaxTaps && clockUsed_ < kMaxClockSeconds) {
            const Entry entry = queue_.front();
            queue_.pop_front();
            path_ = entry.path;
            explorerCurrentPath(join(path_));
            if (!replay(entry.path)) {
                std::printf("explorer: cannot come back to %s; skipped\n",
                            join(entry.path).c_str());
                continue;
            }
            auto origin = frontScreen();
            const std::string originName = screenName();
            const long originTab = home_->selectedIndex();
            visits.push_back(originName + " by " + join(entry.path));
            std::printf("explorer: at %s, by %s (%.1f s)\n", originName.c_str(),
                        join(entry.path).c_str(), elapsed());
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
            const std::vector<std::string> originLabels = labels;
            // What the screen shows is walked before the controls that change it in place
            // (segments, menus), which stand above it.
            std::reverse(labels.begin(), labels.end());
            std::string listed;
            for (const auto& label : labels)
                listed += " \"" + label + "\"";
            std::printf("explorer:   controls:%s\n", listed.c_str());
            for (const auto& label : labels) {
                Path tap = entry.path;
                tap.push_back(label);
                if (taps >= kMaxTaps || controlsThatEndTheWalk().count(label) ||
                    (entry.depth > 0 && tabLabels.count(label)) || entry.walked.count(label) ||
                    !walks(part_, tap))
                    continue;
                if (!backTo(entry, origin, originName, originTab, false))
                    break;
                // A tap before may have changed the screen in place (another segment, a
                // picture shown large over it): it is shown afresh.
                if (!control(label) && !backTo(entry, origin, originName, originTab, true))
                    break;
                origin = frontScreen();
                if (!control(label))
                    continue;
                path_ = tap;
                explorerCurrentPath(join(path_));
                ++taps;
                tapControl(label);
                std::printf("explorer:   tap \"%s\" -> %s%s\n", label.c_str(), screenName().c_str(),
                            overlayShown() ? " (an alert or sheet over it)" : "");
                inspect(screenName());
                typeIntoTheTextView(screenName());
                // Each button of the alert or sheet the tap brought up is walked in turn.
                const auto buttons = overlayShown() ? overlayButtons() : std::vector<std::string>{};
                if (buttons.empty()) {
                    afterTap(entry, origin, originName, originTab, originLabels);
                    continue;
                }
                checkLog();
                for (std::size_t i = 0; i < buttons.size() && taps < kMaxTaps; ++i) {
                    if (controlsThatEndTheWalk().count(buttons[i]))
                        continue;
                    if (i > 0 || !overlayShown()) {
                        path_ = tap;
                        if (!replay(tap, true) || !overlayShown()) {
                            std::printf("explorer: the alert of %s does not come back\n",
                                        join(tap).c_str());
                            break;
                        }
                        origin = frontScreen();
                    }
                    path_ = tap;
                    path_.push_back(kAlertButton + buttons[i]);
                    explorerCurrentPath(join(path_));
                    ++taps;
                    if (!tapOverlayButton(buttons[i])) {
                        fault("the alert's button \"" + buttons[i] + "\" cannot be tapped");
                        continue;
                    }
                    std::printf("explorer:     its button \"%s\" -> %s%s\n", buttons[i].c_str(),
                                screenName().c_str(),
                                overlayShown() ? " (an alert or sheet over it)" : "");
                    afterTap(entry, origin, originName, originTab, originLabels);
                }
            }
        }
        std::printf("explorer: the %s part: %zu screens, %d taps, %.0f s on the clock, %.1f s\n",
                    part_.name, visited_.size(), taps, clockUsed_, elapsed());
        for (const auto& visit : visits)
            std::printf("explorer: visited %s\n", visit.c_str());
        std::string all;
        for (const auto& each : faults_)
            all += "\n  " + each;
        EXPECT_TRUE(faults_.empty()) << faults_.size() << " faults:" << all;
        for (const auto& screen : part_.reaches)
            EXPECT_TRUE(visited_.count(screen))
                << "the " << part_.name << " part never reaches " << screen;
    }
    double elapsed() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
    }

    bool walkedByAnotherPart(const std::string& screen) const {
        if (reachedBy(part_, screen))
            return false;
        for (const auto& other : parts())
            if (&other != &part_ && reachedBy(other, screen))
                return true;
        return false;
    }

    // Keeps the start for the parts, once everything has come to rest.
    void keepTheStart() {
        ASSERT_TRUE(runUntilQuiet());
        GPUImageContext::waitForProcessingQueue();
        world.reset();
        const fs::path kept = sharedStart().string() + ".new";
        copyFolder(directory_, kept / "service");
        copyFolder(sandbox(), kept / "home");
        copyFolder(keychainDir(), kept / "keychain");
        std::ofstream(kept / "complete") << "signed up\n";
        fs::remove_all(sharedStart());
        fs::rename(kept, sharedStart());
        ASSERT_TRUE(sharedStartUsable());
    }

    const Part& part_;
    const bool fromSharedStart_;
    const std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
    std::deque<Entry> queue_;
    std::set<std::string> visited_;
    std::set<std::string> checked_;
    std::set<std::string> changed_;
    std::set<std::string> inspected_;
    ExplorerLog log_;
    std::shared_ptr<ui::TabBarController> home_;
    Path path_;
    std::vector<std::string> faults_;
    double clockUsed_ = 0;
};

// Every part the table names runs, and every tap belongs to one of them (checked by the
// start, which needs no process of its own for it).
void expectThePartsShareTheWalkOut() {
    EXPECT_EQ(parts().size(), 15u) << "a part without its suite below is never walked";
    EXPECT_STREQ(ownerOf({"Author name"}).name, "Home");
    EXPECT_STREQ(ownerOf({"More", "Settings", "Account", "Back"}).name, "Account");
    EXPECT_STREQ(ownerOf({"More", "Settings", "Support"}).name, "Settings");
    EXPECT_STREQ(ownerOf({"More", "Collage"}).name, "More");
    EXPECT_TRUE(walks(part("Settings"), {"More"})) << "the way there";
    EXPECT_FALSE(walks(part("More"), {"More", "Settings"}));
    EXPECT_FALSE(walks(part("Home"), {"Popular"}));
}

// A new member signs up through the screens; the parts start from what that left.
class ExplorerStart : public ExplorerTest {
  protected:
    ExplorerStart() : ExplorerTest(parts().front(), true) {}
};
TEST_F(ExplorerStart, ANewMemberSignsUpThroughTheScreens) {
    expectThePartsShareTheWalkOut();
    ASSERT_NO_FATAL_FAILURE(start());
    std::printf("explorer: signed up after %.1f s\n", elapsed());
    EXPECT_TRUE(faults_.empty());
    keepTheStart();
}

// Each part of the walk is a suite of its own, so that each runs as a program of its own.
#define EXPLORER_PART(Name)                                      \
    class Explorer##Name : public ExplorerTest {                 \
      protected:                                                 \
        Explorer##Name() : ExplorerTest(part(#Name)) {}          \
    };                                                           \
    TEST_F(Explorer##Name, EveryScreenCanBeLeftAndComesToRest) { \
        walk();                                                  \
    }

EXPLORER_PART(Home)
EXPLORER_PART(Profile)
EXPLORER_PART(Post)
EXPLORER_PART(Popular)
EXPLORER_PART(Latest)
EXPLORER_PART(News)
EXPLORER_PART(FollowingNews)
EXPLORER_PART(More)
EXPLORER_PART(Points)
EXPLORER_PART(Friends)
EXPLORER_PART(Settings)
EXPLORER_PART(Account)
EXPLORER_PART(Camera)
EXPLORER_PART(Editor)
EXPLORER_PART(Share)

}  // namespace
