#include "support/TestFixture.h"

#include <cstdlib>
#include <random>

#include "platform/foundation/Config.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Shared.h"

namespace testsupport {

std::filesystem::path makeTemporaryFolder(const char* prefix) {
    std::random_device device;
    std::mt19937_64 random(device());
    auto base = std::filesystem::temp_directory_path();
    for (;;) {
        auto path = base / (std::string(prefix) + "-" + std::to_string(random()));
        std::error_code ec;
        if (std::filesystem::create_directory(path, ec))
            return path;
    }
}

void Fixture::SetUp() {
    root_ = makeTemporaryFolder("lirvane-test");
    sandbox_ = root_ / "home";
    keychain_ = root_ / "keychain";
    std::filesystem::create_directories(keychain_);
    ::setenv("LIRVANE_KEYCHAIN_DIR", keychain_.c_str(), 1);
    // Keys stay in the test's folder: never in the keyring of the desktop running the tests.
    ::setenv("LIRVANE_KEYCHAIN_KEY", "file", 1);
    foundation::RunLoop::main().bindToCurrentThread();
    foundation::RunLoop::main().reset();
    foundation::Sandbox::setHome(sandbox_);
    foundation::Config::shared().reload();
    foundation::NotificationCenter::defaultCenter().reset();
    foundation::resetSharedInstances();
    clock_ = &foundation::Clock::useManual();
}

void Fixture::TearDown() {
    foundation::dispatch::waitForGlobalIdle();
    foundation::RunLoop::main().runPending();
    foundation::resetSharedInstances();
    foundation::NotificationCenter::defaultCenter().reset();
    foundation::RunLoop::main().reset();
    foundation::Clock::useReal();
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
}

bool Fixture::runUntil(const std::function<bool()>& done, double timeoutSeconds) {
    return foundation::RunLoop::main().runUntil(done, timeoutSeconds);
}

void Fixture::advance(double seconds) {
    foundation::RunLoop::main().advance(seconds);
}

}  // namespace testsupport
