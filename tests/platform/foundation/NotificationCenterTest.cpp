#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "support/TestFixture.h"

using namespace foundation;

class NotificationCenterTest : public testsupport::Fixture {};

TEST_F(NotificationCenterTest, DeliversSynchronouslyWithObjectFilter) {
    auto& center = NotificationCenter::defaultCenter();
    int senderA = 0, senderB = 0, observer = 0;
    std::vector<std::string> seen;
    center.addObserver(&observer, "N", &senderA, [&](const Notification& n) {
        seen.push_back("filtered:" + json::string(n.userInfo, "k"));
    });
    center.addObserver(&observer, "N", nullptr,
                       [&](const Notification& n) { seen.push_back("any"); });
    center.post("N", &senderA, {{"k", "v"}});
    center.post("N", &senderB);
    center.post("Other", &senderA);
    EXPECT_EQ(seen, (std::vector<std::string>{"filtered:v", "any", "any"}));
}

TEST_F(NotificationCenterTest, RemoveOneOrAllRegistrations) {
    auto& center = NotificationCenter::defaultCenter();
    int observer = 0;
    int a = 0, b = 0;
    center.addObserver(&observer, "A", nullptr, [&](const Notification&) { ++a; });
    center.addObserver(&observer, "B", nullptr, [&](const Notification&) { ++b; });
    center.removeObserver(&observer, "A");
    center.post("A");
    center.post("B");
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    center.removeObserver(&observer);
    center.post("B");
    EXPECT_EQ(b, 1);
    EXPECT_EQ(center.registrationCount(), 0u);
}

TEST_F(NotificationCenterTest, ObserverRemovedDuringDeliveryIsNotCalled) {
    auto& center = NotificationCenter::defaultCenter();
    int first = 0, second = 0;
    int calls = 0;
    center.addObserver(&first, "N", nullptr,
                       [&](const Notification&) { center.removeObserver(&second); });
    center.addObserver(&second, "N", nullptr, [&](const Notification&) { ++calls; });
    center.post("N");
    EXPECT_EQ(calls, 0);
}

TEST_F(NotificationCenterTest, ObservationRemovesItsRegistrationWhenItEnds) {
    auto& center = NotificationCenter::defaultCenter();
    int calls = 0;
    const auto count = [&](const Notification&) { ++calls; };
    {
        auto observation = center.observe("N", nullptr, count);
        EXPECT_TRUE(observation.active());
        center.post("N");
    }
    center.post("N");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(center.registrationCount(), 0u);

    // reset() removes at once and leaves an empty observation that may be reset again.
    auto observation = center.observe("N", nullptr, count);
    observation.reset();
    EXPECT_FALSE(observation.active());
    observation.reset();
    center.post("N");
    EXPECT_EQ(calls, 1);

    // A default-constructed observation owns nothing.
    NotificationCenter::Observation empty;
    EXPECT_FALSE(empty);
    EXPECT_EQ(center.registrationCount(), 0u);

    // removeObserver with a null observer does not reach an observation's registration.
    auto kept = center.observe("N", nullptr, count);
    center.removeObserver(nullptr);
    center.removeObserver(nullptr, "N");
    center.post("N");
    EXPECT_EQ(calls, 2);
}

TEST_F(NotificationCenterTest, MovedObservationKeepsOneRegistrationAndAssignmentDropsTheOld) {
    auto& center = NotificationCenter::defaultCenter();
    std::vector<std::string> seen;
    auto first = center.observe("N", nullptr, [&](const Notification&) { seen.push_back("1"); });
    auto moved = std::move(first);
    EXPECT_FALSE(first.active());  // NOLINT(bugprone-use-after-move): moved-from is empty
    first.reset();                 // and resetting it touches nothing
    center.post("N");
    EXPECT_EQ(seen, (std::vector<std::string>{"1"}));

    // Assigning over a live observation removes the registration it held.
    moved = center.observe("N", nullptr, [&](const Notification&) { seen.push_back("2"); });
    EXPECT_EQ(center.registrationCount(), 1u);
    center.post("N");
    EXPECT_EQ(seen, (std::vector<std::string>{"1", "2"}));

    // Assigning an empty one removes too; self-move keeps the registration.
    auto& self = moved;
    moved = std::move(self);
    EXPECT_TRUE(moved.active());
    moved = NotificationCenter::Observation();
    center.post("N");
    EXPECT_EQ(seen, (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(center.registrationCount(), 0u);
}

TEST_F(NotificationCenterTest, ObservationEndedDuringAPostIsNotCalledByIt) {
    auto& center = NotificationCenter::defaultCenter();
    struct Owner {
        NotificationCenter::Observation observation;
        int calls = 0;
    };
    auto later = std::make_unique<Owner>();
    int earlierCalls = 0;
    // The first observer destroys the owner of the second one mid-delivery, as a screen
    // torn down by the first observer would.
    auto earlier = center.observe("N", nullptr, [&](const Notification&) {
        ++earlierCalls;
        later.reset();
    });
    int* laterCalls = &later->calls;
    later->observation = center.observe("N", nullptr, [laterCalls](const Notification&) {
        ++*laterCalls;  // would write into freed memory if called
    });
    center.post("N");
    EXPECT_EQ(earlierCalls, 1);
    EXPECT_EQ(later, nullptr);
    EXPECT_EQ(center.registrationCount(), 1u);

    // An observer may end its own observation from inside its block.
    int selfCalls = 0;
    NotificationCenter::Observation own;
    own = center.observe("S", nullptr, [&](const Notification&) {
        ++selfCalls;
        own.reset();
    });
    center.post("S");
    center.post("S");
    EXPECT_EQ(selfCalls, 1);
}
