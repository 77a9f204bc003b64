// The application's resident memory by phase, against the local service running as a program
// of its own (so that its memory is not counted): started (the libraries loaded, nothing
// launched), first screen (launched as the program launches, its first frame drawn), after the
// main road (a new member joins, a photo is given a look in the editor, shared, found on the
// home timeline, liked and commented on) and after the main road again (the same walk a
// second time: what it adds beyond the first is growth). Targets: first screen ≤ 80 MB,
// after the main road ≤ 120 MB, and no growth beyond the bounded caches.
//
// With a display ($DISPLAY) the window is shown on it as the program shows it, so the window
// system's share counts too; without one the frames are drawn off screen.
//
// Counters (MB): rss_<phase> (resident set), anon_<phase> (of which heap and other private
// memory), and growth (the second walk's rss less the first's).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <benchmark/benchmark.h>

#include "BenchDevice.h"
#include "EditorBenchRig.h"
#include "LocalWorldProcess.h"
#include "app/filters/OverlayTextureCache.h"
#include "app/service/ImageCacheManager.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVUserAccount.h"
#include "app/service/LirvaneSNSPhotoContributor.h"
#include "app/service/Post.h"
#include "app/service/SignedInMember.h"
#include "app/shell/MainAppDelegate.h"
#include "app/shell/PostThreadAdapters.h"
#include "app/shell/SharedPorts.h"
#include "app/shell/TimelinePortAdapters.h"
#include "app/social/LikeManager.h"
#include "app/timeline/CommentPostDataManager.h"
#include "app/timeline/TimelineDataManager.h"
#include "app/uikit/KVTAlertButton.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "localservice/ApplicationLaunch.h"
#include "platform/display/DisplayWindow.h"
#include "platform/display/Screenshot.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Memory.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/gpu/GPUImageContext.h"
#include "platform/gpu/TexturePool.h"
#include "platform/graphics/ImageIO.h"
#include "platform/media/CaptureDevice.h"
#include "platform/media/PatternCameraSource.h"
#include "platform/net/WebImageCache.h"
#include "platform/ui/Application.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "support/TestFixture.h"

namespace {

namespace fs = std::filesystem;

struct Resident : localworld::Resident {
    // The bounded caches that hold on to pictures between walks.
    double webImages = 0;  // MB of decoded pictures
    double texturePool = 0;
    std::size_t overlays = 0;
    std::size_t remoteImages = 0;
};

Resident resident() {
    Resident r;
    static_cast<localworld::Resident&>(r) = localworld::resident();
    return r;
}

// The same, with what the bounded picture caches hold (once the application runs).
Resident residentWithCaches() {
    Resident r = resident();
    r.webImages =
        static_cast<double>(net::WebImageCache::sharedImageCache().memoryCost()) / (1024 * 1024);
    r.texturePool = static_cast<double>(gpu::TexturePool::shared().cachedBytes()) / (1024 * 1024);
    r.overlays = OverlayTextureCache::shared().count();
    r.remoteImages = ImageCacheManager::sharedInstance().memoryCount();
    return r;
}

using localworld::Service;

// The application launched as the program launches it, on a device of its own.
class Phone {
  public:
    Phone() {
        benchdevice::useTwoCores();
        benchdevice::device();
        foundation::RunLoop::main().bindToCurrentThread();
        directory_ = testsupport::makeTemporaryFolder("bench-memory");
        service_ = std::make_unique<Service>(directory_ / "service");
        if (!service_->ready())
            return;
        service_->serveAPhone();
        media::CaptureDevice::setDevices({std::make_shared<media::CaptureDevice>(
            "pattern:back", "Back Camera", media::CaptureDevicePosition::Back,
            std::make_shared<media::PatternCameraSource>(960, 720, 0))});
        ready_ = true;
    }
    ~Phone() {
        display_.reset();
        ui::ProgressOverlay::dismiss();
        ui::Application::sharedApplication().setDelegate(nullptr);
        delegate_.reset();
        foundation::dispatch::waitForGlobalIdle();
        foundation::RunLoop::main().runPending();
        service_.reset();
        std::error_code ec;
        fs::remove_all(directory_, ec);
    }
    bool ready() const { return ready_; }

    bool launch() {
        delegate_ = localservicetest::launchTheApplication();
        auto window = delegate_->window();
        if (!window)
            return false;
        if (std::getenv("DISPLAY")) {
            display_ = std::make_unique<display::DisplayWindow>(window);
            if (!display_->open())
                display_.reset();
        }
        settle();
        return true;
    }

