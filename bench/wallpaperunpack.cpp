#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include <benchmark/benchmark.h>

#include "BenchDevice.h"

#include "app/points/LRVHookProduct.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Timer.h"
#include "platform/kits/ZipArchive.h"
#include "support/StandInService.h"
#include "support/ZipWriter.h"

// A bought wallpaper set arrives as one archive of about 20 MB: unpacking it must stay off
// the main thread. The first benchmark is the unpacking itself (on the calling thread);
// the second runs the product's whole download-and-unpack from the stand-in service while
// the main loop keeps turning, and reports the longest the main thread was held.
namespace {

namespace fs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;

constexpr int kPictures = 10;
constexpr std::size_t kPictureBytes = 2 * 1024 * 1024;

// Ten pictures of 2 MiB that do not compress, as JPEG files do not.
const std::string& archiveBytes() {
    static const std::string bytes = [] {
        std::mt19937_64 random(7);
        testsupport::ZipWriter zip;
        zip.addFolder("summer");
        for (int n = 0; n < kPictures; ++n) {
            std::string picture(kPictureBytes, '\0');
            for (std::size_t i = 0; i + 8 <= picture.size(); i += 8) {
                const std::uint64_t word = random();
                std::memcpy(&picture[i], &word, 8);
            }
            zip.addFile("summer/wallpaper" + std::to_string(n) + ".jpg", std::move(picture));
        }
        return zip.finish();
    }();
    return bytes;
}

fs::path archiveFile() {
    static const fs::path path = [] {
        fs::path file = benchdevice::device().root / "summer.zip";
        std::ofstream(file, std::ios::binary) << archiveBytes();
        return file;
    }();
    return path;
}

void BM_UnpackWallpaperArchive20MB(benchmark::State& state) {
    const fs::path archive = archiveFile();
    const fs::path target = benchdevice::device().root / "unpacked";
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(target);
        fs::create_directories(target);
        state.ResumeTiming();
        foundation::Error error;
        if (!kits::ZipArchive::unzipFileAtPath(archive, target, "summer", kits::ZipLimits{},
                                               &error))
            state.SkipWithError(error.localizedDescription().c_str());
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(kPictures * kPictureBytes));
    state.counters["archive_MB"] = double(archiveBytes().size()) / 1e6;
}
BENCHMARK(BM_UnpackWallpaperArchive20MB)->Unit(benchmark::kMillisecond)->UseRealTime();

testsupport::StandInService& service() {
    static auto* s = [] {
        auto* created = new testsupport::StandInService();
        created->route("GET", "/shop-contents/w-1/summer.zip",
                       testsupport::CannedResponse::text(archiveBytes(), "application/zip"));
        return created;
    }();
    return *s;
}

void BM_DownloadAndUnpackMainThreadStall(benchmark::State& state) {
    benchdevice::device();
    auto& loop = foundation::RunLoop::main();
    loop.bindToCurrentThread();
    auto product = std::make_shared<LRVHookProduct>("w-1", 9);
    product->changeStatusWithJSON(
        Json{{"contentsUrl", service().url("/shop-contents/w-1/summer.zip")}});
    double longestStall = 0;
    for (auto _ : state) {
        bool done = false;
        bool failed = false;
        // A timer every millisecond: the gap between its turns is how long the main
        // thread was held by anything else.
        auto last = SteadyClock::now();
        double stall = 0;
        auto ticker = foundation::Timer::scheduledTimer(0.001, true, [&](foundation::Timer&) {
            auto now = SteadyClock::now();
            stall = std::max(stall, std::chrono::duration<double, std::milli>(now - last).count());
            last = now;
        });
        product->downloadWallPaperWithCompletion(
            [&](const std::vector<std::string>&) { done = true; },
            [&](const foundation::Error&) { failed = done = true; });
        loop.runUntil([&] { return done; }, 60.0);
        ticker->invalidate();
        if (failed)
            state.SkipWithError("the wallpapers did not unpack");
        longestStall = std::max(longestStall, stall);
    }
    state.counters["main_longest_stall_ms"] = longestStall;
}
BENCHMARK(BM_DownloadAndUnpackMainThreadStall)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
