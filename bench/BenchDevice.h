#pragma once

#include <sched.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Shared.h"

// A throw-away device for the whole benchmark program: a sandbox and a keychain folder of
// its own, removed at exit.
namespace benchdevice {

struct BenchDevice {
    std::filesystem::path root;
    BenchDevice() {
        std::random_device random;
        root =
            std::filesystem::temp_directory_path() / ("lirvane-bench-" + std::to_string(random()));
        std::filesystem::create_directories(root / "keychain");
        ::setenv("LIRVANE_KEYCHAIN_DIR", (root / "keychain").c_str(), 1);
        foundation::Sandbox::setHome(root / "home");
    }
    ~BenchDevice() {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
};

// Runs the calling thread (and what it starts afterwards) on two cores, the phone's count, so
// that figures do not depend on how many the machine has.
inline void useTwoCores() {
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    CPU_SET(0, &cpus);
    CPU_SET(1, &cpus);
    ::sched_setaffinity(0, sizeof cpus, &cpus);
}

inline BenchDevice& device() {
    static BenchDevice instance;
    return instance;
}

// A throw-away device for one benchmark (sandbox and keychain folders of its own) on the
// manual clock, whose service refuses every request at once, so nothing leaves the machine.
struct OfflineDevice {
    std::filesystem::path root;
    explicit OfflineDevice(const std::string& name) {
        std::random_device random;
        root = std::filesystem::temp_directory_path() /
               ("lirvane-bench-" + name + "-" + std::to_string(random()));
        std::filesystem::create_directories(root / "keychain");
        ::setenv("LIRVANE_KEYCHAIN_DIR", (root / "keychain").c_str(), 1);
        foundation::RunLoop::main().bindToCurrentThread();
        foundation::Sandbox::setHome(root / "home");
        foundation::Config::shared().reload();
        foundation::Config::shared().set("service.baseURL", "http://127.0.0.1:9/");
        foundation::resetSharedInstances();
        foundation::Clock::useManual();
    }
    ~OfflineDevice() {
        foundation::RunLoop::main().reset();
        foundation::resetSharedInstances();
        foundation::Clock::useReal();
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
};

}  // namespace benchdevice
