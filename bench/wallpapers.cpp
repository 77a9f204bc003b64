#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include <benchmark/benchmark.h>

#include "BenchDevice.h"

#include "app/points/GalleryCell.h"
#include "app/points/GalleryListViewController.h"
#include "app/points/PointsScenes.h"
#include "app/shell/PointsPortAdapters.h"
#include "platform/foundation/ArchiveValue.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/KeyedArchive.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageIO.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"

// The wallpaper gallery's budgets: what filling one row of the list costs besides drawing
// (three cache paths tested for their files, and a new cell for a row that is not wholly
// unlocked), the list screen's own fill of a row over 200 cached thumbnails, and decoding
// one 640×1136 full image, which the pager does off the main thread.
namespace {

namespace fs = std::filesystem;

using benchdevice::device;

std::string wallpaperJPEG(int width, int height) {
    graphics::Image image(width, height);
    std::mt19937 noise(11);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            auto* p = image.pixel(x, y);
            p[0] = static_cast<std::uint8_t>((x / 3 + (noise() & 15)));
            p[1] = static_cast<std::uint8_t>((y / 5 + (noise() & 15)));
            p[2] = static_cast<std::uint8_t>(((x ^ y) & 63) + 100);
            p[3] = 255;
        }
    }
    auto bytes = graphics::encodeJPEG(image, 0.9);
    return std::string(bytes.begin(), bytes.end());
}

// 200 records whose thumbnails are cached.
Json cachedRecords() {
    device();
    Json records = Json::array();
    const std::string thumbnail = wallpaperJPEG(180, 270);
    for (int i = 0; i < 200; ++i) {
        Json record{{"imageUrlSmall", "http://example.com/s" + std::to_string(i) + ".jpg"},
                    {"imageUrl", "http://example.com/l" + std::to_string(i) + ".jpg"}};
        const std::filesystem::path path =
            *GalleryListViewController::cachePathOfRecord(record, "imageUrlSmall");
        GalleryListViewController::storeData(thumbnail, path.parent_path().string(),
                                             path.filename().string());
        records.push_back(std::move(record));
    }
    return records;
}

void BM_GalleryRowFileTests(benchmark::State& state) {
    static const Json records = cachedRecords();
    std::size_t row = 0;
    for (auto _ : state) {
        for (std::size_t m = row * 3; m < row * 3 + 3; ++m) {
            const std::filesystem::path path =
                *GalleryListViewController::cachePathOfRecord(records[m], "imageUrlSmall");
            benchmark::DoNotOptimize(GalleryListViewController::checkDataWithPath(
                path.parent_path().string(), path.filename().string()));
        }
        row = (row + 1) % 66;
    }
}
BENCHMARK(BM_GalleryRowFileTests);

void BM_GalleryNewCell(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(
            std::make_shared<GalleryCell>(ui::TableViewCellStyle::Default, "ImageListCell"));
}
BENCHMARK(BM_GalleryNewCell);

// The list screen over 200 stored wallpapers whose thumbnails are cached and decoded, the
// first half unlocked: each iteration fills the next row as the table asks for it while
// scrolling. Every address is on a closed loopback port, so nothing leaves the machine.
void BM_GalleryListCellFill(benchmark::State& state) {
    Json records = cachedRecords();
    for (Json& record : records) {
        for (const char* key : {"imageUrlSmall", "imageUrl"}) {
            std::string url = record[key];
            record[key] = "http://127.0.0.1:9" + url.substr(url.rfind('/'));
        }
    }
    // The cache file names do not change: the thumbnails stored above stay valid.
    foundation::RunLoop::main().bindToCurrentThread();
    foundation::Config::shared().set("service.baseURL", "http://127.0.0.1:9");
    auto& defaults = foundation::UserDefaults::standard();
    defaults.setObject(
        foundation::UserDefaults::dataValue(foundation::KeyedArchiver::archivedDataWithRootObject(
            foundation::ArchiveValue::fromJson(records))),
        "wallpapers");
    defaults.setInteger(100, "release_num");
    PointsScenes::registerScenes(PointsPortAdapters::make());
    auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(
        ui::Storyboard::storyboardWithName(GalleryListViewController::kStoryboardName)
            ->instantiateViewControllerWithIdentifier(
                GalleryListViewController::kStoryboardIdentifier));
    auto screen =
        std::dynamic_pointer_cast<GalleryListViewController>(navigation->topViewController());
    auto window = std::make_shared<ui::Window>();
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    // The thumbnails decoded and the failed list request and cache pass over.
    while (screen->thumbList().size() < records.size() || screen->isUpdating()) {
        foundation::dispatch::waitForGlobalIdle();
        foundation::RunLoop::main().runPending();
    }
    auto table = screen->tableView();
    const long rows = screen->tableViewNumberOfRowsInSection(*table, 0);
    long row = 0;
    double worst = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(
            screen->tableViewCellForRowAtIndexPath(*table, ui::IndexPath::indexPathForRow(row, 0)));
        // The buttons laid out again on the next turn belong to the fill.
        foundation::RunLoop::main().runPending();
        worst = std::max(worst, std::chrono::duration<double, std::milli>(
                                    std::chrono::steady_clock::now() - start)
                                    .count());
        row = (row + 1) % rows;
    }
    state.counters["worst_ms"] = worst;
    state.counters["rows"] = double(rows);
    window.reset();
    ui::Storyboard::resetRegistry();
}
BENCHMARK(BM_GalleryListCellFill)->Unit(benchmark::kMicrosecond);

void BM_GalleryDetailDecode(benchmark::State& state) {
    device();
    const fs::path file = foundation::Sandbox::caches() / "gallery" / "bench.jpg";
    GalleryListViewController::storeData(wallpaperJPEG(640, 1136), file.parent_path(),
                                         file.filename().string());
    for (auto _ : state)
        benchmark::DoNotOptimize(graphics::decodeImageFile(file));
}
BENCHMARK(BM_GalleryDetailDecode)->Unit(benchmark::kMillisecond);

}  // namespace
