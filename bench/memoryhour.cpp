// The application's resident memory over a person's hour: the route a person walks, looped, by
// touches and typing in a window of the phone's own pixel size (640 × 1136, two pixels a point)
// on the display driver the tests use (SDL's dummy driver, unless $SDL_VIDEODRIVER names
// another), on the real clock, against the local service's seeded world running as a program of
// its own (so that its memory is not counted).
//
// The route, once a loop: the home timeline, scrolled; a member's profile opened from it and her
// own from "More"; the camera, its live picture watched; one of the person's own photos (an
// album of 12-megapixel ones) picked, framed in the move-and-scale step, given a look and
// discarded; three shots taken, each given two looks in the editor (the plain ones and those
// that lay pictures over the photo, different ones each time) and discarded; a fourth given a
// look and shared with a caption; the shop (its limited goods, scrolled); the settings (the
// filters' order, the notifications, and the web pages of the support: the questions and an
// answer, the terms, the about page); and home again, where the person rests a few seconds
// before the resident set is read.
//
// Targets: ≤ 100 MB resident at rest after each loop, and no growth from the second loop on: what
// the allocator has handed out after the last loop within 2 MB of the second's.
//
// Counters (MB): rss_first_screen, rss_loop_<n> (after each loop), anon_loop_<n> (of which heap
// and other private memory), heap_loop_<n> (what the allocator has handed out), worst_growth (the
// largest rise of the resident set from one loop to the next, from the second loop on),
// heap_growth (what it has handed out after the last loop less after the second; its heaps' share
// alone grows as pictures move into their free spans, see cacheReport), rss_framing_step (the
// most resident while a photo of the album is framed). What the caches hold after each loop is
// printed beside.
//
// LIRVANE_BENCH_LOOPS sets the number of loops (default 4; about 40 loops make an hour).
// LIRVANE_BENCH_ALLOCATOR=default measures the allocator untuned; LIRVANE_BENCH_ALBUM=0 leaves
// the album's photos out of the route (what the rest owes to them).
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <variant>
#include <vector>

#include <benchmark/benchmark.h>

#include "BenchDevice.h"
#include "LocalWorldProcess.h"
#include "app/filters/OverlayTextureCache.h"
#include "app/service/ImageCacheManager.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVUserAccount.h"
#include "app/shell/LRVMainTabBarController.h"
#include "app/shell/MainAppDelegate.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "localservice/ApplicationLaunch.h"
#include "platform/display/DisplayWindow.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/Memory.h"
#include "platform/foundation/MemoryAtRest.h"
#include "platform/foundation/RunLoop.h"
#include "platform/gpu/GPUImageContext.h"
#include "platform/gpu/TexturePool.h"
#include "platform/graphics/ImageIO.h"
#include "platform/graphics/PixelBuffer.h"
#include "platform/net/WebImageCache.h"
#include "platform/ui/Application.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"
#include "support/TestFixture.h"

