// The filter list and packages: loading "filters.dat" of 300 filters, merging a remote
// list of 300, installing a 5 MiB package of 40 pictures (unpacked and thumbnailed on a
// worker), and how long the main thread is held while a package downloads and installs.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>

#include <time.h>

#include "app/filters/DownloadManager.h"
#include "app/filters/FiltersManager.h"
#include "app/filters/LirvaneFilter.h"
#include "platform/foundation/CompilerWarnings.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/KeyedArchive.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Shared.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageIO.h"
#include "support/FilterStorage.h"
#include "support/StandInService.h"
#include "support/TestFixture.h"
#include "support/ZipWriter.h"

namespace {

namespace fs = std::filesystem;

// CPU time used by the calling thread alone, in milliseconds: 2 s and 500,000,000 ns give 2,500.
// Time in which the thread sleeps or is preempted does not count, and only the difference of two
// readings taken on the same thread means anything.
double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

void useFreshSandbox() {
    // Kept between calls, so that each call can remove the folder of the benchmark before it. On
    // the first call it is empty and nothing is removed.
    static fs::path root;
    if (!root.empty())
        fs::remove_all(root);
    root = testsupport::makeTemporaryFolder("lirvane-bench-filters");
    foundation::Sandbox::setHome(root);
    // Comes after setHome, so that shared objects made from here on start with the new home and
    // not with the last benchmark's.
    foundation::resetSharedInstances();
}

// One filter as the list's JSON has it. Names, folders and URLs are derived from the identifier,
// so two calls with the same identifier differ in the version alone, which is what the merge
// benchmarks rely on.
LIRVANE_GCC12_STRING_BOUNDS_BEGIN
Json listEntry(int identifier, int version) {
    // The same six steps go into both recipes, so a list of 300 filters carries 300 × 2 × 6 =
    // 3,600 steps.
    Json steps = Json::array();
    for (int s = 0; s < 6; ++s)
        steps.push_back({{"type", "ToneCurve"},
                         {"params", {{"rgb", Json::array({0, 0, 128, 140, 255, 255})}}}});
    return {
        {"identifier", identifier},
        {"name", "Filter " + std::to_string(identifier)},
        {"version", version},
        {"download", 1},
        {"directoryName", "f" + std::to_string(identifier)},
        {"fileURL", "https://storage.example/f" + std::to_string(identifier) + ".zip"},
        {"fileMd5", std::string(32, 'a')},
        {"keyStr", "k" + std::to_string(identifier)},
        {"thumbnails",
         {{"URL", "https://storage.example/t.zip"},
          {"fileNames", Json::array({"t" + std::to_string(identifier) + ".png"})}}},
        {"recipes", Json::array({Json{{"recipe", steps}}, Json{{"recipe", steps}, {"face", 1}}})}};
}
LIRVANE_GCC12_STRING_BOUNDS_END

FiltersManager::FilterList makeList(int count, int versionOffset, unsigned seed) {
    // Identifiers run from 1 to count. Every third filter, starting with the first, has its
    // version raised by versionOffset: with 300 filters and an offset of 1, 100 are at version 2
    // and 200 at version 1. An offset of 0 leaves them all at version 1.
    FiltersManager::FilterList list;
    for (int i = 0; i < count; ++i)
        list.push_back(
            LirvaneFilter::initWithDictionary(listEntry(i + 1, 1 + (i % 3 == 0) * versionOffset)));
    // The fixed seed repeats the order on each run. Different seeds for the local and the remote
    // list keep equal filters from standing at equal positions.
    std::shuffle(list.begin(), list.end(), std::mt19937(seed));
    return list;
}

void BM_LoadFiltersDat300(benchmark::State& state) {
    useFreshSandbox();
    // Written once, before the loop, and only after useFreshSandbox has set the home that the file
    // belongs to.
    foundation::KeyedArchiver::archiveRootObject(foundation::ArchiveValue(makeList(300, 0, 1)),
                                                 FiltersManager::filePath());
    for (auto _ : state) {
        state.PauseTiming();
        // Drops the manager outside the timing, so that the timed call has to make a new one.
        // Without this, rounds after the first would only ask an existing manager for its list.
        foundation::Shared<FiltersManager>::reset();
        state.ResumeTiming();
        benchmark::DoNotOptimize(FiltersManager::sharedManager().filters().size());
    }
}
BENCHMARK(BM_LoadFiltersDat300)->Unit(benchmark::kMillisecond);

void BM_Merge300(benchmark::State& state) {
    const bool changed = state.range(0) != 0;
    // Local holds identifiers 1 to 300, remote 1 to 290 plus ten new ones from 1000 to 1009. So a
    // merge meets filters that are unchanged, newer (97 of the 290), gone from the remote list
    // (291 to 300) and new.
    const auto local = makeList(300, 0, 1);
    auto remote = makeList(290, 1, 2);
    for (int i = 0; i < 10; ++i)
        remote.push_back(LirvaneFilter::initWithDictionary(listEntry(1000 + i, 1)));
    for (auto _ : state)
        benchmark::DoNotOptimize(FiltersManager::mergedFilters(local, remote, changed));
}
BENCHMARK(BM_Merge300)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The whole merge step: merged list in place, observers told, list archived to disk.
void BM_SyncFilterData300(benchmark::State& state) {
    useFreshSandbox();
    const auto remote = makeList(300, 1, 2);
    for (auto _ : state) {
        state.PauseTiming();
        // Puts a newly made list at version 1 back before each round. Otherwise the second round
        // would merge into the result of the first and find no newer versions.
        FiltersManager::sharedManager().setFilters(makeList(300, 0, 1));
        state.ResumeTiming();
        FiltersManager::sharedManager().syncFilterData(remote);
    }
}
BENCHMARK(BM_SyncFilterData300)->Unit(benchmark::kMillisecond);

// 40 pictures of noise (which does not compress), about 5 MiB together.
const std::string& package5MiB() {
    // Built on the first call and kept, so that later callers get the same bytes, and with them
    // the same MD5, without paying for the encoding again.
    static const std::string archive = [] {
        testsupport::ZipWriter zip;
        std::mt19937 random(7);
        int index = 0;
        for (const char* folder :
             {"pkg/11/normal/", "pkg/11/face/", "pkg/34/normal/", "pkg/34/face/"}) {
            // The names p0 to p9 start again in each folder, so a picture is told apart by its
            // full path only: 4 folders × 10 names are 40 entries.
            for (int i = 0; i < 10; ++i, ++index) {
                graphics::Image image(200, 200);
                for (std::size_t p = 0; p < image.pixels().size(); ++p)
                    image.data()[p] = static_cast<std::uint8_t>(random());
                const auto png = graphics::encodePNG(image);
                // Stored, not deflated: PNG data is compressed already.
                zip.addFile(std::string(folder) + "p" + std::to_string(i) + ".png",
                            std::string(png.begin(), png.end()), {.stored = true});
            }
        }
        return zip.finish();
    }();
    return archive;
}

void BM_InstallPackage5MiB(benchmark::State& state) {
    useFreshSandbox();
    const std::string& archive = package5MiB();
    // Computed before the loop, so that the timing holds only what installPackage does itself.
    const std::string md5 = testsupport::md5Hex(archive);
    const fs::path path = foundation::Sandbox::tmp() / "pkg.zip";
    const fs::path destination = foundation::Sandbox::caches() / "filters/low";
    for (auto _ : state) {
        state.PauseTiming();
        // Written anew before each round and outside the timing, so that an installation starts
        // from a whole archive whatever the last one did with the file.
        foundation::FileManager::writeToFile(archive, path, false);
        state.ResumeTiming();
        if (!DownloadManager::installPackage(path, "pkg", md5, destination))
            state.SkipWithError("install failed");
    }
    state.counters["archiveMiB"] = static_cast<double>(archive.size()) / (1 << 20);
}
// Wall time, so that waiting for the disk or for another thread counts too.
BENCHMARK(BM_InstallPackage5MiB)->Unit(benchmark::kMillisecond)->UseRealTime();

// A download through the stand-in service while the main thread spins its run loop: the
// longest gap between two turns of the loop is the longest the main thread was held.
void BM_MainThreadDuringDownload(benchmark::State& state) {
    useFreshSandbox();
    // The loop's turns run on this thread, so threadCpuMs, called from the tick, reads the CPU
    // time of the thread being watched.
    foundation::RunLoop::main().bindToCurrentThread();
    testsupport::StandInService service;
    testsupport::FilterStorage storage(service);
    const std::string url = storage.servePackage("pkg", package5MiB());
    auto filter =
        LirvaneFilter::initWithDictionary(Json{{"identifier", 1},
                                               {"download", 1},
                                               {"directoryName", "pkg"},
                                               {"fileURL", url},
                                               {"fileMd5", testsupport::md5Hex(package5MiB())}});
    // Both maxima are declared outside the loop and so cover all rounds together, not the last one
    // alone.
    double longest = 0;
    double longestWork = 0;
    for (auto _ : state) {
        FiltersManager::sharedManager().setFilters({filter});
        bool done = false;
        bool ok = false;
        // Read before the download is started: the first gap therefore includes the time that
        // startDownload itself takes on this thread.
        auto last = std::chrono::steady_clock::now();
        double lastCpu = threadCpuMs();
        // Posts itself again until done, and each run measures the time since the run before. It
        // is a named std::function because the lambda has to refer to itself.
        std::function<void()> tick = [&] {
            const auto now = std::chrono::steady_clock::now();
            const double cpu = threadCpuMs();
            longest =
                std::max(longest, std::chrono::duration<double, std::milli>(now - last).count());
            longestWork = std::max(longestWork, cpu - lastCpu);
            last = now;
            lastCpu = cpu;
            if (!done)
                foundation::dispatch::main(tick);
        };
        foundation::dispatch::main(tick);
        FiltersManager::sharedManager().downloadManager()->startDownload(
            filter, nullptr, [&](bool success, const auto&) {
                // Set before done, because done is what ends the wait.
                ok = success;
                done = true;
            });
        foundation::RunLoop::main().runUntil([&] { return done; }, 60);
        // When done turns true, one tick may still be queued, and it refers to this round's
        // locals. It has to run before they go out of scope; seeing done, it does not post itself
        // again.
        foundation::RunLoop::main().runPending();
        // Also still false if the wait reached its limit before the callback came.
        if (!ok)
            state.SkipWithError("download failed");
    }
    // Wall time between two turns (includes the thread being preempted on a busy machine)
    // and the main thread's own CPU time between two turns.
    state.counters["longestMainGapMs"] = longest;
    state.counters["longestMainWorkMs"] = longestWork;
}
// A maximum tends to grow with the number of rounds, so the count is fixed to keep runs
// comparable.
BENCHMARK(BM_MainThreadDuringDownload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

namespace {

// The same loop with nothing else to do: what the machine itself holds the thread for.
void BM_MainThreadIdleBaseline(benchmark::State& state) {
    foundation::RunLoop::main().bindToCurrentThread();
    double longest = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto last = start;
        bool done = false;
        std::function<void()> tick = [&] {
            const auto now = std::chrono::steady_clock::now();
            longest =
                std::max(longest, std::chrono::duration<double, std::milli>(now - last).count());
            last = now;
            // The clock ends the round after half a second. The tick that sets done does not post
            // itself again, so no tick is left in the queue when the locals go.
            done = now - start > std::chrono::milliseconds(500);
            if (!done)
                foundation::dispatch::main(tick);
        };
        foundation::dispatch::main(tick);
        foundation::RunLoop::main().runUntil([&] { return done; }, 60);
    }
    state.counters["longestMainGapMs"] = longest;
}
BENCHMARK(BM_MainThreadIdleBaseline)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

namespace {

void BM_SaveList300(benchmark::State& state) {
    useFreshSandbox();
    // Set once: each round saves the same unchanged list.
    FiltersManager::sharedManager().setFilters(makeList(300, 0, 1));
    for (auto _ : state)
        FiltersManager::sharedManager().save();
}
BENCHMARK(BM_SaveList300)->Unit(benchmark::kMillisecond);

void BM_EncodeList300(benchmark::State& state) {
    // Needs no sandbox, since the archive is made in memory. Set against BM_SaveList300, it shows
    // how much of a save is encoding; the conversion to an ArchiveValue is timed as well.
    const auto list = makeList(300, 0, 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            foundation::KeyedArchiver::archivedDataWithRootObject(foundation::ArchiveValue(list)));
}
BENCHMARK(BM_EncodeList300)->Unit(benchmark::kMillisecond);

}  // namespace
