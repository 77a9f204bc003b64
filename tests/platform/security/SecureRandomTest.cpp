#include <algorithm>
#include <array>
#include <cerrno>
#include <set>
#include <span>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/security/SecureRandom.h"

using security::SecureRandom;

TEST(SecureRandomTest, FillsEveryByteOfSmallAndLargeRequests) {
    // The kernel hands out large requests in parts: every part must be asked for.
    for (std::size_t size :
         {std::size_t(1), std::size_t(32), std::size_t(4096), std::size_t(1) << 20}) {
        SCOPED_TRACE(size);
        std::vector<std::uint8_t> bytes(size, 0);
        ASSERT_TRUE(SecureRandom::fill(bytes));
        if (size >= 32) {
            // A run of 32 zero bytes at the end would mean the tail was never written.
            EXPECT_FALSE(
                std::all_of(bytes.end() - 32, bytes.end(), [](std::uint8_t b) { return b == 0; }));
        }
    }
}

TEST(SecureRandomTest, NothingToFillSucceeds) {
    EXPECT_TRUE(SecureRandom::fill({}));
}

TEST(SecureRandomTest, DrawsDiffer) {
    std::set<std::array<std::uint8_t, 16>> seen;
    for (int i = 0; i < 64; ++i) {
        std::array<std::uint8_t, 16> draw{};
        ASSERT_TRUE(SecureRandom::fill(draw));
        seen.insert(draw);
    }
    EXPECT_EQ(seen.size(), 64u);
}

namespace {

// A kernel that gives at most seven bytes a call, numbered on from the last call's, and that
// is interrupted or fails where the case says: each call's request is kept.
struct ScriptedKernel {
    struct Call {
        std::size_t offset;
        std::size_t length;
    };
    static inline std::vector<Call> calls;
    static inline std::uint8_t* start = nullptr;
    static inline std::uint8_t next = 1;
    static inline int interruptAtCall = -1;
    static inline int failAtCall = -1;

    static ssize_t read(void* buffer, std::size_t length, unsigned) {
        const int index = int(calls.size());
        calls.push_back({std::size_t(static_cast<std::uint8_t*>(buffer) - start), length});
        if (index == interruptAtCall) {
            errno = EINTR;
            return -1;
        }
        if (index == failAtCall) {
            errno = EIO;
            return -1;
        }
        const std::size_t given = std::min<std::size_t>(length, 7);
        for (std::size_t i = 0; i < given; ++i)
            static_cast<std::uint8_t*>(buffer)[i] = next++;
        return ssize_t(given);
    }
};

class ScriptedKernelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        restart();
        previous_ = SecureRandom::replaceSourceForTesting(&ScriptedKernel::read);
    }
    void TearDown() override { SecureRandom::replaceSourceForTesting(previous_); }

    static void restart() {
        ScriptedKernel::calls.clear();
        ScriptedKernel::next = 1;
        ScriptedKernel::interruptAtCall = ScriptedKernel::failAtCall = -1;
    }

    SecureRandom::Source previous_ = nullptr;
};

}  // namespace

// After a short read only what is still missing is asked for, just after what came: nothing is
// written twice or past the end, and an interrupted call is made again.
TEST_F(ScriptedKernelTest, AShortReadAsksOnlyForWhatIsStillMissing) {
    struct Case {
        const char* what;
        int interruptAt;
        std::vector<std::pair<std::size_t, std::size_t>> requests;  // offset, length
    };
    const Case cases[] = {
        {"short reads", -1, {{0, 20}, {7, 13}, {14, 6}}},
        {"interrupted after the first part", 1, {{0, 20}, {7, 13}, {7, 13}, {14, 6}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        ScriptedKernel::interruptAtCall = c.interruptAt;
        std::array<std::uint8_t, 24> buffer{};
        ScriptedKernel::start = buffer.data();
        ASSERT_TRUE(SecureRandom::fill(std::span(buffer).first(20)));
        std::vector<std::pair<std::size_t, std::size_t>> requests;
        for (const auto& call : ScriptedKernel::calls)
            requests.emplace_back(call.offset, call.length);
        EXPECT_EQ(requests, c.requests);
        const std::array<std::uint8_t, 24> expected = {
            1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 0, 0, 0, 0};
        EXPECT_EQ(buffer, expected);
    }
}

// A failing kernel after part of the bytes came leaves none of them: a half-random key is as
// guessable as its zero half.
TEST_F(ScriptedKernelTest, AFailureAfterAShortReadLeavesEveryByteZero) {
    ScriptedKernel::failAtCall = 2;
    std::array<std::uint8_t, 20> buffer{};
    ScriptedKernel::start = buffer.data();
    EXPECT_FALSE(SecureRandom::fill(buffer));
    EXPECT_EQ(ScriptedKernel::calls.size(), 3u);
    EXPECT_EQ(buffer, (std::array<std::uint8_t, 20>{}));
}