namespace {

namespace fs = std::filesystem;
using foundation::localizedString;

constexpr int kAlbumPhotos = 6;
// The seeded world's shop, among the official accounts of the popular tab.
constexpr const char* kShopName = "Lirvane Shop";

// What the caches hold, and how the allocator's memory is spread, for the lines printed beside
// the counters. What the allocator has handed out is the heap_loop counter: blocks in its heaps
// and in mappings of their own together. A picture-sized block comes from a free span of a heap
// when one is large enough and from a mapping of its own otherwise, so the two shares move
// between each other while their sum stays.
std::string cacheReport() {
    const struct mallinfo2 info = mallinfo2();
    constexpr double kMB = 1024.0 * 1024.0;
    char line[512];
    std::snprintf(
        line, sizeof line,
        "handed out %.1f MB (in the heaps %.1f MB, own mappings %.1f MB), free in the heaps %.1f "
        "MB (%.1f MB at their tops); texture pool %.1f MB; %zu overlay textures; web pictures "
        "%.1f MB; %zu remote pictures; %llu rests, %.1f MB kept for large pictures",
        double(info.uordblks + info.hblkhd) / kMB, double(info.uordblks) / kMB,
        double(info.hblkhd) / kMB, double(info.fordblks) / kMB, double(info.keepcost) / kMB,
        double(gpu::TexturePool::shared().cachedBytes()) / kMB,
        OverlayTextureCache::shared().count(),
        double(net::WebImageCache::sharedImageCache().memoryCost()) / kMB,
        ImageCacheManager::sharedInstance().memoryCount(),
        static_cast<unsigned long long>(foundation::MemoryAtRest::restCount()),
        double(graphics::detail::keptLargePixelBytes()) / kMB);
    return line;
}

bool withAlbum() {
    const char* text = std::getenv("LIRVANE_BENCH_ALBUM");
    return !text || std::string(text) != "0";
}

// The person's own photos: an album of `count` photos of 12 megapixels (4,000 × 3,000), as a
// phone's camera takes them, in a group folder of the photo library. Skies and noise, so that
// their files are of a real photo's size (a few MB). Dated after the shots the hour shares, so
// that they stay first in the picker.
void makeAlbum(const fs::path& library, int count) {
    constexpr int kWidth = 4000;
    constexpr int kHeight = 3000;
    const fs::path group = library / "Holiday";
    fs::create_directories(group);
    std::uint32_t noise = 2463534242u;
    for (int n = 0; n < count; ++n) {
        graphics::Image photo = graphics::Image::uninitialised(kWidth, kHeight);
        std::uint8_t* p = photo.data();
        for (int y = 0; y < kHeight; ++y) {
            const int sky = 255 * y / kHeight;
            for (int x = 0; x < kWidth; ++x, p += 4) {
                noise ^= noise << 13;
                noise ^= noise >> 17;
                noise ^= noise << 5;
                const int grain = int(noise & 31) - 16;
                p[0] = std::uint8_t(std::clamp(40 + sky * (n + 1) / (count + 1) + grain, 0, 255));
                p[1] = std::uint8_t(std::clamp(90 + (x * 120) / kWidth + grain, 0, 255));
                p[2] = std::uint8_t(std::clamp(220 - sky / 2 + grain, 0, 255));
                p[3] = 255;
            }
        }
        const auto bytes = graphics::encodeJPEG(photo, 0.92);
        const fs::path file = group / ("IMG_" + std::to_string(1001 + n) + ".JPG");
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        fs::last_write_time(file, fs::file_time_type::clock::now() + std::chrono::hours(24) +
                                      std::chrono::minutes(n));
    }
}

// The application launched as the program launches it, in its window, and a person at it: she
// finds what she touches by what it shows, and waits for it as long as a slow machine may take.
class Person {
  public:
    Person() {
        if (!std::getenv("SDL_VIDEODRIVER"))
            ::setenv("SDL_VIDEODRIVER", "dummy", 1);
        benchdevice::useTwoCores();
        benchdevice::device();
        foundation::RunLoop::main().bindToCurrentThread();
        directory_ = testsupport::makeTemporaryFolder("bench-memoryhour");
        service_ = std::make_unique<localworld::Service>(directory_ / "service");
        if (!service_->ready()) {
            failure_ = "the local service did not start (build lirvane-localservice)";
            return;
        }
        service_->serveAPhone();
        // Her own photos, in the library the program reads.
        foundation::Config::shared().set("photos.folder", (directory_ / "photos").string());
        makeAlbum(directory_ / "photos", kAlbumPhotos);
        // What making it kept for the next pictures is the benchmark's, not the program's.
        foundation::MemoryAtRest::giveBack();
    }
    ~Person() {
        if (display_)
            display_->close();
        display_.reset();
        ui::ProgressOverlay::dismiss();
        ui::Application::sharedApplication().setDelegate(nullptr);
        delegate_.reset();
        window_.reset();
        GPUImageContext::waitForProcessingQueue();
        foundation::dispatch::waitForGlobalIdle();
        foundation::RunLoop::main().runPending();
        service_.reset();
        std::error_code ec;
        fs::remove_all(directory_, ec);
    }
    // Why the walk stopped; empty while it goes on.
    const std::string& failure() const { return failure_; }

