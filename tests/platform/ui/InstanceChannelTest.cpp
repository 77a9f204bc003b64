/*
 * Checks a message channel between starts of a program: one side listens under a key, another
 * sends text to that key, and a handler receives it. Listening lasts as long as the object listen
 * returns, so the tests hold it in a local and turn the loop with runUntil before looking at what
 * arrived. The later tests point XDG_RUNTIME_DIR at a folder in the sandbox to check where the
 * socket lies, its modes, and how a listener's user decides whether a message is handed over.
 */
#include "platform/ui/InstanceChannel.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/TestFixture.h"

namespace {

// The key is a folder's path as well as a name, which matters when there is no runtime folder: the
// socket then goes under the key itself, in ".instance".
class InstanceChannelTest : public testsupport::Fixture {
  protected:
    // A key no other test (or running program) uses.
    std::string key() const { return sandbox().string(); }
};

TEST_F(InstanceChannelTest, ALaterStartHandsItsMessageToTheRunningOne) {
    // Declared before the channel so that it outlives it: the handler holds a reference to this
    // vector.
    std::vector<std::string> received;
    auto channel = ui::InstanceChannel::listen(
        key(), [&](const std::string& message) { received.push_back(message); });
    ASSERT_TRUE(channel);

    EXPECT_TRUE(ui::InstanceChannel::send(key(), "lirvane://x/post/12"));
    ASSERT_TRUE(runUntil([&] { return received.size() == 1; }));
    EXPECT_EQ(received[0], "lirvane://x/post/12");

    // A second listener on the same key is refused while the first runs.
    EXPECT_FALSE(ui::InstanceChannel::listen(key(), [](const std::string&) {}));
}

TEST_F(InstanceChannelTest, NothingListensOnceTheChannelIsGone) {
    EXPECT_FALSE(ui::InstanceChannel::send(key(), "lirvane://x/home"));
    {
        // The inner scope ends the channel's life, so the send after it meets a key that was in
        // use and no longer is.
        auto channel = ui::InstanceChannel::listen(key(), [](const std::string&) {});
        ASSERT_TRUE(channel);
    }
    EXPECT_FALSE(ui::InstanceChannel::send(key(), "lirvane://x/home"));
    // The key is free again.
    EXPECT_TRUE(ui::InstanceChannel::listen(key(), [](const std::string&) {}));
}

TEST_F(InstanceChannelTest, EmptyOversizedAndNulMessagesAreRefused) {
    std::vector<std::string> received;
    auto channel = ui::InstanceChannel::listen(
        key(), [&](const std::string& message) { received.push_back(message); });
    ASSERT_TRUE(channel);
    EXPECT_FALSE(ui::InstanceChannel::send(key(), ""));
    // One byte past the limit; the send further down uses exactly the limit, so the two pin the
    // boundary from both sides.
    EXPECT_FALSE(ui::InstanceChannel::send(
        key(), std::string(ui::InstanceChannel::kMaximumMessageBytes + 1, 'a')));
    EXPECT_FALSE(ui::InstanceChannel::send(key(), std::string("lirvane://\0x", 12)));
    // The largest message still goes through.
    std::string largest(ui::InstanceChannel::kMaximumMessageBytes, 'a');
    EXPECT_TRUE(ui::InstanceChannel::send(key(), largest));
    ASSERT_TRUE(runUntil([&] { return received.size() == 1; }));
    // Being first in the list also shows that none of the refused messages arrived ahead of it.
    EXPECT_EQ(received[0], largest);
}

// The socket is a file in a folder only the user may enter, not a name anyone may bind
// first, and a sender hands nothing to a listener of another user.
class InstanceChannelPlaceTest : public InstanceChannelTest {
  protected:
    void SetUp() override {
        InstanceChannelTest::SetUp();
        // The value is copied into a string, since the setenv below may invalidate the pointer
        // getenv returned.
        if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"))
            savedRuntime_ = runtime;
        runtime_ = sandbox() / "runtime";
        std::filesystem::create_directories(runtime_);
        // Folder creation is subject to the umask, so the mode is set outright to 0700.
        std::filesystem::permissions(runtime_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace);
        ::setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
    }
    void TearDown() override {
        if (savedRuntime_)
            ::setenv("XDG_RUNTIME_DIR", savedRuntime_->c_str(), 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
        InstanceChannelTest::TearDown();
    }
    std::filesystem::path runtime_;
    // Empty when the variable was not set at all, so that TearDown unsets it instead of leaving it
    // set to an empty value.
    std::optional<std::string> savedRuntime_;
};

TEST_F(InstanceChannelPlaceTest, TheSocketIsAPrivateFileInTheRuntimeFolder) {
    // With no umask bits to hide behind, a folder made with 0777 would show as 0777. The umask
    // belongs to the whole process, so it is put back before the assertion, which may leave the
    // test early.
    const mode_t previous = ::umask(0);
    auto channel = ui::InstanceChannel::listen(key(), [](const std::string&) {});
    ::umask(previous);
    ASSERT_TRUE(channel);
    const std::filesystem::path path = ui::InstanceChannel::socketPath(key());
    EXPECT_EQ(path.parent_path(), runtime_ / "lirvane");
    struct stat folder {};
    // lstat does not follow links, so a link to a folder would fail the S_ISDIR check.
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
    auto channel = ui::InstanceChannel::listen(
        key(), [&](const std::string& message) { received.push_back(message); });
    ASSERT_TRUE(channel);
    const std::filesystem::path path = ui::InstanceChannel::socketPath(key());
    EXPECT_EQ(path.parent_path(), std::filesystem::path(key()) / ".instance");
    EXPECT_EQ(std::filesystem::status(path.parent_path()).permissions(),
              std::filesystem::perms::owner_all);
    EXPECT_TRUE(ui::InstanceChannel::send(key(), "lirvane://x/home"));
    ASSERT_TRUE(runUntil([&] { return received.size() == 1; }));
}

TEST_F(InstanceChannelPlaceTest, ASenderHandsNothingToAListenerOfAnotherUser) {
    std::vector<std::string> received;
    auto channel = ui::InstanceChannel::listen(
        key(), [&](const std::string& message) { received.push_back(message); });
    ASSERT_TRUE(channel);
    using Delivery = ui::InstanceChannel::Delivery;
    // Seen from a sender of another user, this listener is a stranger's.
    const long stranger = static_cast<long>(::geteuid()) + 1;
    // The last argument stands in for the sender's user id: with an effective id of 1000 it is
    // 1001, which does not match the listener's.
    EXPECT_EQ(ui::InstanceChannel::deliver(key(), "lirvane://cb?access_token=secret", stranger),
              Delivery::ForeignListener);
    // The answer is the same with no message to hand over.
    EXPECT_EQ(ui::InstanceChannel::deliver(key(), std::nullopt, stranger),
              Delivery::ForeignListener);
    EXPECT_EQ(ui::InstanceChannel::deliver(key(), "lirvane://x/home"), Delivery::Delivered);
    ASSERT_TRUE(runUntil([&] { return !received.empty(); }));
    // Comparing the whole list shows that the message refused above never reached the handler.
    EXPECT_EQ(received, std::vector<std::string>{"lirvane://x/home"});
}

TEST_F(InstanceChannelPlaceTest, AFolderThatIsNotTheUsersOwnIsNeitherUsedNorTrusted) {
    // Someone made the folder first, as a link to a place of their choosing.
    const auto elsewhere = sandbox() / "elsewhere";
    std::filesystem::create_directories(elsewhere);
    // The link sits where the socket's folder would be. Its target belongs to the same user, so
    // ownership of the target is not enough to have it accepted.
    std::filesystem::create_directory_symlink(elsewhere, runtime_ / "lirvane");
    EXPECT_FALSE(ui::InstanceChannel::listen(key(), [](const std::string&) {}));
    // No listener is running here, yet the sender reports a foreign one because of the folder
    // alone.
    EXPECT_EQ(ui::InstanceChannel::deliver(key(), "lirvane://x/home"),
              ui::InstanceChannel::Delivery::ForeignListener);
    // Nothing was created through the link by either call.
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere));
}

}  // namespace