    // The main road, by the application's own clients and screens.
    bool walk(int round) {
        if (!joined_) {
            std::optional<bool> joined;
            LRVAccountManager::signUpROMToSNSWithDisplayName(
                "Alice", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                [&] { joined = true; }, [&](const foundation::Error&) { joined = false; });
            auto& loop = foundation::RunLoop::main();
            loop.runUntil([&] { return joined.has_value(); }, 30);
            if (joined != true)
                return false;
            joined_ = true;
            settle();
        }
        auto& loop = foundation::RunLoop::main();
        std::optional<graphics::Image> rendered;
        {
            // The editor with the shipped looks, the photo given one.
            editorbench::EditorRig rig(false);
            rig.editor().editImageWithOriginalImage(
                rig.editor().originalImage(), {rig.section(), 0},
                [&](const graphics::Image& image) { rendered = image; });
            loop.runUntil([&] { return rendered.has_value(); }, 30);
            display::Screenshot::capture(*rig.window());
            // A person answers what the editor shows on appearing (the new filters' message):
            // an alert left up would be queued again behind the next one.
            closeAlerts();
        }
        GPUImageContext::waitForProcessingQueue();
        if (!rendered)
            return false;
        const auto jpeg = graphics::encodeJPEG(*rendered, 0.9);
        std::optional<bool> sent;
        LirvaneSNSPhotoContributor::postPhotoData(
            SharedPorts::member()->session(), std::string(jpeg.begin(), jpeg.end()), std::nullopt,
            std::nullopt, "Walk " + std::to_string(round) + " #sunrise",
            std::string(R"({"mentionUsers":[]})"), [&](const Json&) { sent = true; },
            [&](const foundation::Error&) { sent = false; });
        loop.runUntil([&] { return sent.has_value(); }, 30);
        std::optional<bool> refreshed;
        auto& timeline = TimelineDataManager::sharedManager();
        timeline.loadTimelineWithIdentifier(
            TimelinePortAdapters::requester(), 0, [&] { refreshed = true; },
            [&](const foundation::Error&) { refreshed = false; });
        loop.runUntil([&] { return refreshed.has_value(); }, 30);
        if (sent != true || refreshed != true || timeline.timeLineItems().empty())
            return false;
        auto post = timeline.timeLineItems().front();
        std::optional<bool> liked;
        LikeManager::sendLike(
            SharedPorts::member()->session(), true, post, std::nullopt,
            [&](bool, std::optional<std::int64_t>) { liked = true; },
            [&](const foundation::Error&) { liked = false; });
        std::optional<bool> commented;
        CommentPostDataManager::sendComment(TimelinePortAdapters::requester(),
                                            PostThreadAdapters::commentCounting(), "Lovely light",
                                            R"({"mentionUsers":[]})", post,
                                            [&](std::optional<std::int64_t> identifier,
                                                const std::optional<foundation::Error>& error) {
                                                commented = identifier.has_value() && !error;
                                            });
        loop.runUntil([&] { return liked.has_value() && commented.has_value(); }, 30);
        settle();
        return liked == true && commented == true;
    }

  private:
    static void closeAlerts() {
        for (int guard = 0; guard < 8; ++guard) {
            auto alert = KVTCustomAlertView::currentAlertView();
            if (!alert || alert->buttons().empty())
                return;
            alert->pressButton(alert->buttons().back());
            foundation::RunLoop::main().runUntil([] { return false; }, 0.05);
        }
    }
    // Lets what the last step set going come to rest, then draws the window.
    void settle() {
        auto& loop = foundation::RunLoop::main();
        for (int i = 0; i < 20; ++i) {
            foundation::dispatch::waitForGlobalIdle();
            GPUImageContext::waitForProcessingQueue();
            loop.runUntil([] { return false; }, 0.05);
        }
        ui::View::layoutPendingViews();
        if (display_)
            display_->pump();
        else if (delegate_ && delegate_->window())
            display::Screenshot::capture(*delegate_->window());
    }

    fs::path directory_;
    std::unique_ptr<Service> service_;
    std::shared_ptr<MainAppDelegate> delegate_;
    std::unique_ptr<display::DisplayWindow> display_;
    bool ready_ = false;
    bool joined_ = false;
};

void BM_ResidentMemoryByPhase(benchmark::State& state) {
    // As the program starts; LIRVANE_BENCH_ALLOCATOR=default measures the allocator untuned.
    const char* allocator = std::getenv("LIRVANE_BENCH_ALLOCATOR");
    if (!allocator || std::string(allocator) != "default")
        foundation::tuneAllocator();
    for (auto _ : state) {
        const Resident started = resident();
        Phone phone;
        if (!phone.ready()) {
            state.SkipWithError("the local service did not start (build lirvane-localservice)");
            return;
        }
        if (!phone.launch()) {
            state.SkipWithError("the application made no window");
            return;
        }
        const Resident first = residentWithCaches();
        if (!phone.walk(1)) {
            state.SkipWithError("the first walk of the main road failed");
            return;
        }
        const Resident road = residentWithCaches();
        if (!phone.walk(2)) {
            state.SkipWithError("the second walk of the main road failed");
            return;
        }
        const Resident again = residentWithCaches();
        state.counters["rss_started"] = started.rss;
        state.counters["rss_first_screen"] = first.rss;
        state.counters["rss_main_road"] = road.rss;
        state.counters["rss_main_road_again"] = again.rss;
        state.counters["anon_first_screen"] = first.anon;
        state.counters["anon_main_road"] = road.anon;
        state.counters["anon_main_road_again"] = again.anon;
        state.counters["growth"] = again.rss - road.rss;
        state.counters["heap_growth"] = again.heap - road.heap;
        // What the bounded caches took on in the second walk.
        state.counters["cache_growth"] =
            (again.webImages + again.texturePool) - (road.webImages + road.texturePool);
        for (const auto& [phase, r] :
             {std::pair{"first screen", first}, std::pair{"after the road", road},
              std::pair{"after it again", again}})
            std::printf(
                "%s: heap in use %.1f MB; caches: web pictures %.1f MB, texture pool "
                "%.1f MB, %zu overlay textures, %zu remote pictures\n",
                phase, r.heap, r.webImages, r.texturePool, r.overlays, r.remoteImages);
        std::printf(
            "memory (MB resident / private): started %.0f / %.0f, first screen %.0f / "
            "%.0f, after the main road %.0f / %.0f, after it again %.0f / %.0f\n",
            started.rss, started.anon, first.rss, first.anon, road.rss, road.anon, again.rss,
            again.anon);
    }
}
// One process, one walk: memory does not start again from nothing between iterations.
BENCHMARK(BM_ResidentMemoryByPhase)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