    bool launch() {
        delegate_ = localservicetest::launchTheApplication();
        window_ = delegate_->window();
        if (!window_)
            return fail("the application made no window");
        display_ = std::make_unique<display::DisplayWindow>(window_);
        if (!display_->open())
            return fail("no window could be opened: " + display_->lastError());
        display_->setWindowSize(640, 1136);
        display_->pump();
        rest(2);
        return true;
    }

    // Joins from the home tab's invitation, following the suggested members.
    bool join() {
        return tapOn("Nickname") && type("Alice") &&
               tapOn(localizedString("ROM_HOME_BUTTON_TITLE_LIRVANE")) &&
               tapOn(localizedString("SNSWELCOME_BULKFOLLOW_CUSTOMALERT_BTN_TEXT")) &&
               tapOn(localizedString("SNSWELCOME_BULKFOLLOW_FINISH_BUTTON")) &&
               waitFor("the member's home timeline",
                       [] { return LRVAccountManager::currentAccount().isSNSUser(); }) &&
               (rest(2), true);
    }

    bool walk(int loop) {
        return home() && profiles() && camera() && (!withAlbum() || albumPhoto(loop)) &&
               discardedEdits(loop) && share(loop) && shop() && settings() &&
               tapOn(localizedString("SNS_TAB_MENU_HOME")) && (rest(4), true);
    }

    // The most resident while a photo of the album was framed, in MB.
    double residentWhileFraming() const { return framing_; }

  private:
    // The home timeline, scrolled down a few screens and back up.
    bool home() {
        if (!tapOn(localizedString("SNS_TAB_MENU_HOME")))
            return false;
        rest(1.5);
        scrollDownAndBack(4);
        return true;
    }

    // A member's profile from the timeline, scrolled; then her own, from "More".
    bool profiles() {
        if (!tapOn("Author icon", "Back"))
            return false;
        rest(2);
        swipe({160, 430}, {160, 130});
        rest(1);
        if (!tapOn("Back"))
            return false;
        rest(1);
        if (!tapOn(localizedString("SNS_TAB_MENU_OTHER")) ||
            !tapOn(localizedString("ETC_ACCOUNT_TITLE"), "Back"))
            return false;
        rest(2);
        if (!tapOn("Back"))
            return false;
        rest(1);
        return tapOn(localizedString("SNS_TAB_MENU_HOME"));
    }

    // The camera, its live picture watched for a while.
    bool camera() {
        if (!tapOn("Camera", "Shutter"))
            return false;
        rest(3);
        return true;
    }

    // A shot taken and opened in the editor, its guidance and news answered, `looks` tried on
    // it.
    bool edit(const std::vector<std::string>& looks) {
        if (!tapOn("Shutter", "Finish"))
            return false;
        rest(1.5);
        answerEditorMessages();
        for (const auto& look : looks) {
            if (!tapLook(look))
                return false;
            rest(1.5);
        }
        return true;
    }

