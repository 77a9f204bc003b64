// The main road against the local service on loopback, the whole process pinned to 2 cores:
// a cold start of the application on a member's phone (fresh shared state, no cached
// timeline or photos) to the first drawn home timeline of 10 posts, under 400 ms; posting a
// 640 × 640 photo (the look rendered, the JPEG, the upload, the timeline's refresh), under
// 300 ms.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <benchmark/benchmark.h>

#include "BenchDevice.h"
#include "EditorBenchRig.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVUserAccount.h"
#include "app/service/LirvaneSNSPhotoContributor.h"
#include "app/service/SignedInMember.h"
#include "app/shell/LRVMainTabBarController.h"
#include "app/shell/MainAppDelegate.h"
#include "app/shell/SharedPorts.h"
#include "app/shell/TimelinePortAdapters.h"
#include "app/timeline/TimelineDataManager.h"
#include "app/timeline/TimelineViewCell.h"
#include "app/timeline/TimelineViewController.h"
#include "localservice/ApplicationLaunch.h"
#include "localservice/LocalServiceTestSupport.h"
#include "platform/display/Screenshot.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Shared.h"
#include "platform/graphics/ImageIO.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"

namespace {

namespace fs = std::filesystem;

constexpr int kTimelinePosts = 10;

// The service with an author of 10 posts, and this phone's member, who follows the author.
class Road {
  public:
    Road() {
        benchdevice::useTwoCores();
        benchdevice::device();
        foundation::RunLoop::main().bindToCurrentThread();
        directory_ = testsupport::makeTemporaryFolder("bench-mainroad");
        harness_ = std::make_unique<localservicetest::Harness>(directory_, 5);
        harness_->serveTheApplication();
        auto author = harness_->signUp("Author");
        for (int i = 0; i < kTimelinePosts; ++i)
            harness_->postPhoto(author, "Morning " + std::to_string(i) + " #sunrise",
                                R"({"mentionUsers":[]})");

        // The phone's first launch activates the device; the member signs up through the
        // application's client and follows the author.
        launch();
        std::optional<bool> joined;
        LRVAccountManager::signUpROMToSNSWithDisplayName(
            "Reader", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
            std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
            [&] { joined = true; }, [&](const foundation::Error&) { joined = false; });
        foundation::RunLoop::main().runUntil([&] { return joined.has_value(); }, 30);
        const auto token = LRVAccountManager::currentAccount().SNSToken();
        if (joined != true || !token)
            return;
        harness_->post("/follows/follow/v2",
                       {{"token", *token}, {"userIdentifier", author.identifier}, {"follow", "1"}});
        ready_ = true;
        close();
    }
    ~Road() {
        close();
        harness_.reset();
        fs::remove_all(directory_);
    }

    bool ready() const { return ready_; }

    // The application launched as the program does.
    void launch() { delegate_ = localservicetest::launchTheApplication(); }
    // The process ends: nothing shared stays but the sandbox, the keychain and the service.
    void close() {
        ui::ProgressOverlay::dismiss();
        ui::Application::sharedApplication().setDelegate(nullptr);
        delegate_.reset();
        foundation::dispatch::waitForGlobalIdle();
        foundation::RunLoop::main().runPending();
        foundation::resetSharedInstances();
        foundation::NotificationCenter::defaultCenter().reset();
        foundation::RunLoop::main().reset();
        ui::Storyboard::resetRegistry();
        foundation::Config::shared().reload();
        harness_->serveTheApplication();
    }
    // Nothing cached from an earlier run: the timeline and its photos come from the service.
    static void forgetCaches() {
        std::error_code ec;
        fs::remove_all(foundation::Sandbox::caches(), ec);
    }

