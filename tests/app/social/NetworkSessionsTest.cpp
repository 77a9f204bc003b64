#include "app/social/NetworkSessions.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/Error.h"
#include "support/NetworkSessionsFake.h"

namespace {

using sharedfakes::NetworkAnswer;
using sharedfakes::NetworkSessionsFake;
using Events = std::vector<std::string>;

// The device's session is only the way to the link: it is ended when another member holds the
// network's account, and kept for every other failure, which the member may simply try again.
TEST(NetworkSessionsTest, ALinkEndsTheSessionOnlyWhenAnotherMemberHoldsTheAccount) {
    const struct {
        const char* name;
        NetworkAnswer answer;
        Events events;
    } cases[] = {
        {"linked", NetworkAnswer::Done, {"link twitter", "done"}},
        {"refused for another reason", NetworkAnswer::Failed, {"link twitter", "failed refused"}},
        {"held by another member",
         NetworkAnswer::Taken,
         {"link twitter", "close twitter", "failed taken"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Events events;
        auto networks = std::make_shared<NetworkSessionsFake>(
            [&events](std::string event) { events.push_back(std::move(event)); });
        networks->linking = c.answer;
        NetworkSessions::linkOrEndTaken(
            networks, OutsideNetwork::Twitter, [&events] { events.push_back("done"); },
            [&events](const foundation::Error& error) {
                events.push_back("failed " + error.localizedDescription());
            });
        EXPECT_EQ(events, c.events);
    }
}

// The session is the member's linked account only when both are known and the same.
TEST(NetworkSessionsTest, TheSessionIsTheLinkedAccountOnlyWhenBothAreKnownAndTheSame) {
    using Text = std::optional<std::string>;
    const struct {
        const char* name;
        Text linked;
        Text session;
        bool same;
    } cases[] = {
        {"the same account", "tw-1", "tw-1", true},     {"another account", "tw-1", "tw-2", false},
        {"no link", std::nullopt, "tw-1", false},       {"no session", "tw-1", std::nullopt, false},
        {"neither", std::nullopt, std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NetworkSessionsFake networks;
        networks.links[OutsideNetwork::Facebook] = {c.linked, "linked", std::nullopt};
        networks.sessions[OutsideNetwork::Facebook] = {c.session, "session", std::nullopt};
        EXPECT_EQ(networks.sessionIsLinked(OutsideNetwork::Facebook), c.same);
        EXPECT_FALSE(networks.sessionIsLinked(OutsideNetwork::Twitter)) << "another network";
    }
}

}  // namespace