    // One of her own photos from the album, a different one each loop: framed in the
    // move-and-scale step, given a look, and discarded, back to the camera.
    bool albumPhoto(int loop) {
        // The picker opens on its albums, and on the album last opened once one has been.
        if (!tapOn("Album") ||
            !waitFor("the picker's albums", [&] { return find("Photo 1") || find("Holiday"); }))
            return false;
        if (!find("Photo 1") && !tapOn("Holiday", "Photo 1"))
            return false;
        rest(1);
        if (!tapOn("Photo " + std::to_string(1 + loop % kAlbumPhotos), "Choose"))
            return false;
        rest(1.5);
        framing_ = std::max(framing_, localworld::resident().rss);
        if (!tapOn("Choose", "Finish"))
            return false;
        rest(1.5);
        answerEditorMessages();
        static const std::vector<std::string> looks = {"Warm", "Film", "Mono", "Soft"};
        if (!tapLook(looks[std::size_t(loop) % looks.size()]))
            return false;
        rest(1.5);
        return tapOn("Back", localizedString("ALERT_OK_BUTTON_RETAKE_ATTENTION")) &&
               tapOn(localizedString("ALERT_OK_BUTTON_RETAKE_ATTENTION"), "Shutter") &&
               (rest(2), true);
    }

    bool discardedEdits(int loop) {
        // Different looks each time, as a person tries them: plain ones, and those that lay
        // pictures over the photo.
        static const std::vector<std::vector<std::string>> looks = {
            {"Warm", "Glow"}, {"Film", "Bloom"}, {"Mono", "Ink"}, {"Layers", "Soft"}};
        for (int i = 0; i < 3; ++i) {
            if (!edit(looks[std::size_t(i + loop) % looks.size()]) ||
                !tapOn("Back", localizedString("ALERT_OK_BUTTON_RETAKE_ATTENTION")) ||
                !tapOn(localizedString("ALERT_OK_BUTTON_RETAKE_ATTENTION"), "Shutter"))
                return false;
            rest(2);
        }
        return true;
    }

    // A shot given a look and shared with a caption; back on the home timeline.
    bool share(int loop) {
        if (!edit({"Pop"}) || !tapOn("Finish") || !tapOn(localizedString("C_POST_PLACE_HOLDER")) ||
            !type("Walk " + std::to_string(loop) + " #sunrise") ||
            !tapOn(localizedString("C_POST_SHARE")))
            return false;
        if (!waitFor("the home timeline after the share", [this] {
                return std::dynamic_pointer_cast<LRVMainTabBarController>(
                           window_->rootViewController()) != nullptr;
            }))
            return false;
        rest(3);
        return true;
    }

    // The shop of the official accounts: its limited goods, scrolled down and up; and out again.
    bool shop() {
        if (!tapOn(localizedString("SNS_TAB_MENU_POPULAR"), kShopName) ||
            !tapOn(kShopName, "Limited"))
            return false;
        rest(2);
        if (!tapOn("Limited"))
            return false;
        rest(2);
        scrollDownAndBack(3);
        return tapOn("Back", localizedString("SNS_TAB_MENU_HOME")) &&
               tapOn(localizedString("SNS_TAB_MENU_HOME")) && (rest(1), true);
    }

    // The support's web pages from the settings: the questions and one answer, the terms, the
    // about page; each read once it has loaded, and left.
    bool webPages() {
        if (!tapOn(localizedString("ACTION_SHEET_MENU_SUPPORT"),
                   localizedString("SUPPORT_MENU_FAQ")))
            return false;
        rest(1);
        for (const char* key :
             {"SUPPORT_MENU_FAQ", "ACTION_SHEET_MENU_TERMS", "ACTION_SHEET_MENU_ABOUT_APP"}) {
            if (!tapOn(localizedString(key)) || !pageLoaded())
                return false;
            rest(2);
            swipe({160, 430}, {160, 230});
            rest(1);
            if (!tapOn("Back", localizedString(key)))
                return false;
            rest(1);
        }
        return tapOn("Back") && (rest(1), true);
    }

