// The popular screens' budgets: the popular grid and the post-list grid of 300 posts
// scroll at 60 frames a second (each frame: move the table 12 points, lay out the rows
// that come into view with their photos from the image cache, draw the window at 640 ×
// 1136) on one core, and the same on two (run under `taskset -c 0` and `-c 0,1`); a
// keystroke in the hashtag search over 5,000 records (query and table reload) takes under
// 5 ms. The photos are 208-pixel JPEG thumbnails in the image cache's files, so rows read
// them from disk as a scrolling person meets them.
#include <chrono>
#include <ctime>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/service/ImageCacheManager.h"
#include "app/service/Post.h"
#include "app/shell/TimelinePortAdapters.h"
#include "app/social/LRVHashtag.h"
#include "app/social/LRVPostManagerProtocol.h"
#include "app/timeline/LikePostViewController.h"
#include "app/timeline/PopularDataManager.h"
#include "app/timeline/PublicViewController.h"
#include "app/timeline/TimelineScenes.h"
#include "platform/display/Renderer.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/CompilerWarnings.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Shared.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/ImageIO.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"

namespace {

namespace fs = std::filesystem;

void useFreshSandbox() {
    static fs::path root;
    if (!root.empty())
        fs::remove_all(root);
    root = fs::temp_directory_path() /
           ("lirvane-bench-popular-" + std::to_string(std::random_device{}()));
    fs::create_directories(root);
    foundation::Sandbox::setHome(root);
    foundation::resetSharedInstances();
    foundation::RunLoop::main().bindToCurrentThread();
    foundation::RunLoop::main().reset();
}

graphics::Image thumbnail(int seed) {
    graphics::Image image(208, 208);
    for (int y = 0; y < 208; ++y) {
        for (int x = 0; x < 208; ++x) {
            std::uint8_t* p = image.pixel(x, y);
            p[0] = std::uint8_t((x + seed * 37) & 0xFF);
            p[1] = std::uint8_t((y * 2 + seed * 11) & 0xFF);
            p[2] = std::uint8_t(((x ^ y) + seed * 5) & 0xFF);
            p[3] = 255;
        }
    }
    image.setScale(2);
    return image;
}

// 300 posts whose first photos are files of the image cache (none in memory).
std::vector<std::shared_ptr<Post>> postsWithCachedPhotos() {
    auto& cache = ImageCacheManager::sharedInstance();
    std::vector<std::shared_ptr<Post>> posts;
    for (int i = 0; i < 300; ++i) {
        const std::string url = "https://photos.example/p/" + std::to_string(i) + ".jpg";
        auto image = std::make_shared<const graphics::Image>(thumbnail(i));
        auto jpeg = graphics::encodeJPEG(*image, 0.8);
        cache.storeImage(image, std::string(jpeg.begin(), jpeg.end()), url);
        posts.push_back(Post::initWithDictionary(
            {{"identifier", 1000 - i}, {"photos", {url, url}}, {"user", {{"identifier", 5}}}}));
    }
    foundation::dispatch::waitForGlobalIdle();
    cache.clearMemoryCache();
    return posts;
}

// A source that already holds its posts.
class HeldPosts : public LRVPostManagerProtocol {
  public:
    explicit HeldPosts(Posts posts) : posts_(std::move(posts)) {}
    void getPostsNextPage(Success success, Failure) override {
        if (success)
            success();
    }
    void reloadPhotos(Success success, Failure failure) override {
        getPostsNextPage(std::move(success), std::move(failure));
    }
    std::string title() const override { return "#bench"; }
    Posts& posts() override { return posts_; }
    bool isLoading() const override { return false; }
    bool isLastPage() const override { return true; }

