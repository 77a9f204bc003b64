#include "platform/kits/InstanceChannel.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/kits/HandedAddress.h"
#include "platform/kits/PendingSignIns.h"
#include "platform/kits/RandomToken.h"
#include "support/RuntimeFolder.h"
#include "support/TestFixture.h"

namespace {

class InstanceChannelTest : public testsupport::Fixture {
  protected:
    // A key no other test (or running program) uses.
    std::string key() const { return sandbox().string(); }
};

TEST_F(InstanceChannelTest, ALaterStartHandsItsMessageToTheRunningOne) {
    std::vector<std::string> received;
    auto channel = kits::InstanceChannel::listen(
        key(), [&](const std::string& message) { received.push_back(message); });
    ASSERT_TRUE(channel);

    EXPECT_TRUE(kits::InstanceChannel::send(key(), "lirvane://x/post/12"));
    ASSERT_TRUE(runUntil([&] { return received.size() == 1; }));
    EXPECT_EQ(received[0], "lirvane://x/post/12");

    // A second listener on the same key is refused while the first runs.
    EXPECT_FALSE(kits::InstanceChannel::listen(key(), [](const std::string&) {}));
}

TEST_F(InstanceChannelTest, NothingListensOnceTheChannelIsGone) {
    EXPECT_FALSE(kits::InstanceChannel::send(key(), "lirvane://x/home"));
    {
        auto channel = kits::InstanceChannel::listen(key(), [](const std::string&) {});
        ASSERT_TRUE(channel);
    }
    EXPECT_FALSE(kits::InstanceChannel::send(key(), "lirvane://x/home"));
    // The key is free again.
    EXPECT_TRUE(kits::InstanceChannel::listen(key(), [](const std::string&) {}));
}

TEST_F(InstanceChannelTest, EmptyOversizedAndNulMessagesAreRefused) {
    std::vector<std::string> received;
    auto channel = kits::InstanceChannel::listen(
        key(), [&](const std::string& message) { received.push_back(message); });
    ASSERT_TRUE(channel);
    EXPECT_FALSE(kits::InstanceChannel::send(key(), ""));
    EXPECT_FALSE(kits::InstanceChannel::send(
        key(), std::string(kits::InstanceChannel::kMaximumMessageBytes + 1, 'a')));
    EXPECT_FALSE(kits::InstanceChannel::send(key(), std::string("lirvane://\0x", 12)));
    // The largest message still goes through.
    std::string largest(kits::InstanceChannel::kMaximumMessageBytes, 'a');
    EXPECT_TRUE(kits::InstanceChannel::send(key(), largest));
    ASSERT_TRUE(runUntil([&] { return received.size() == 1; }));
    EXPECT_EQ(received[0], largest);
}

// The socket is a file in a folder only the user may enter, not a name anyone may bind
// first, and a sender hands nothing to a listener of another user.
class InstanceChannelPlaceTest : public InstanceChannelTest {
  protected:
    void SetUp() override {
        InstanceChannelTest::SetUp();
        runtimeFolder_.emplace(sandbox() / "runtime");
        runtime_ = runtimeFolder_->path();
    }
    void TearDown() override {
        runtimeFolder_.reset();
        InstanceChannelTest::TearDown();
    }
    std::optional<testsupport::RuntimeFolder> runtimeFolder_;
    std::filesystem::path runtime_;
};

TEST_F(InstanceChannelPlaceTest, TheSocketIsAPrivateFileInTheRuntimeFolder) {
    const mode_t previous = ::umask(0);
    auto channel = kits::InstanceChannel::listen(key(), [](const std::string&) {});
    ::umask(previous);
    ASSERT_TRUE(channel);
    const std::filesystem::path path = kits::InstanceChannel::socketPath(key());
    EXPECT_EQ(path.parent_path(), runtime_ / "lirvane");
    struct stat folder {};
    ASSERT_EQ(::lstat(path.parent_path().c_str(), &folder), 0);
    EXPECT_TRUE(S_ISDIR(folder.st_mode));
    EXPECT_EQ(folder.st_mode & 0777, 0700u) << "whatever the umask";
    struct stat socket {};
    ASSERT_EQ(::lstat(path.c_str(), &socket), 0);
    EXPECT_TRUE(S_ISSOCK(socket.st_mode));
    EXPECT_EQ(socket.st_uid, ::geteuid());
    channel.reset();
    EXPECT_FALSE(std::filesystem::exists(path)) << "a closed channel leaves no socket";
}

TEST_F(InstanceChannelPlaceTest, WithoutARuntimeFolderTheSandboxKeepsTheSocket) {
    ::unsetenv("XDG_RUNTIME_DIR");
    std::vector<std::string> received;
    auto channel = kits::InstanceChannel::listen(
        key(), [&](const std::string& message) { received.push_back(message); });
    ASSERT_TRUE(channel);
    const std::filesystem::path path = kits::InstanceChannel::socketPath(key());
    EXPECT_EQ(path.parent_path(), std::filesystem::path(key()) / ".instance");
    EXPECT_EQ(std::filesystem::status(path.parent_path()).permissions(),
              std::filesystem::perms::owner_all);
    EXPECT_TRUE(kits::InstanceChannel::send(key(), "lirvane://x/home"));
    ASSERT_TRUE(runUntil([&] { return received.size() == 1; }));
}

TEST_F(InstanceChannelPlaceTest, ASenderHandsNothingToAListenerOfAnotherUser) {
    std::vector<std::string> received;
    auto channel = kits::InstanceChannel::listen(
        key(), [&](const std::string& message) { received.push_back(message); });
    ASSERT_TRUE(channel);
    using Delivery = kits::InstanceChannel::Delivery;
    // Seen from a sender of another user, this listener is a stranger's.
    const long stranger = static_cast<long>(::geteuid()) + 1;
    EXPECT_EQ(kits::InstanceChannel::deliver(key(), "lirvane://cb?access_token=secret", stranger),
              Delivery::ForeignListener);
    EXPECT_EQ(kits::InstanceChannel::deliver(key(), std::nullopt, stranger),
              Delivery::ForeignListener);
    EXPECT_EQ(kits::InstanceChannel::deliver(key(), "lirvane://x/home"), Delivery::Delivered);
    ASSERT_TRUE(runUntil([&] { return !received.empty(); }));
    EXPECT_EQ(received, std::vector<std::string>{"lirvane://x/home"});
}

TEST_F(InstanceChannelPlaceTest, AFolderThatIsNotTheUsersOwnIsNeitherUsedNorTrusted) {
    // Someone made the folder first, as a link to a place of their choosing.
    const auto elsewhere = sandbox() / "elsewhere";
    std::filesystem::create_directories(elsewhere);
    std::filesystem::create_directory_symlink(elsewhere, runtime_ / "lirvane");
    EXPECT_FALSE(kits::InstanceChannel::listen(key(), [](const std::string&) {}));
    EXPECT_EQ(kits::InstanceChannel::deliver(key(), "lirvane://x/home"),
              kits::InstanceChannel::Delivery::ForeignListener);
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere));
}

}  // namespace