    // The settings: the filters' order, the notifications and the support's pages, and out
    // again.
    bool settings() {
        if (!tapOn(localizedString("SNS_TAB_MENU_OTHER"),
                   localizedString("SETTINGSNS_SETTING_TITLE")) ||
            !tapOn(localizedString("SETTINGSNS_SETTING_TITLE"),
                   localizedString("SETTINGSNS_FILTER_ORDER_TITLE")) ||
            !tapOn(localizedString("SETTINGSNS_FILTER_ORDER_TITLE"), "Original"))
            return false;
        rest(2);
        swipe({160, 430}, {160, 130});
        rest(1);
        // The order is shown over the settings and left by its own "Cancel".
        if (!tapOn("Cancel") || !tapOn(localizedString("SETTINGSNS_NOTIFICATION_TITLE")))
            return false;
        rest(2);
        if (!tapOn("Back") || !webPages() || !tapOn("Back"))
            return false;
        rest(1);
        return true;
    }

    // The editor greets with its guidance and, the first time, the service's filter news.
    void answerEditorMessages() {
        for (int guard = 0; guard < 4; ++guard) {
            auto ok = find(localizedString("ALERT_BUTTON_OK"));
            if (!ok)
                return;
            tapAt(centreOf(*ok));
            rest(1);
        }
    }

