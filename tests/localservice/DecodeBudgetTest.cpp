// Pictures being decoded share a memory budget: past it, an upload's decode waits for the
// others to end, so that a burst of large uploads cannot take the machine's memory.

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>

#include "DecodeBudget.h"
#include "LocalServiceTestSupport.h"
#include "ServiceFixture.h"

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

}  // namespace
