// The registration flow's budgets: the flow over the tab bar, its first frame (made,
// shown and drawn) under 30 ms; each frame of its slide under 16 ms; each frame while the
// follow suggestions scroll through 100 users (their icons in the image cache) under
// 16 ms. Run on one and on two cores (taskset -c 0, -c 0,1). Frames are drawn at 640 ×
// 1136 pixels.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "BenchDevice.h"

#include "app/account/Celebrity.h"
#include "app/account/LRVCelebrityDataSource.h"
#include "app/account/LRVCelebrityFollowViewController.h"
#include "app/shell/AccountPortAdapters.h"
#include "app/shell/LRVRootScenesManager.h"
#include "app/social/LRVRegistrationNavigationController.h"
#include "platform/display/Renderer.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Shared.h"
#include "platform/graphics/Context.h"
#include "platform/net/WebImageManager.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"

namespace {

using Flow = LRVRegistrationNavigationController;

using Device = benchdevice::OfflineDevice;

// A window whose root is the application's main tab bar (its first tab shown), and what
// draws its frames.
struct TabBarScene {
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>();
    std::shared_ptr<ui::TabBarController> tabs;
    display::Renderer renderer;
    graphics::Context frame{graphics::Size{320, 568}, true, 2};

    TabBarScene() {
        tabs = std::dynamic_pointer_cast<ui::TabBarController>(
            LRVRootScenesManager::viewControllerWithType(
                LRVRootScenesManager::LRVRootSceneTypeMainTabBar));
        if (!tabs)
            std::abort();
        window->setRootViewController(tabs);
        window->makeKeyAndVisible();
        // What the tabs ask of the service has been refused before the first frame.
        foundation::RunLoop::main().advance(0.5);
    }
    void draw() {
        ui::View::layoutPendingViews();
        renderer.draw(frame, *window);
    }
};

// Takes the shown flow off its host at once and forgets it.
void removeFlow() {
    // Its slide ends first: the slide's completion holds the flow.
    foundation::RunLoop::main().advance(0.31);
    if (auto flow = Flow::shownNavigationController()) {
        flow->view()->removeFromSuperview();
        flow->removeFromParentViewController();
    }
    foundation::RunLoop::main().reset();
    foundation::resetSharedInstances();
}

void BM_FlowOverTheTabBarFirstFrame(benchmark::State& state) {
    Device device("registration");
    TabBarScene scene;
    for (auto _ : state) {
        Flow::showFromViewController(scene.tabs, 7, nullptr);
        scene.draw();
        state.PauseTiming();
        removeFlow();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FlowOverTheTabBarFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FlowSlideFrame(benchmark::State& state) {
    Device device("registration");
    TabBarScene scene;
    Flow::showFromViewController(scene.tabs, 7, nullptr);
    int step = 0;
    for (auto _ : state) {
        // One frame of the slide: the clock moves on a sixtieth, then the frame is drawn.
        foundation::RunLoop::main().advance(1.0 / 60);
        scene.draw();
        if (++step == 18) {
            state.PauseTiming();
            removeFlow();
            Flow::showFromViewController(scene.tabs, 7, nullptr);
            step = 0;
            state.ResumeTiming();
        }
    }
    removeFlow();
}
BENCHMARK(BM_FlowSlideFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

graphics::Image icon(int seed) {
    graphics::Image image(80, 80, 2);
    for (int y = 0; y < 80; ++y) {
        for (int x = 0; x < 80; ++x) {
            std::uint8_t* p = image.pixel(x, y);
            p[0] = std::uint8_t((x * 3 + seed * 29) & 0xFF);
            p[1] = std::uint8_t((y * 3 + seed * 7) & 0xFF);
            p[2] = std::uint8_t(((x ^ y) + seed) & 0xFF);
            p[3] = 255;
        }
    }
    return image;
}

void BM_SuggestionsScrollFrame(benchmark::State& state) {
    Device device("registration");
    auto window = std::make_shared<ui::Window>();
    auto screen = std::make_shared<LRVCelebrityFollowViewController>(AccountPortAdapters::make());
    auto navigation = std::make_shared<ui::NavigationController>(screen);
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    std::vector<std::shared_ptr<Celebrity>> list;
    auto& cache = net::WebImageManager::sharedManager().imageCache();
    for (int i = 0; i < 100; ++i) {
        std::string url = "https://icons.lirvane.test/" + std::to_string(i) + ".png";
        cache.storeImage(std::make_shared<graphics::Image>(icon(i)), {}, url, false);
        auto celebrity = Celebrity::initWithDictionary(
            Json{{"identifier", std::to_string(1000 + i)},
                 {"displayName", "Suggested member " + std::to_string(i)},
                 {"iconFile", url},
                 {"candidateType", i % 7 == 0 ? 1 : 0}});
        celebrity->setIsSelected(i % 3 != 0);
        list.push_back(celebrity);
    }
    screen->dataSource()->setCelebrityList(list);
    auto table = screen->tableView();
    table->reloadData();
    ui::View::layoutPendingViews();
    display::Renderer renderer;
    graphics::Context frame({320, 568}, true, 2);
    const double end = 100 * 60 - table->bounds().height();
    double offset = 0;
    for (auto _ : state) {
        // A fling's frame: about 420 points a second.
        offset += 7;
        if (offset > end)
            offset = 0;
        table->setContentOffset({0, offset});
        ui::View::layoutPendingViews();
        renderer.draw(frame, *window);
    }
    state.counters["live_cells"] = double(table->numberOfLiveCells());
}
BENCHMARK(BM_SuggestionsScrollFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
