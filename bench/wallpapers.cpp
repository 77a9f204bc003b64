#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include <benchmark/benchmark.h>

#include "BenchDevice.h"

#include "app/points/GalleryCell.h"
#include "app/points/GalleryListViewController.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Sandbox.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageIO.h"

// The wallpaper gallery's budgets: what filling one row of the list costs besides drawing
// (three cache paths tested for their files, and a new cell for a row that is not wholly
// unlocked), and decoding one 640×1136 full image, which the pager does off the main thread.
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
        auto path = *GalleryListViewController::cachePathOfRecord(record, "imageUrlSmall");
        GalleryListViewController::storeData(thumbnail, path.parent_path(),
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
            auto path = GalleryListViewController::cachePathOfRecord(records[m], "imageUrlSmall");
            benchmark::DoNotOptimize(GalleryListViewController::checkDataWithPath(
                path->parent_path(), path->filename().string()));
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
