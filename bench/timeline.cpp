// The timeline's budgets: a post row's height once its text is in the text-measure cache
// (display text included) under 20 µs on one core; scrolling 200 posts, table layout plus
// the cells' set-up and drawing, within a frame (16.7 ms) on one core and on two, with the
// photos already in the web-image cache; and scrolling 1,000 posts with their photos read
// from the disk cache, where resident memory after post 1,000 stays within 8 MiB of that
// after post 200 (counters `rss_after_200_mib`, `rss_after_1000_mib`, `growth_mib`).
#include <sched.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "BenchDevice.h"

#include "app/service/Post.h"
#include "app/shell/TimelinePortAdapters.h"
#include "app/timeline/TimelinePorts.h"
#include "app/timeline/TimelineViewCell.h"
#include "platform/display/Renderer.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageIO.h"
#include "platform/net/WebImageCache.h"
#include "platform/net/WebImageManager.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

namespace {

// Photos are served from the web-image cache; a miss would fail at once on a closed
// loopback port rather than leave the machine.
std::string photoURL(int i) {
    return "http://127.0.0.1:9/posts/" + std::to_string(1000 + i) + "/photo_640.jpg";
}

std::shared_ptr<Post> post(int i, bool withPhoto = false) {
    Json json = {
        {"identifier", 1000 + i},
        {"user", {{"identifier", 10 + i % 7}, {"displayName", "Member " + std::to_string(i)}}},
        {"viewCount", 1234 * i},
        {"likeCount", i % 5},
        {"commentsCount", i % 9}};
    if (i % 3 == 0) {
        json["mentionText"] = "with <-{{->id" + std::to_string(10 + i % 7) +
                              "<-}}-> at the park #spring #walk " + std::to_string(i);
        json["mentionUsers"] =
            Json::array({{{"identifier", 10 + i % 7}, {"displayName", "Friend"}}});
    } else {
        json["text"] = "A quiet morning by the river, photo " + std::to_string(i) +
                       " #morning http://example.com/" + std::to_string(i);
    }
    if (withPhoto)
        json["photos"] = Json::array({photoURL(i) + "?s=150", photoURL(i)});
    return Post::initWithDictionary(json);
}

// The usage log the shell gives the timeline's cells.
std::shared_ptr<UsageLogPort> cellLog() {
    static const auto log = TimelinePortAdapters::make().usageLog;
    return log;
}

void BM_PostRowHeight(benchmark::State& state) {
    auto cell =
        std::make_shared<TimelineViewCell>(ui::TableViewCellStyle::Default, "Cell", cellLog());
    cell->awakeFromNib();
    std::vector<std::shared_ptr<Post>> posts;
    for (int i = 0; i < 64; ++i)
        posts.push_back(post(i));
    for (const auto& p : posts)
        cell->heightForPost(*p);  // warms the text-measure cache
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(cell->heightForPost(*posts[i++ % posts.size()]));
    }
}
BENCHMARK(BM_PostRowHeight)->Unit(benchmark::kMicrosecond);

class Source : public ui::TableViewDataSource, public ui::TableViewDelegate {
  public:
    std::vector<std::shared_ptr<Post>> posts;
    std::shared_ptr<TimelineViewCell> measure =
        std::make_shared<TimelineViewCell>(ui::TableViewCellStyle::Default, "Cell", cellLog());
    long tableViewNumberOfRowsInSection(ui::TableView&, long) override {
        return static_cast<long>(posts.size());
    }
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& table, const ui::IndexPath& indexPath) override {
        auto cell = std::dynamic_pointer_cast<TimelineViewCell>(
            table.dequeueReusableCellWithIdentifier("Cell", indexPath));
        cell->setPost(posts[indexPath.row], indexPath, true);
        return cell;
    }
    double tableViewHeightForRowAtIndexPath(ui::TableView&,
                                            const ui::IndexPath& indexPath) override {
        return measure->heightForPost(*posts[indexPath.row]);
    }
};

std::shared_ptr<ui::TableView> timelineTable(const std::shared_ptr<Source>& source) {
    auto table =
        std::make_shared<ui::TableView>(ui::Rect(0, 0, 320, 504), ui::TableViewStyle::Plain);
    table->registerPrototype("Cell", [] {
        return std::make_shared<TimelineViewCell>(ui::TableViewCellStyle::Default, "Cell",
                                                  cellLog());
    });
    table->setDataSource(source);
    table->setDelegate(source);
    table->reloadData();
    table->layoutIfNeeded();
    return table;
}

// One frame: a step of the scroll, the layout and the drawing of what shows.
void frame(ui::TableView& table, display::Renderer& renderer, double& offset) {
    offset += 40;
    if (offset > table.contentSize().height - 504)
        offset = 0;
    table.setContentOffset({0, offset});
    table.layoutIfNeeded();
    graphics::Context context({320, 504}, true, 2);
    renderer.draw(context, table);
}

void BM_ScrollTwoHundredPosts(benchmark::State& state) {
    auto source = std::make_shared<Source>();
    for (int i = 0; i < 200; ++i)
        source->posts.push_back(post(i));
    auto table = timelineTable(source);
    display::Renderer renderer;
    double offset = 0;
    for (auto _ : state)
        frame(*table, renderer, offset);
}
BENCHMARK(BM_ScrollTwoHundredPosts)->Unit(benchmark::kMillisecond);