  private:
    Posts posts_;
};

std::shared_ptr<ui::Window> windowWith(const std::shared_ptr<ui::ViewController>& screen) {
    auto navigation = std::make_shared<ui::NavigationController>(screen);
    auto tabs = std::make_shared<ui::TabBarController>();
    tabs->setViewControllers({navigation}, false);
    auto window = std::make_shared<ui::Window>();
    window->setRootViewController(tabs);
    window->makeKeyAndVisible();
    foundation::RunLoop::main().runPending();
    return window;
}

double threadMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Scrolls the table down and up through the whole list, one frame per iteration. The
// slowest frame is reported in wall time and in this thread's CPU time (a loaded machine
// preempts the wall time).
void scrollFrames(benchmark::State& state, ui::Window& window, ui::TableView& table) {
    display::Renderer renderer;
    graphics::Context context(graphics::Size{320, 568}, true, 2);
    double y = 0;
    double step = 12;
    // The screen is on show before the finger moves: its first frame is not a scroll.
    ui::View::layoutPendingViews();
    foundation::RunLoop::main().runPending();
    renderer.draw(context, window);
    double worst = 0;
    double worstCPU = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const double startCPU = threadMilliseconds();
        const double bottom = table.contentSize().height - table.bounds().height();
        y += step;
        if (y > bottom || y < 0) {
            step = -step;
            y += 2 * step;
        }
        table.setContentOffset({0, y});
        ui::View::layoutPendingViews();
        foundation::RunLoop::main().runPending();
        renderer.draw(context, window);
        benchmark::DoNotOptimize(context.cairo());
        worstCPU = std::max(worstCPU, threadMilliseconds() - startCPU);
        worst = std::max(worst, std::chrono::duration<double, std::milli>(
                                    std::chrono::steady_clock::now() - start)
                                    .count());
    }
    state.counters["fps"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["worst_ms"] = worst;
    state.counters["worst_cpu_ms"] = worstCPU;
    state.counters["rows_on_screen"] = double(table.visibleCells().size());
}

void BM_PopularGridScroll300(benchmark::State& state) {
    useFreshSandbox();
    PopularDataManager::sharedManager().populars() = postsWithCachedPhotos();
    TimelineScenes::registerScenes(TimelinePortAdapters::make());
    auto screen = std::dynamic_pointer_cast<PublicViewController>(
        ui::Storyboard::storyboardWithName("MainStoryboard")
            ->instantiateViewControllerWithIdentifier("Public"));
    screen->setSelectedIndex(PublicViewController::kPopularTab);
    auto window = windowWith(screen);
    scrollFrames(state, *window, *screen->tableView());
    ui::Storyboard::resetRegistry();
}
BENCHMARK(BM_PopularGridScroll300)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PostListGridScroll300(benchmark::State& state) {
    useFreshSandbox();
    TimelineScenes::registerScenes(TimelinePortAdapters::make());
    auto screen = LikePostViewController::newFromStoryboad();
    screen->setPostManager(std::make_shared<HeldPosts>(postsWithCachedPhotos()));
    auto window = windowWith(screen);
    scrollFrames(state, *window, *screen->tableView());
    ui::Storyboard::resetRegistry();
}
BENCHMARK(BM_PostListGridScroll300)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HashtagSearchKeystroke5000(benchmark::State& state) {
    useFreshSandbox();
    std::mt19937 random(7);
    const char* stems[] = {"sun", "moon", "cat", "food", "travel", "night", "sea", "flower"};
    for (int i = 0; i < 5000; ++i) {
        LIRVANE_GCC12_STRING_BOUNDS_BEGIN
        std::string tag = "#" + std::string(stems[random() % 8]);
        LIRVANE_GCC12_STRING_BOUNDS_END
        tag += std::to_string(random() % 100000);
        if (i % 3 == 0)
            tag[1] = char(std::toupper(tag[1]));
        LRVHashtag::createOrUpdate(tag, 1 + static_cast<int>(random() % 7));
    }
    TimelineScenes::registerScenes(TimelinePortAdapters::make());
    auto screen = std::dynamic_pointer_cast<PublicViewController>(
        ui::Storyboard::storyboardWithName("MainStoryboard")
            ->instantiateViewControllerWithIdentifier("Public"));
    screen->setSelectedIndex(PublicViewController::kLatestTab);
    auto window = windowWith(screen);
    auto bar = screen->searchBar();
    const std::string typed[] = {"s", "su", "sun", "sun1", "sun12", "sun1", "sun", "su"};
    std::size_t i = 0;
    for (auto _ : state) {
        screen->searchBar(*bar, typed[i++ % 8]);
        ui::View::layoutPendingViews();
        benchmark::DoNotOptimize(screen->tableView()->visibleCells().size());
    }
    ui::Storyboard::resetRegistry();
}
BENCHMARK(BM_HashtagSearchKeystroke5000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
