#pragma once

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "platform/foundation/Sandbox.h"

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

inline BenchDevice& device() {
    static BenchDevice instance;
    return instance;
}

}  // namespace benchdevice
