// A session whose desktop gives no runtime folder keeps the user's under /tmp, where another user
// may have planted something under its usual name before the user's first program started (their
// folder, a link, a FIFO, a file). Whatever it is, a sign-in still works: the browser is opened
// on a private page, the answer reaches the program that asked, a hand-off socket that falls back
// there works, and the sweep at the next start finds what an ended program left.

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/TemporaryRuntimeFolder.h"
#include "platform/kits/DesktopHandoff.h"
#include "platform/kits/InstanceChannel.h"
#include "platform/kits/LaunchPage.h"
#include "platform/kits/PendingSignIns.h"
#include "support/RuntimeFolder.h"
#include "support/TemporaryRoot.h"
#include "support/TestFixture.h"

namespace {

using testsupport::TemporaryRoot;

class PlantedRuntimeFolderTest : public testsupport::Fixture {
  protected:
    void SetUp() override {
        Fixture::SetUp();
        // No runtime folder from the desktop: the one set here goes back at the end.
        runtime_.emplace(sandbox() / "runtime");
        ::unsetenv("XDG_RUNTIME_DIR");
        // A stand-in for xdg-open on the path: it writes what it was given.
        const auto bin = sandbox() / "bin";
        std::filesystem::create_directories(bin);
        record_ = sandbox() / "handed.txt";
        {
            std::ofstream script(bin / "xdg-open");
            script << "#!/bin/sh\nprintf '%s' \"$1\" > '" << record_.string() << ".part' && mv '"
                   << record_.string() << ".part' '" << record_.string() << "'\n";
        }
        std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
        path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
        ::setenv("PATH", (bin.string() + ":" + path_).c_str(), 1);
    }
    void TearDown() override {
        ::setenv("PATH", path_.c_str(), 1);
        kits::PendingSignIns::shared().setOwnKey(std::nullopt);
        runtime_.reset();
        Fixture::TearDown();
    }
    // What the helper was given last.
    std::string handed() {
        EXPECT_TRUE(runUntil([&] { return std::filesystem::exists(record_); }));
        std::ifstream in(record_);
        std::string text((std::istreambuf_iterator<char>(in)), {});
        std::filesystem::remove(record_);
        return text;
    }

    std::optional<testsupport::RuntimeFolder> runtime_;
    std::filesystem::path record_;
    std::string path_;
};

TEST_F(PlantedRuntimeFolderTest, WhateverWasPlantedASignInWorks) {
    int number = 0;
    for (const auto& planted : TemporaryRoot::plantedForms()) {
        const auto here = sandbox() / ("case" + std::to_string(++number));
        TemporaryRoot root(here / "tmp");
        if (!root.plant(planted, here / "elsewhere")) {
            EXPECT_NE(::geteuid(), 0u) << planted.what;
            continue;
        }
        testing::internal::CaptureStderr();
        const auto folder = foundation::TemporaryRuntimeFolder::path();
        testing::internal::GetCapturedStderr();
        ASSERT_FALSE(folder.empty()) << planted.what;
        ASSERT_NE(folder, root.usual()) << planted.what;

        // The program that asks (on a sandbox of its own) waits on the sign-in's state and opens
        // the dialog: the browser gets a private page in the user's folder that leads to it.
        const std::string state = "state-" + std::to_string(number);
        const auto asker = here / "asking member";
        std::filesystem::create_directories(asker);
        std::vector<std::string> received;
        auto waiting = kits::InstanceChannel::listen(
            asker.string(), [&](const std::string& message) { received.push_back(message); });
        ASSERT_TRUE(waiting) << planted.what;
        auto& pending = kits::PendingSignIns::shared();
        pending.setOwnKey(asker.string());
        pending.add(state);
        const std::string dialog = "https://example.com/dialog/oauth?state=" + state;
        ASSERT_TRUE(kits::DesktopHandoff::shared().openURL(dialog)) << planted.what;
        const std::string page = handed();
        ASSERT_EQ(page.rfind("file://" + (folder / "open-").string(), 0), 0u)
            << planted.what << ": " << page;
        EXPECT_EQ(kits::LaunchPage::destinationOf(page.substr(7)), dialog) << planted.what;

        // The desktop hands the browser's answer to another program of the user's, which finds
        // the one that asked and hands it on.
        const std::string answer = "fbapp://authorize/?code=c&state=" + state;
        const auto other = here / "desktop's member";
        EXPECT_EQ(kits::InstanceChannel::handToSignInOwner(answer, other.string()), asker.string())
            << planted.what;
        ASSERT_TRUE(runUntil([&] { return received.size() == 1; })) << planted.what;
        EXPECT_EQ(received.front(), answer) << planted.what;
        pending.remove(state);
        pending.setOwnKey(std::nullopt);
        EXPECT_FALSE(std::filesystem::exists(page.substr(7))) << "the page goes with its sign-in";

        // A program that ended left a page long ago: the next start's sweep finds it.
        const auto left = folder / "open-0123456789abcdef.html";
        std::ofstream(left) << "x";
        std::filesystem::last_write_time(
            left, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
        kits::LaunchPage::removeOld();
        EXPECT_FALSE(std::filesystem::exists(left)) << planted.what;
    }
}

// A sandbox whose path is too long for a socket's address keeps its hand-off socket in the
// user's folder under /tmp: the one made instead when its usual name was taken.
TEST_F(PlantedRuntimeFolderTest, AHandOffSocketTooLongForItsSandboxGoesToTheFolderMadeInstead) {
    TemporaryRoot root(sandbox() / "tmp");
    ASSERT_TRUE(root.plant({"a file", TemporaryRoot::Form::File, false}, sandbox() / "elsewhere"));
    const std::string key = (sandbox() / std::string(100, 'k')).string();
    std::vector<std::string> received;
    testing::internal::CaptureStderr();
    auto channel = kits::InstanceChannel::listen(
        key, [&](const std::string& message) { received.push_back(message); });
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(channel);
    const std::filesystem::path socket = kits::InstanceChannel::socketPath(key);
    EXPECT_EQ(socket.parent_path(), foundation::TemporaryRuntimeFolder::path());
    EXPECT_NE(socket.parent_path(), root.usual());
    EXPECT_TRUE(kits::InstanceChannel::send(key, "lirvane://x/home"));
    ASSERT_TRUE(runUntil([&] { return received.size() == 1; }));
}

}  // namespace
