#include <vector>

#include <gtest/gtest.h>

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