    // The home tab's timeline when it shows 10 posts, the first photo drawn into its cell.
    bool homeTimelineShown() const {
        auto window = delegate_ ? delegate_->window() : nullptr;
        auto tabs =
            window
                ? std::dynamic_pointer_cast<LRVMainTabBarController>(window->rootViewController())
                : nullptr;
        if (!tabs || tabs->viewControllers().empty())
            return false;
        auto home = std::dynamic_pointer_cast<ui::NavigationController>(tabs->viewControllers()[0]);
        auto timeline =
            home ? std::dynamic_pointer_cast<TimelineViewController>(home->topViewController())
                 : nullptr;
        if (!timeline || timeline->isLoading() ||
            timeline->timelineItems().size() < static_cast<std::size_t>(kTimelinePosts))
            return false;
        ui::View::layoutPendingViews();
        auto cell = std::dynamic_pointer_cast<TimelineViewCell>(
            timeline->tableView()->cellForRowAtIndexPath({1, 0}));
        return cell && !cell->photoImageView()->image().empty();
    }
    std::shared_ptr<ui::Window> window() const { return delegate_->window(); }

  private:
    fs::path directory_;
    std::unique_ptr<localservicetest::Harness> harness_;
    std::shared_ptr<MainAppDelegate> delegate_;
    bool ready_ = false;
};

// Made on first use and ended by the last benchmark, while everything it uses still exists.
std::unique_ptr<Road> theRoad;
Road& road() {
    if (!theRoad)
        theRoad = std::make_unique<Road>();
    return *theRoad;
}

void BM_ColdStartToHomeTimeline(benchmark::State& state) {
    Road& r = road();
    if (!r.ready()) {
        state.SkipWithError("the member could not join");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        r.close();
        Road::forgetCaches();
        state.ResumeTiming();
        r.launch();
        if (!foundation::RunLoop::main().runUntil([&] { return r.homeTimelineShown(); }, 30)) {
            state.SkipWithError("the home timeline did not show 10 posts");
            break;
        }
        auto frame = display::Screenshot::capture(*r.window(), 2);
        benchmark::DoNotOptimize(frame.width());
    }
    r.close();
}
BENCHMARK(BM_ColdStartToHomeTimeline)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void BM_PostAPhoto(benchmark::State& state) {
    Road& r = road();
    if (!r.ready()) {
        state.SkipWithError("the member could not join");
        return;
    }
    editorbench::EditorRig rig(false);
    auto& editor = rig.editor();
    auto& loop = foundation::RunLoop::main();
    int posted = 0;
    for (auto _ : state) {
        std::optional<graphics::Image> rendered;
        editor.editImageWithOriginalImage(editor.originalImage(), {rig.section(), 0},
                                          [&](const graphics::Image& image) { rendered = image; });
        loop.runUntil([&] { return rendered.has_value(); }, 30);
        const auto jpeg = graphics::encodeJPEG(*rendered, 0.9);
        std::optional<bool> sent;
        LirvaneSNSPhotoContributor::postPhotoData(
            SharedPorts::member()->session(), std::string(jpeg.begin(), jpeg.end()), std::nullopt,
            std::nullopt, std::string("Evening #sunset"), std::string(R"({"mentionUsers":[]})"),
            [&](const Json&) { sent = true; }, [&](const foundation::Error&) { sent = false; });
        loop.runUntil([&] { return sent.has_value(); }, 30);
        std::optional<bool> refreshed;
        TimelineDataManager::sharedManager().loadTimelineWithIdentifier(
            TimelinePortAdapters::requester(), 0, [&] { refreshed = true; },
            [&](const foundation::Error&) { refreshed = false; });
        loop.runUntil([&] { return refreshed.has_value(); }, 30);
        if (sent != true || refreshed != true) {
            state.SkipWithError("the post or the refresh failed");
            break;
        }
        ++posted;
    }
    state.counters["posts"] = posted;
}

void BM_EndOfTheRoad(benchmark::State& state) {
    for (auto _ : state) {
    }
    theRoad.reset();
}
BENCHMARK(BM_PostAPhoto)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
// Not a measure: stops the service and removes its folder before the program exits.
BENCHMARK(BM_EndOfTheRoad)->Iterations(1);

}  // namespace
