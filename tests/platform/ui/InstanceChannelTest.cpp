#include "platform/ui/InstanceChannel.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/TestFixture.h"

namespace {

class InstanceChannelTest : public testsupport::Fixture {
  protected:
    // A key no other test (or running program) uses.
    std::string key() const { return sandbox().string(); }
};

TEST_F(InstanceChannelTest, ALaterStartHandsItsMessageToTheRunningOne) {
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
    EXPECT_FALSE(ui::InstanceChannel::send(
        key(), std::string(ui::InstanceChannel::kMaximumMessageBytes + 1, 'a')));
    EXPECT_FALSE(ui::InstanceChannel::send(key(), std::string("lirvane://\0x", 12)));
    // The largest message still goes through.
    std::string largest(ui::InstanceChannel::kMaximumMessageBytes, 'a');
    EXPECT_TRUE(ui::InstanceChannel::send(key(), largest));
    ASSERT_TRUE(runUntil([&] { return received.size() == 1; }));
    EXPECT_EQ(received[0], largest);
}

}  // namespace