    std::shared_ptr<ui::View> find(const std::string& label) const {
        ui::View::layoutPendingViews();
        return window_ ? window_->viewWithAccessibilityLabel(label) : nullptr;
    }
    static ui::Point centreOf(const ui::View& view) {
        const ui::Rect b = view.bounds();
        return view.convertPointToView(ui::Point{b.x() + b.width() / 2, b.y() + b.height() / 2},
                                       nullptr);
    }
    // The views showing `label`, front-most first (a view that answers is one element: what
    // lies inside it is not looked at).
    static void showing(const std::shared_ptr<ui::View>& at, const std::string& label,
                        std::vector<std::shared_ptr<ui::View>>& found) {
        if (at->isHidden() || at->alpha() <= 0)
            return;
        if (auto mine = at->accessibilityLabel(); mine && *mine == label) {
            found.push_back(at);
            return;
        }
        const auto below = at->subviews();
        for (auto it = below.rbegin(); it != below.rend(); ++it)
            showing(*it, label, found);
    }
    // The front-most view showing `label` that a tap at its centre would reach: what the
    // window answers there is the view or something inside it, not a bar, a cell's header or
    // an alert's mask laid over it. An alert on its way out takes touches until it is gone.
    std::shared_ptr<ui::View> reachable(const std::string& label) {
        if (!window_)
            return nullptr;
        ui::View::layoutPendingViews();
        std::vector<std::shared_ptr<ui::View>> found;
        showing(window_, label, found);
        for (const auto& view : found) {
            const auto hit = window_->hitTest(centreOf(*view));
            if (hit && (hit == view || hit->isDescendantOfView(view)))
                return view;
        }
        return nullptr;
    }
    // Whether the view or what holds it is being moved: a transition or a running (not
    // endlessly repeated) animation on its layer or one of theirs, or a list still moving.
    static bool moving(const ui::View& view) {
        for (const ui::View* v = &view; v; v = v->superviewPointer()) {
            for (const auto& [key, entry] : v->layer().animations()) {
                const auto* animation = std::get_if<ui::BasicAnimation>(&entry);
                if (!animation || animation->repeatCount == 0)
                    return true;
            }
            const auto* list = dynamic_cast<const ui::ScrollView*>(v);
            if (list && (list->isTracking() || list->isDecelerating() || list->isScrollAnimating()))
                return true;
        }
        return false;
    }
    // The view showing `label` once a tap on it would reach it: reached at its centre, at rest,
    // and the touches not held off.
    std::shared_ptr<ui::View> readyToTap(const std::string& label) {
        if (ui::Application::sharedApplication().isIgnoringInteractionEvents())
            return nullptr;
        auto view = reachable(label);
        return view && !moving(*view) ? view : nullptr;
    }
    // What kept a tap from the view showing `label`, for the message of a walk that stopped.
    std::string whyNotTapped(const std::string& label) {
        if (!find(label))
            return "not shown";
        if (ui::Application::sharedApplication().isIgnoringInteractionEvents())
            return "touches held off";
        if (!reachable(label)) {
            // Said by what the front-most one is under, to tell a bar from an alert.
            const auto hit = window_->hitTest(centreOf(*find(label)));
            if (!hit)
                return "covered by nothing that takes touches";
            const ui::View& over = *hit;
            const auto name = over.accessibilityLabel();
            return "covered by " + (name ? "\"" + *name + "\"" : std::string(typeid(over).name()));
        }
        return "never at rest";
    }
    // Taps the view showing `label` once a tap would reach it, and lets the tap's answer begin.
    // With `then`, waits for the view showing `then` to come: as long as a slow machine may
    // take, never tapping twice (a second tap would act twice where the first one was slow).
    bool tapOn(const std::string& label, const std::string& then = {}) {
        std::shared_ptr<ui::View> view;
        if (!waitFor("\"" + label + "\" to be tapped",
                     [&] { return (view = readyToTap(label)) != nullptr; }))
            return fail(" (" + whyNotTapped(label) + ")");
        tapAt(centreOf(*view));
        rest(0.6);
        if (then.empty())
            return true;
        return waitFor("\"" + then + "\" after a tap on \"" + label + "\"",
                       [&] { return find(then) != nullptr; });
    }
    // Waits for the page of the web view on screen to be loaded.
    bool pageLoaded() {
        return waitFor("the web page", [&] {
            auto page = webView(window_);
            return page && !page->isLoading();
        });
    }
    static std::shared_ptr<ui::WebView> webView(const std::shared_ptr<ui::View>& at) {
        if (auto page = std::dynamic_pointer_cast<ui::WebView>(at))
            return at->isHidden() ? nullptr : page;
        for (const auto& below : at->subviews())
            if (auto page = webView(below))
                return page;
        return nullptr;
    }
    // Taps the editor's look named `name`, swiping the strip of looks until it shows it.
    bool tapLook(const std::string& name) {
        for (int swipes = 0; swipes < 8; ++swipes) {
            auto tile = find(name);
            if (!tile)
                break;
            const ui::Point at = centreOf(*tile);
            auto hit = window_->hitTest(at);
            // The tile's button, or what its tile shows over it.
            auto shown = tile->superview() ? tile->superview() : tile;
            if (hit && (hit == shown || hit->isDescendantOfView(shown))) {
                tapAt(at);
                rest(0.6);
                return true;
            }
            // Off the strip: the strip is drawn until the tile is at its middle.
            const double distance = std::clamp(at.x - 160, -260.0, 260.0);
            swipe({160 + distance / 2, at.y}, {160 - distance / 2, at.y}, false);
        }
        return fail("the look \"" + name + "\" is not on the strip");
    }
    void tapAt(ui::Point at) {
        window_->touch(ui::TouchPhase::Began, at);
        rest(0.08);
        window_->touch(ui::TouchPhase::Ended, at);
    }
    // A list scrolled down `screens` swipes and back up as many, resting after each way.
    void scrollDownAndBack(int screens) {
        for (int i = 0; i < screens; ++i)
            swipe({160, 430}, {160, 130});
        rest(1);
        for (int i = 0; i < screens; ++i)
            swipe({160, 130}, {160, 430});
        rest(1);
    }