// A photo-like 640×640 JPEG, as the service sends them.
const std::string& photoJPEG() {
    static const std::string bytes = [] {
        graphics::Image image(640, 640);
        for (int y = 0; y < 640; ++y) {
            for (int x = 0; x < 640; ++x) {
                auto* p = image.pixel(x, y);
                p[0] = static_cast<std::uint8_t>(x / 3);
                p[1] = static_cast<std::uint8_t>(y / 3);
                p[2] = static_cast<std::uint8_t>(((x ^ y) & 63) + 100);
                p[3] = 255;
            }
        }
        auto encoded = graphics::encodeJPEG(image, 0.85);
        return std::string(encoded.begin(), encoded.end());
    }();
    return bytes;
}

// Keeps the process on the first `count` processors of those it may use, for one scope.
class Cores {
  public:
    explicit Cores(int count) {
        ::sched_getaffinity(0, sizeof before_, &before_);
        cpu_set_t only;
        CPU_ZERO(&only);
        for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < count; ++cpu) {
            if (CPU_ISSET(cpu, &before_)) {
                CPU_SET(cpu, &only);
                ++taken;
            }
        }
        ::sched_setaffinity(0, sizeof only, &only);
    }
    ~Cores() { ::sched_setaffinity(0, sizeof before_, &before_); }
    Cores(const Cores&) = delete;
    Cores& operator=(const Cores&) = delete;

  private:
    cpu_set_t before_{};
};

// Lets the loader's disk reads and decodes finish and hand their pictures to the cells
// that show.
void settle(ui::TableView& table) {
    foundation::RunLoop::main().runUntil(
        [&] {
            for (const auto& cell : table.visibleCells()) {
                auto post = std::dynamic_pointer_cast<TimelineViewCell>(cell);
                if (post && post->photoImageView() && post->photoImageView()->image().empty())
                    return false;
            }
            return true;
        },
        10);
}

// Every post's photo in the disk cache, memory holding what its byte limit allows.
void cachePhotos(int count) {
    auto& cache = net::WebImageManager::sharedManager().imageCache();
    for (int i = 0; i < count; ++i) {
        const auto path = cache.cachePathForKey(photoURL(i));
        if (!std::filesystem::exists(path))
            foundation::FileManager::writeToFile(photoJPEG(), path, false);
    }
    cache.clearMemory();
}

// A frame includes what the process does for it on the cores it has: the disk reads and
// decodes of the photos coming into view run on its other threads, and the frame waits
// for them.
void BM_ScrollTwoHundredCachedPhotos(benchmark::State& state) {
    benchdevice::device();
    foundation::RunLoop::main().bindToCurrentThread();
    cachePhotos(200);
    auto source = std::make_shared<Source>();
    for (int i = 0; i < 200; ++i)
        source->posts.push_back(post(i, true));
    const Cores cores(static_cast<int>(state.range(0)));
    auto table = timelineTable(source);
    settle(*table);
    display::Renderer renderer;
    double offset = 0;
    std::size_t shown = 0, cells = 0;
    for (auto _ : state) {
        frame(*table, renderer, offset);
        settle(*table);
        for (const auto& cell : table->visibleCells()) {
            auto row = std::dynamic_pointer_cast<TimelineViewCell>(cell);
            shown += row && !row->photoImageView()->image().empty();
            ++cells;
        }
    }
    state.counters["photos_shown"] = cells ? static_cast<double>(shown) / cells : 0;
}
BENCHMARK(BM_ScrollTwoHundredCachedPhotos)
    ->Arg(1)
    ->Arg(2)
    ->ArgName("cores")
    ->Unit(benchmark::kMillisecond);

double residentMiB() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) /
           (1024.0 * 1024.0);
}

void BM_ScrollThousandPostsMemory(benchmark::State& state) {
    benchdevice::device();
    foundation::RunLoop::main().bindToCurrentThread();
    auto& cache = net::WebImageManager::sharedManager().imageCache();
    for (auto _ : state) {
        cachePhotos(1000);
        auto source = std::make_shared<Source>();
        for (int i = 0; i < 1000; ++i)
            source->posts.push_back(post(i, true));
        auto table = timelineTable(source);
        display::Renderer renderer;
        double offset = 0;
        double after200 = 0;
        std::size_t mostCells = 0;
        auto rowTop = [&](int row) {
            return table->rectForRowAtIndexPath(ui::IndexPath::indexPathForRow(row, 0)).origin.y;
        };
        // The scroll ends when the last post is on screen.
        const double mark200 = rowTop(199), end = table->contentSize().height - 504 - 40;
        bool marked = false;
        while (offset < end) {
            frame(*table, renderer, offset);
            settle(*table);
            mostCells = std::max(mostCells, table->visibleCells().size());
            if (!marked && offset >= mark200) {
                after200 = residentMiB();
                marked = true;
            }
        }
        const double after1000 = residentMiB();
        state.counters["rss_after_200_mib"] = after200;
        state.counters["rss_after_1000_mib"] = after1000;
        state.counters["growth_mib"] = after1000 - after200;
        state.counters["most_cells"] = static_cast<double>(mostCells);
        state.counters["memory_cache_mib"] =
            static_cast<double>(cache.memoryCost()) / (1024.0 * 1024.0);
    }
}
BENCHMARK(BM_ScrollThousandPostsMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