namespace {

// A browser's answer to a sign-in reaches the program that started the sign-in, whichever of
// the user's programs the desktop handed it to: the state it carries names that program.
class SignInOwnerTest : public InstanceChannelTest {
  protected:
    void SetUp() override {
        InstanceChannelTest::SetUp();
        std::filesystem::create_directories(asker());
        runtimeFolder_.emplace(sandbox() / "runtime");
    }
    void TearDown() override {
        waiting_.reset();
        kits::PendingSignIns::shared().setOwnKey(std::nullopt);
        runtimeFolder_.reset();
        InstanceChannelTest::TearDown();
    }
    // The program that asked, on a sandbox of its own; key() is the one the desktop starts.
    std::string asker() const { return (sandbox() / "second member").string(); }
    // The asker listens for hand-offs and waits on the sign-in of `state`; what it receives
    // goes to `received`.
    void askerWaitsOn(const std::string& state) {
        waiting_ = kits::InstanceChannel::listen(
            asker(), [this](const std::string& message) { received.push_back(message); });
        ASSERT_TRUE(waiting_);
        kits::PendingSignIns::shared().setOwnKey(asker());
        kits::PendingSignIns::shared().add(state);
    }
    std::optional<testsupport::RuntimeFolder> runtimeFolder_;
    std::unique_ptr<kits::InstanceChannel> waiting_;
    std::vector<std::string> received;
};

TEST_F(SignInOwnerTest, TheAnswerGoesToTheProgramWaitingOnItsState) {
    ASSERT_NO_FATAL_FAILURE(askerWaitsOn("f00d"));
    const std::string answer = "fbapp://authorize/#access_token=abc&state=f00d";

    // The program the desktop started hands it on; the asker would take it itself.
    EXPECT_EQ(kits::InstanceChannel::handToSignInOwner(answer, key()), asker());
    EXPECT_EQ(kits::InstanceChannel::handToSignInOwner(answer, asker()), std::nullopt);
    // The state in the query counts as much as in the fragment.
    EXPECT_EQ(kits::InstanceChannel::handToSignInOwner("fbapp://authorize/?state=f00d", key()),
              asker());
    ASSERT_TRUE(runUntil([&] { return received.size() == 2; }));
    EXPECT_EQ(received, (std::vector<std::string>{answer, "fbapp://authorize/?state=f00d"}));

    // Answers no other program waits on stay with the program that received them.
    for (const char* other : {"fbapp://authorize/#access_token=abc", "fbapp://authorize/#state=",
                              "fbapp://authorize/#state=beef", "lirvane://x/post/12"})
        EXPECT_EQ(kits::InstanceChannel::handToSignInOwner(other, key()), std::nullopt) << other;
    // Nor once the sign-in has ended.
    kits::PendingSignIns::shared().remove("f00d");
    EXPECT_EQ(kits::InstanceChannel::handToSignInOwner(answer, key()), std::nullopt);
}

// The launch the desktop made of the start that received the answer goes with it: the asker's
// window comes forward under it.
TEST_F(SignInOwnerTest, TheLaunchGoesWithTheAnswer) {
    ASSERT_NO_FATAL_FAILURE(askerWaitsOn("f00d"));
    const std::string answer = "fbapp://authorize/#access_token=abc&state=f00d";
    EXPECT_EQ(kits::InstanceChannel::handToSignInOwner(answer, key(), "launch-1_TIME42"), asker());
    ASSERT_TRUE(runUntil([&] { return received.size() == 1; }));
    const auto handed = kits::HandedAddress::fromMessage(received.front());
    EXPECT_EQ(handed.url, answer);
    EXPECT_EQ(handed.startupID, std::optional<std::string>("launch-1_TIME42"));
}

TEST_F(SignInOwnerTest, AProgramThatIsGoneIsForgotten) {
    auto& pending = kits::PendingSignIns::shared();
    pending.setOwnKey(asker());
    pending.add("f00d");
    ASSERT_EQ(kits::PendingSignIns::ownerOf("f00d"), asker());
    EXPECT_EQ(kits::InstanceChannel::handToSignInOwner("fbapp://authorize/#state=f00d", key()),
              std::nullopt);
    EXPECT_EQ(kits::PendingSignIns::ownerOf("f00d"), std::nullopt);
}

// Without a runtime folder each program's socket is in its sandbox, and the sign-ins are kept
// in the user's folder under /tmp: the answer still finds its program.
TEST_F(SignInOwnerTest, WithoutARuntimeFolderTheAnswerFindsItsProgramToo) {
    ::unsetenv("XDG_RUNTIME_DIR");
    const std::string state = kits::RandomToken::hex();
    ASSERT_NO_FATAL_FAILURE(askerWaitsOn(state));
    EXPECT_EQ(kits::InstanceChannel::handToSignInOwner("fbapp://authorize/#state=" + state, key()),
              asker());
    ASSERT_TRUE(runUntil([&] { return received.size() == 1; }));
    kits::PendingSignIns::shared().setOwnKey(std::nullopt);
    EXPECT_EQ(kits::PendingSignIns::ownerOf(state), std::nullopt)
        << "a program's entries go with it";
}

}  // namespace