    // A finger drawn across the window at a person's pace; without `coast` it stops before it
    // lifts, and what it moved stays where it was put.
    void swipe(ui::Point from, ui::Point to, bool coast = true) {
        constexpr int kSteps = 8;
        window_->touch(ui::TouchPhase::Began, from);
        for (int i = 1; i <= kSteps; ++i) {
            rest(1.0 / 60);
            const double f = double(i) / kSteps;
            window_->touch(ui::TouchPhase::Moved,
                           {from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f});
        }
        for (int still = 0; !coast && still < 3; ++still) {
            rest(1.0 / 60);
            window_->touch(ui::TouchPhase::Moved, to);
        }
        window_->touch(ui::TouchPhase::Ended, to);
        rest(0.8);
    }
    bool type(const std::string& text) {
        rest(0.3);
        if (!ui::Keyboard::shared().insertText(text))
            return fail("typing \"" + text + "\" reached no field");
        rest(0.3);
        return true;
    }
    // Time passes as the program spends it: the run loop turns, the window draws.
    static void rest(double seconds) { foundation::RunLoop::main().runUntil(nullptr, seconds); }
    bool waitFor(const std::string& what, const std::function<bool()>& done) {
        // Long enough for a busy machine; a step that takes this long has gone wrong.
        constexpr double kPatience = 60;
        if (foundation::RunLoop::main().runUntil(done, kPatience))
            return true;
        return fail("waited in vain for " + what);
    }
    bool fail(std::string why) {
        if (!why.empty() && why.front() == ' ') {
            // Said of the failure already made.
            failure_ += why;
            return false;
        }
        if (failure_.empty()) {
            failure_ = std::move(why);
            if (auto alert = KVTCustomAlertView::currentAlertView())
                failure_ += " (an alert is up)";
        }
        return false;
    }

    fs::path directory_;
    std::unique_ptr<localworld::Service> service_;
    std::shared_ptr<MainAppDelegate> delegate_;
    std::shared_ptr<ui::Window> window_;
    std::unique_ptr<display::DisplayWindow> display_;
    std::string failure_;
    double framing_ = 0;
};

int loopCount() {
    const char* text = std::getenv("LIRVANE_BENCH_LOOPS");
    const int loops = text ? std::atoi(text) : 4;
    return std::max(loops, 1);
}

void BM_ResidentMemoryOverAnHour(benchmark::State& state) {
    const char* allocator = std::getenv("LIRVANE_BENCH_ALLOCATOR");
    if (!allocator || std::string(allocator) != "default")
        foundation::tuneAllocator();
    const int loops = loopCount();
    for (auto _ : state) {
        Person person;
        if (!person.failure().empty() || !person.launch()) {
            state.SkipWithError(person.failure().c_str());
            return;
        }
        const localworld::Resident first = localworld::resident();
        state.counters["rss_first_screen"] = first.rss;
        std::printf("first screen: %.1f MB resident, %.1f MB private; %s\n", first.rss, first.anon,
                    cacheReport().c_str());
        if (!person.join()) {
            state.SkipWithError(("joining failed: " + person.failure()).c_str());
            return;
        }
        double previous = 0;
        double worstGrowth = 0;
        double secondHeap = 0;
        for (int loop = 1; loop <= loops; ++loop) {
            if (!person.walk(loop)) {
                state.SkipWithError(
                    ("loop " + std::to_string(loop) + " failed: " + person.failure()).c_str());
                return;
            }
            const localworld::Resident after = localworld::resident();
            state.counters["rss_loop_" + std::to_string(loop)] = after.rss;
            state.counters["anon_loop_" + std::to_string(loop)] = after.anon;
            state.counters["heap_loop_" + std::to_string(loop)] = after.heap;
            if (loop == 2)
                secondHeap = after.heap;
            if (loop >= 2)
                state.counters["heap_growth"] = after.heap - secondHeap;
            if (loop > 2)
                worstGrowth = std::max(worstGrowth, after.rss - previous);
            previous = after.rss;
            std::printf("loop %d: %.1f MB resident, %.1f MB private; %s\n", loop, after.rss,
                        after.anon, cacheReport().c_str());
            std::fflush(stdout);
        }
        state.counters["worst_growth"] = worstGrowth;
        state.counters["rss_framing_step"] = person.residentWhileFraming();
    }
}
// One process, one walk: memory does not start again from nothing between iterations.
BENCHMARK(BM_ResidentMemoryOverAnHour)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
