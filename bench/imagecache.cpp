#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include <benchmark/benchmark.h>

#include "BenchDevice.h"

#include "app/service/ImageCacheManager.h"
#include "app/service/Post.h"
#include "app/timeline/TimelineDataManager.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Sandbox.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageIO.h"

// The image caches and the per-member lists as the screens use them: a memory hit and a
// disk hit of a 640×640 photo, pruning a folder of 2,000 files back to 10 MiB, and
// reading a timeline file of 200 posts with their users and comments.
namespace {

namespace fs = std::filesystem;

using benchdevice::device;

// A photo-like 640×640 JPEG (smooth gradients and some texture).
std::string photoJPEG() {
    graphics::Image image(640, 640);
    std::mt19937 noise(7);
    for (int y = 0; y < 640; ++y) {
        for (int x = 0; x < 640; ++x) {
            auto* p = image.pixel(x, y);
            p[0] = static_cast<std::uint8_t>((x + (noise() & 15)) / 3);
            p[1] = static_cast<std::uint8_t>((y + (noise() & 15)) / 3);
            p[2] = static_cast<std::uint8_t>(((x ^ y) & 63) + 100);
            p[3] = 255;
        }
    }
    auto bytes = graphics::encodeJPEG(image, 0.9);
    return std::string(bytes.begin(), bytes.end());
}

void BM_MemoryHit(benchmark::State& state) {
    device();
    auto& cache = ImageCacheManager::sharedInstance();
    const std::string url = "https://images.example.com/users/1234/icon_640.jpg";
    cache.storeImage(std::make_shared<const graphics::Image>(640, 640), "", url);
    for (auto _ : state)
        benchmark::DoNotOptimize(cache.cachedImageWithURL(url));
}
BENCHMARK(BM_MemoryHit);

void BM_DiskHit640(benchmark::State& state) {
    device();
    auto& cache = ImageCacheManager::sharedInstance();
    const std::string url = "https://images.example.com/posts/99/photo_640.jpg";
    const std::string bytes = photoJPEG();
    foundation::FileManager::writeToFile(bytes, cache.pathForKey(*cache.keyForURL(url)), true);
    for (auto _ : state) {
        cache.clearMemoryCache();
        benchmark::DoNotOptimize(cache.cachedImageWithURL(url));
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_DiskHit640)->Unit(benchmark::kMillisecond);

void BM_Prune2000Files(benchmark::State& state) {
    device();
    auto& cache = ImageCacheManager::sharedInstance();
    const fs::path folder = cache.cacheFolder();
    const std::string body(8 * 1024, 'x');  // 2,000 × 8 KiB = 15.6 MiB
    for (auto _ : state) {
        state.PauseTiming();
        cache.deleteAllCacheFiles();
        auto now = fs::file_time_type::clock::now();
        for (int i = 0; i < 2000; ++i) {
            auto key = *cache.keyForURL("https://images.example.com/" + std::to_string(i));
            auto path = cache.pathForKey(key);
            foundation::FileManager::writeToFile(body, path, false);
            fs::last_write_time(path, now - std::chrono::seconds(i));
        }
        state.ResumeTiming();
        cache.deleteOldCacheFiles();
    }
    cache.deleteAllCacheFiles();
}
BENCHMARK(BM_Prune2000Files)->Unit(benchmark::kMillisecond)->Iterations(10);

Json user(int id) {
    return Json{{"identifier", id},
                {"userID", "user" + std::to_string(id)},
                {"displayName", "User " + std::to_string(id)},
                {"lirvaneId", "lirvane_" + std::to_string(id)},
                {"iconFile", "https://images.example.com/icons/" + std::to_string(id) + ".jpg"},
                {"followersCount", id * 3},
                {"followsCount", id * 2},
                {"photosCount", id},
                {"description", "A few words about this member, with a #hashtag."},
                {"userType", 1}};
}

Json post(int id) {
    Json comments = Json::array();
    for (int c = 0; c < 3; ++c) {
        comments.push_back({{"identifier", id * 10 + c},
                            {"comment", "Lovely colours! @friend"},
                            {"likeCount", c},
                            {"user", user(1000 + c)},
                            {"created", "2026-01-01 12:00:00"}});
    }
    return Json{{"identifier", id},
                {"text", "Sunset over the bay #sunset #sea"},
                {"commentsCount", 3},
                {"comments", comments},
                {"created", "2026-01-01 12:00:00"},
                {"likeCount", 42},
                {"viewCount", 420},
                {"photos", {"https://images.example.com/posts/" + std::to_string(id) + ".jpg"}},
                {"shareURL", "https://lirvane.example.com/p/" + std::to_string(id)},
                {"user", user(id % 40)},
                {"myLike", id % 2}};
}

void BM_ReadTimeline200(benchmark::State& state) {
    device();
    auto& timeline = TimelineDataManager::sharedManager();
    timeline.timeLineItems().clear();
    for (int i = 0; i < 200; ++i)
        timeline.timeLineItems().push_back(Post::initWithDictionary(post(i)));
    timeline.saveArchive();
    for (auto _ : state) {
        timeline.setManagedData(nullptr);
        benchmark::DoNotOptimize(timeline.timeLineItems().size());
    }
    state.counters["fileBytes"] = static_cast<double>(fs::file_size(*timeline.filePath()));
}
BENCHMARK(BM_ReadTimeline200)->Unit(benchmark::kMillisecond);

}  // namespace
