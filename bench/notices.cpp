// The official notices' budgets: opening a notice whose body is 20 KB of HTML (measured in
// the off-screen page, then the list reloaded) under 50 ms; the notices screen holding 100
// notices, from its creation to its first frame drawn, under 30 ms. Run on one and on two
// cores (taskset -c 0, -c 0,1). Frames are drawn at 640 × 1136 pixels.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include <benchmark/benchmark.h>

#include "BenchDevice.h"

#include "app/account/AccountPorts.h"
#include "app/account/LRVSettingScenes.h"
#include "app/news/InfoMainViewController.h"
#include "app/shell/AccountPortAdapters.h"
#include "app/shell/LRVStoryboards.h"
#include "platform/display/Renderer.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Shared.h"
#include "platform/graphics/Context.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"

namespace {

// An offline device with the application's scenes registered.
struct NoticesDevice : benchdevice::OfflineDevice {
    NoticesDevice() : OfflineDevice("notices") {
        LRVStoryboards::registerScenes();
        LRVSettingScenes::registerScenes(AccountPortAdapters::make());
    }
};

Json noticesOf(int count, std::size_t bodyBytes) {
    std::string body;
    while (body.size() < bodyBytes)
        body += "<p>The summer looks are here: three filters, a frame and a new blur.</p>";
    Json list = Json::array();
    for (int i = 0; i < count; ++i)
        list.push_back(Json{{"sortKey", count - i},
                            {"title", "Notice " + std::to_string(count - i)},
                            {"timestamp", "2026-12-01 09:30:00.000"},
                            {"content", body}});
    return list;
}

// The notices screen pushed in a window, and what draws its frames.
struct NoticesScene {
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>();
    std::shared_ptr<InfoMainViewController> screen;
    display::Renderer renderer;
    graphics::Context frame{graphics::Size{320, 568}, true, 2};

    explicit NoticesScene(const Json& notices) {
        auto container = std::dynamic_pointer_cast<ui::NavigationController>(
            ui::Storyboard::storyboardWithName("MainStoryboard")
                ->instantiateViewControllerWithIdentifier("Notices"));
        screen = std::dynamic_pointer_cast<InfoMainViewController>(container->topViewController());
        if (!screen)
            std::abort();
        window->setRootViewController(container);
        window->makeKeyAndVisible();
        screen->getServerDataSucceed(notices);
    }
    void draw() {
        ui::View::layoutPendingViews();
        renderer.draw(frame, *window);
    }
};

void BM_OpenANoticeOf20KB(benchmark::State& state) {
    NoticesDevice device;
    NoticesScene scene(noticesOf(20, 20 * 1024));
    // Its page request has been refused before the first open.
    foundation::RunLoop::main().advance(0.5);
    scene.screen->getServerDataSucceed(noticesOf(20, 20 * 1024));
    auto& table = *scene.screen->infoTableView();
    for (auto _ : state) {
        scene.screen->tableViewDidSelectRowAtIndexPath(table, ui::IndexPath::indexPathForRow(0, 0));
        if (!foundation::RunLoop::main().runUntil(
                [&] { return scene.screen->heightSelectedDetailCell() > 0; }))
            std::abort();
        scene.draw();
        state.PauseTiming();
        // Closed again for the next open.
        scene.screen->tableViewDidSelectRowAtIndexPath(table, ui::IndexPath::indexPathForRow(0, 0));
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenANoticeOf20KB)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ScreenOf100NoticesFirstFrame(benchmark::State& state) {
    NoticesDevice device;
    const Json notices = noticesOf(100, 200);
    for (auto _ : state) {
        NoticesScene scene(notices);
        scene.draw();
        state.PauseTiming();
        foundation::RunLoop::main().advance(0.5);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ScreenOf100NoticesFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
