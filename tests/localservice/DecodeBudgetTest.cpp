// Pictures being decoded share a memory budget: past it, an upload's decode waits for the
// others to end, so that a burst of large uploads cannot take the machine's memory; and
// uploads that wait count against the total of what waits, past which they are refused.

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>
#include <vector>

#include "DecodeBudget.h"
#include "LocalServiceTestSupport.h"
#include "ServiceFixture.h"
#include "WaitingTotal.h"

namespace {

using localservice::DecodeBudget;

// Until `budget` has `count` waiting (the other thread is blocked in take), or `done`.
void untilWaiting(const DecodeBudget& budget, int count, const std::atomic<bool>* done = nullptr) {
    while (budget.waiting() != count && !(done && *done))
        std::this_thread::yield();
}

TEST(DecodeBudgetTest, ASharePastTheBudgetWaitsForOthersToEnd) {
    DecodeBudget budget(100);
    auto first = budget.take(60);
    std::optional<DecodeBudget::Share> second(budget.take(40));
    EXPECT_EQ(budget.taken(), 100u) << "the budget itself fits";
    std::thread third([&] { auto share = budget.take(1); });
    untilWaiting(budget, 1);
    EXPECT_EQ(budget.taken(), 100u);
    second.reset();
    third.join();
    EXPECT_EQ(budget.waiting(), 0);
    EXPECT_EQ(budget.taken(), 60u);
}

TEST(DecodeBudgetTest, AShareLargerThanTheBudgetIsTakenAlone) {
    DecodeBudget budget(100);
    std::optional<DecodeBudget::Share> small(budget.take(1));
    std::thread large([&] {
        auto share = budget.take(1000);
        EXPECT_EQ(budget.taken(), 100u);
    });
    untilWaiting(budget, 1);
    small.reset();
    large.join();
    EXPECT_EQ(budget.taken(), 0u);
}

class DecodeBudgetUploadTest : public localservicetest::ServiceFixture {};

TEST_F(DecodeBudgetUploadTest, AnUploadWaitsWhileTheBudgetIsTaken) {
    auto member = world->signUp("Alice");
    auto& budget = DecodeBudget::pictures();
    std::optional<DecodeBudget::Share> everything(budget.take(budget.capacity()));
    localservicetest::Answer posted;
    std::atomic<bool> answered{false};
    std::thread upload([&] {
        posted = world->postPhoto(member, "waits", R"({"mentionUsers":[]})");
        answered = true;
    });
    untilWaiting(budget, 1, &answered);
    EXPECT_FALSE(answered) << "not answered while the budget is taken";
    everything.reset();
    upload.join();
    EXPECT_TRUE(posted.ok()) << posted.body;
    EXPECT_EQ(budget.taken(), 0u);
}

// Uploads waiting for the budget count against the total of what waits, each at least
// 1 MiB (the worker it holds): up to the total they wait; the one past it is answered busy at
// once.
TEST(DecodeBudgetBusyTest, AnUploadPastTheWaitingTotalIsAnsweredBusyAtOnce) {
    const auto directory = testsupport::makeTemporaryFolder("budget");
    {
        localservicetest::Harness world(directory, 1, false, [](auto& options) {
            options.maximumWaitingBytes = 3 * 1024 * 1024;
        });
        auto member = world.signUp("Alice");
        auto& budget = DecodeBudget::pictures();
        std::optional<DecodeBudget::Share> everything(budget.take(budget.capacity()));
        std::vector<std::thread> uploads;
        std::vector<localservicetest::Answer> posted(3);
        std::atomic<int> answered{0};
        for (int i = 0; i < 3; ++i) {
            uploads.emplace_back([&, i] {
                localservicetest::Client client(world.service->port());
                posted[i] = client.multipart(
                    "/timelines/post/v2",
                    {{"token", member.token}, {"mentionUserIds", R"({"mentionUsers":[]})"}},
                    "photo", localservicetest::Harness::jpeg(640, 640));
                ++answered;
            });
            // The total itself: three wait.
            untilWaiting(budget, i + 1);
        }
        EXPECT_EQ(world.service->world().waitingTotal().held(), 3u * 1024 * 1024);
        // One past it.
        auto busy = world.postPhoto(member, "one too many", R"({"mentionUsers":[]})");
        EXPECT_EQ(busy.status, 503) << busy.body;
        EXPECT_EQ(busy.errorCode(), "err.503");
        EXPECT_EQ(answered, 0) << "the three wait on";
        everything.reset();
        for (auto& upload : uploads)
            upload.join();
        for (const auto& answer : posted)
            EXPECT_TRUE(answer.ok()) << answer.body;
        EXPECT_EQ(world.service->world().waitingTotal().held(), 0u);
    }
    std::filesystem::remove_all(directory);
}

}  // namespace
