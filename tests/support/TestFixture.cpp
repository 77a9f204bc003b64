#include "support/TestFixture.h"

#include <linux/magic.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <string>

#include "platform/foundation/Config.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/FirstFrame.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Shared.h"

// The fixture sits below the network layer, and a test program links only the layers its
// code uses: the engine's count is bound where the engine is linked in. A program without
// the engine makes no transfers.
namespace net {
[[gnu::weak]] std::size_t transfersInFlight();
}  // namespace net

namespace testsupport {

namespace {

// Where the tests' folders go. Every case makes a sandbox and a keychain folder, writes the
// preferences and the keychain durably (each write synced) and removes it all again: on a
// disk that is waiting on the device for much of a case (on a file system mounted with
// discard, each removal waits too), in memory it is nothing. So a memory file system with
// room takes them unless TMPDIR names a place; the cases see no difference.
std::filesystem::path temporaryBase() {
    static const std::filesystem::path base = []() -> std::filesystem::path {
        if (const char* named = std::getenv("TMPDIR"); named && *named)
            return std::filesystem::temp_directory_path();
        constexpr const char* memory = "/dev/shm";
        constexpr unsigned long long room = 1ull << 30;
        struct statfs info {};
        if (::statfs(memory, &info) == 0 && info.f_type == TMPFS_MAGIC &&
            static_cast<unsigned long long>(info.f_bavail) * info.f_bsize >= room &&
            ::access(memory, W_OK | X_OK) == 0)
            return memory;
        return std::filesystem::temp_directory_path();
    }();
    return base;
}

}  // namespace

std::filesystem::path makeTemporaryFolder(const char* prefix) {
    std::random_device device;
    std::mt19937_64 random(device());
    auto base = temporaryBase();
    for (;;) {
        auto path = base / (std::string(prefix) + "-" + std::to_string(random()));
        std::error_code ec;
        if (std::filesystem::create_directory(path, ec))
            return path;
    }
}

namespace {

std::size_t transfersInFlight() {
    return net::transfersInFlight ? net::transfersInFlight() : 0;
}

// Every counter holds a piece of work until it has handed on what it set going, so work
// cannot hide between them; read in this order, a hand-over from a later one to an earlier
// one in the middle of the reading is caught by the next pass.
bool nothingInFlight() {
    return transfersInFlight() == 0 && foundation::SerialQueue::busyTaskCount() == 0 &&
           foundation::dispatch::isGlobalIdle();
}

}  // namespace

void Fixture::SetUp() {
    root_ = makeTemporaryFolder("lirvane-test");
    sandbox_ = root_ / "home";
    keychain_ = root_ / "keychain";
    std::filesystem::create_directories(keychain_);
    foundation::Config::shared().changeEnvironment([&] {
        ::setenv("LIRVANE_KEYCHAIN_DIR", keychain_.c_str(), 1);
        // Keys stay in the test's folder: never in the keyring of the desktop running the tests.
        ::setenv("LIRVANE_KEYCHAIN_KEY", "file", 1);
        // Nor does a test reach the desktop's session bus, and the test's own X servers have
        // none: without an address, the window's library would start a bus launcher for the
        // display and read its answer, which a child started meanwhile on another thread can
        // hold open for good. A bus nobody listens on is refused at once.
        ::setenv("DBUS_SESSION_BUS_ADDRESS",
                 ("unix:path=" + (root_ / "no-session-bus").string()).c_str(), 1);
    });
    foundation::RunLoop::main().bindToCurrentThread();
    foundation::RunLoop::main().reset();
    foundation::FirstFrame::reset();
    foundation::Sandbox::setHome(sandbox_);
    foundation::Config::shared().reload();
    foundation::NotificationCenter::defaultCenter().reset();
    foundation::resetSharedInstances();
    clock_ = &foundation::Clock::useManual();
}

Fixture::~Fixture() {
    if (!root_.empty())
        foundation::FileManager::removeItemAtPath(root_);
}

void Fixture::TearDown() {
    foundation::dispatch::waitForGlobalIdle();
    foundation::RunLoop::main().runPending();
    foundation::resetSharedInstances();
    foundation::NotificationCenter::defaultCenter().reset();
    foundation::RunLoop::main().reset();
    foundation::FirstFrame::reset();
    foundation::Clock::useReal();
    // The file manager's removal: the image caches leave hundreds of empty folders.
    foundation::FileManager::removeItemAtPath(root_);
    // Settings a test made go with it, whatever runs next in the process: a test without this
    // fixture reads the settings of no other test.
    foundation::Config::shared().reload();
}

double guardSeconds(double seconds) {
    static const double factor = [] {
        const char* text = std::getenv("LIRVANE_TEST_PATIENCE");
        const double value = text ? std::atof(text) : 1.0;
        return value >= 1.0 ? value : 1.0;
    }();
    return seconds * factor;
}

namespace {

std::string where(const std::source_location& caller) {
    return std::filesystem::path(caller.file_name()).filename().string() + ":" +
           std::to_string(caller.line());
}

}  // namespace

bool Fixture::runUntil(const std::function<bool()>& done, double guard,
                       std::source_location caller) {
    guard = guardSeconds(guard);
    if (foundation::RunLoop::main().runUntil(done, guard))
        return true;
    ADD_FAILURE_AT(caller.file_name(), static_cast<int>(caller.line()))
        << "a hang: the condition the test waits for at " << where(caller)
        << " still does not hold after " << guard << " s of real time";
    return false;
}

bool Fixture::runUntilQuiet(double guard, std::source_location caller) {
    guard = guardSeconds(guard);
    using steady = std::chrono::steady_clock;
    const auto deadline = steady::now() + std::chrono::duration_cast<steady::duration>(
                                              std::chrono::duration<double>(guard));
    auto& loop = foundation::RunLoop::main();
    // Two quiet passes in a row: one more costs nothing and closes the window a hand-over
    // between the counters could slip through.
    int quietPasses = 0;
    while (quietPasses < 2) {
        auto left = std::chrono::duration<double>(deadline - steady::now()).count();
        if (left <= 0) {
            ADD_FAILURE_AT(caller.file_name(), static_cast<int>(caller.line()))
                << "a hang: the work the test lets come to rest at " << where(caller)
                << " is still running after " << guard << " s of real time: " << transfersInFlight()
                << " transfers, " << foundation::SerialQueue::busyTaskCount() << " serial tasks, "
                << (foundation::dispatch::isGlobalIdle() ? "pool idle" : "pool busy");
            return false;
        }
        bool ran = loop.runPending();
        if (!nothingInFlight()) {
            quietPasses = 0;
            // The main loop keeps running meanwhile: work elsewhere may wait on it.
            loop.runUntil(nothingInFlight, left);
            continue;
        }
        quietPasses = ran ? 0 : quietPasses + 1;
    }
    return true;
}

void Fixture::advance(double seconds) {
    foundation::RunLoop::main().advance(seconds);
}

bool Fixture::advanceUntil(const std::function<bool()>& done, double step, double clockLimit,
                           std::source_location caller) {
    for (double moved = 0;; moved += step) {
        if (!runUntilQuiet(kHangGuardSeconds, caller))
            return false;
        if (done())
            return true;
        if (moved >= clockLimit) {
            ADD_FAILURE_AT(caller.file_name(), static_cast<int>(caller.line()))
                << "the condition the test waits for at " << where(caller)
                << " still does not hold after " << moved << " s on the manual clock";
            return false;
        }
        advance(step);
    }
}

}  // namespace testsupport
