/*
 * Runs the link switches of the account settings against fakes and compares the exact list of
 * events they cause. A World holds the starting state and the answer to give, and the fake ports
 * and the fake screen both write to its one event list, so the order between service, session,
 * overlay and table can be checked. A switch goes through link, unlink or keepLink, and what
 * follows depends on whether a member or only a device holds the account. Two further tests cover
 * an answer that comes after the screen has gone and the name shown for a network account.
 */
#include "app/account/NetworkLinkFlow.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "AccountPortFakes.h"
#include "app/usage/UsageEvent.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Localization.h"

namespace {

using namespace accountfakes;
using Holder = NetworkLinkFlow::Holder;

// Writes each redraw into the world's event list, among the events of the ports. It keeps a
// reference, so the world has to outlive the screen.
class FakeScreen final : public NetworkLinkFlow::Screen {
  public:
    explicit FakeScreen(World& world) : world_(world) {}
    void reloadRow(Network network) override {
        world_.record(std::string("reload ") + nameOf(network));
    }
    void reloadAll() override { world_.record("reload all"); }
    // The fakes open no real sign-in, so no controller is needed to present one.
    std::shared_ptr<ui::ViewController> presenter() override { return nullptr; }

  private:
    World& world_;
};

// Builds the text of a usage stamp as the fakes write it. The action is 1 for linking and 0 for
// removing; member is 1 for a member and 0 for a device. A device that signs in to Twitter thus
// gives "tw_action_type" 1 and "sns_flg" 0.
std::string stamp(UsageEvent event, const char* key, int action, int member) {
    return "stamp " + usageEventCode(event) + " " + Json{{key, action}, {"sns_flg", member}}.dump();
}

// Kept stands for a member who switches off but chooses to keep the link on the service.
enum class Switch { On, Off, Kept };

// The field linked is the state before the switch is touched, and answer is what the fakes reply
// when asked. Rows that ask nobody, such as Kept, carry an answer that has no effect.
struct Case {
    const char* name;
    Holder holder;
    Network network;
    Switch change;
    bool linked;
    Answer answer;
    Events events;
};

// Defined ahead of the table because objects in one file are initialised in order, and the table
// copies this text.
const std::string kMixiFailed =
    "error " + foundation::localizedString("SHAREVIEW_ALERT_MIXI_LOGIN_FAILED");

// In these rows, an overlay opened with progress ends in either dismiss or an error, and a redraw
// comes last. A stamp is written only when a link or session was really made or removed. A sign-in
// opens a session before the service is asked to link, so a refused link must close it again, or
// the device would stay signed in to an account the member has not linked. Unlinking goes the
// other way: the session closes only after the service agreed, so a refusal leaves it as it was.
const Case kCases[] = {
    {"a member links Facebook: the sign-in, then the link on the service",
     Holder::Member,
     Network::Facebook,
     Switch::On,
     false,
     Answer::Completed,
     {"progress", "open facebook", "link facebook",
      stamp(UsageEvent::AccountFacebookTapped, "fb_action_type", 1, 1), "dismiss",
      "reload facebook"}},
    {"a member's link taken by another account ends the session again",
     Holder::Member,
     Network::Twitter,
     Switch::On,
     false,
     Answer::Taken,
     {"progress", "open twitter", "link twitter", "error taken", "close twitter",
      "reload twitter"}},
    {"a member's link refused by the service ends the session again",
     Holder::Member,
     Network::Facebook,
     Switch::On,
     false,
     Answer::Refused,
     {"progress", "open facebook", "link facebook", "error refused", "close facebook",
      "reload facebook"}},
    {"a cancelled sign-in only takes the overlay down",
     Holder::Member,
     Network::Twitter,
     Switch::On,
     false,
     Answer::Cancelled,
     {"progress", "open twitter", "dismiss", "reload twitter"}},
    {"a failed sign-in shows its message",
     Holder::Member,
     Network::Facebook,
     Switch::On,
     false,
     Answer::Failed,
     {"progress", "open facebook", "error no session", "reload facebook"}},
    {"a link the member holds already only draws the table again",
     Holder::Member,
     Network::Facebook,
     Switch::On,
     true,
     Answer::Completed,
     {"reload all"}},
    {"a member removes the Facebook link on the service, then the session",
     Holder::Member,
     Network::Facebook,
     Switch::Off,
     true,
     Answer::Completed,
     {"progress", "unlink facebook",
      stamp(UsageEvent::AccountFacebookTapped, "fb_action_type", 0, 1), "dismiss", "close facebook",
      "reload facebook"}},
    {"a refused unlink keeps the session",
     Holder::Member,
     Network::Twitter,
     Switch::Off,
     true,
     Answer::Refused,
     {"progress", "unlink twitter", "error refused", "reload twitter"}},
    {"a member who keeps the link still ends the device's session",
     Holder::Member,
     Network::Twitter,
     Switch::Kept,
     true,
     Answer::Completed,
     {"close twitter", "reload twitter"}},
    {"a member's mixi is the device's authorisation",
     Holder::Member,
     Network::Mixi,
     Switch::On,
     false,
     Answer::Completed,
     {"progress", "authorize mixi", stamp(UsageEvent::AccountMixiTapped, "mi_action_type", 1, 1),
      "dismiss", "reload mixi"}},
    {"a member's refused mixi authorisation says so",
     Holder::Member,
     Network::Mixi,
     Switch::On,
     false,
     Answer::Failed,
     {"progress", "authorize mixi", kMixiFailed, "reload mixi"}},
    {"a member's mixi log-out is at once",
     Holder::Member,
     Network::Mixi,
     Switch::Off,
     true,
     Answer::Completed,
     {stamp(UsageEvent::AccountMixiTapped, "mi_action_type", 0, 1), "close mixi", "reload mixi"}},
    {"a device signs in to Twitter without a link",
     Holder::Device,
     Network::Twitter,
     Switch::On,
     false,
     Answer::Completed,
     {"progress", "open twitter", stamp(UsageEvent::AccountTwitterTapped, "tw_action_type", 1, 0),
      "dismiss", "reload twitter"}},
    {"a device's failed sign-in shows its message",
     Holder::Device,
     Network::Facebook,
     Switch::On,
     false,
     Answer::Failed,
     {"progress", "open facebook", "error no session", "reload facebook"}},
    {"a device's open session only draws the table again",
     Holder::Device,
     Network::Twitter,
     Switch::On,
     true,
     Answer::Completed,
     {"reload all"}},
    {"a device's switch off ends the session at once",
     Holder::Device,
     Network::Facebook,
     Switch::Off,
     true,
     Answer::Completed,
     {stamp(UsageEvent::AccountFacebookTapped, "fb_action_type", 0, 0), "close facebook",
      "reload facebook"}},
    {"a device's mixi",
     Holder::Device,
     Network::Mixi,
     Switch::On,
     false,
     Answer::Completed,
     {"progress", "authorize mixi", stamp(UsageEvent::AccountMixiTapped, "mi_action_type", 1, 0),
      "dismiss", "reload mixi"}},
};

// Each row runs as a test of its own, so a failing row does not keep the others from running.
class NetworkLinkFlowTest : public testing::TestWithParam<Case> {};

TEST_P(NetworkLinkFlowTest, WhatASwitchDoes) {
    const Case& c = GetParam();
    // A new world for each row: the events of one must not run into the next.
    World world;
    world.linked = c.linked;
    world.answer = c.answer;
    auto screen = std::make_shared<FakeScreen>(world);
    NetworkLinkFlow flow(c.holder, portsOf(world), screen);
    switch (c.change) {
        case Switch::On:
            flow.link(c.network);
            break;
        case Switch::Off:
            flow.unlink(c.network);
            break;
        case Switch::Kept:
            flow.keepLink(c.network);
            break;
    }
    // The whole list is compared, so an extra event or a changed order fails as surely as a
    // missing one.
    EXPECT_EQ(world.events, c.events) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Table, NetworkLinkFlowTest, testing::ValuesIn(kCases));

// A screen that went while the network answered: the overlay still goes and the stamp is
// still sent; nothing is drawn.
TEST(NetworkLinkFlowGoneTest, AnAnswerAfterTheScreenWentTakesTheOverlayDown) {
    World world;
    AccountPorts ports = portsOf(world);
    // The network's answer is held until the screen has gone; nothing it is asked is written.
    auto deferred = std::make_shared<sharedfakes::NetworkSessionsFake>();
    // Held makes the fake keep the answer instead of calling it at once, so the test decides when
    // it arrives.
    deferred->opening = sharedfakes::NetworkAnswer::Held;
    ports.networks = deferred;
    {
        // Screen and flow both end with this block, while the sign-in is still open. The held
        // answer may rely on neither of them.
        auto screen = std::make_shared<FakeScreen>(world);
        NetworkLinkFlow flow(Holder::Device, ports, screen);
        flow.link(Network::Twitter);
    }
    auto answer = deferred->held;
    // An empty function here would mean that the sign-in was never asked for.
    ASSERT_TRUE(answer);
    answer();
    // Compared with the table's row for a device signing in to Twitter, "reload twitter" is
    // missing because no screen is left to draw. "open twitter" is missing because this fake does
    // not write to the world.
    EXPECT_EQ(world.events,
              (Events{"progress", stamp(UsageEvent::AccountTwitterTapped, "tw_action_type", 1, 0),
                      "dismiss"}));
}

// A network account as the settings show it: Twitter's "@" goes before a screen name only.
TEST(NetworkRowsTest, TheSettingsShowTwittersScreenNameWithItsAtSignElseTheName) {
    using Text = std::optional<std::string>;
    // An empty screen name counts as none, so no lone "@" is shown. The two expected values differ
    // in one row only: for a Twitter account without any name, shownName gives nothing while
    // sessionName gives an empty string. For Facebook both give nothing.
    const struct {
        const char* name;
        Network network;
        Text accountName;
        Text screenName;
        Text shown;
        Text session;  // the same account as the device's session
    } cases[] = {
        {"Twitter's screen name", Network::Twitter, "Kenji", "kenji", "@kenji", "@kenji"},
        {"an empty screen name: the name", Network::Twitter, "Kenji", "", "Kenji", "Kenji"},
        {"no screen name: the name", Network::Twitter, "Kenji", std::nullopt, "Kenji", "Kenji"},
        {"no name at all: a session's is empty", Network::Twitter, std::nullopt, std::nullopt,
         std::nullopt, ""},
        {"Facebook's name, never an \"@\"", Network::Facebook, "Kenji", "kenji", "Kenji", "Kenji"},
        {"Facebook without a name", Network::Facebook, std::nullopt, std::nullopt, std::nullopt,
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The same account goes through both functions: directly into shownName, and as the open
        // session of the network into sessionName.
        const NetworkSessions::Account account{"id", c.accountName, c.screenName};
        EXPECT_EQ(NetworkRows::shownName(c.network, account), c.shown);
        // A new fake for each case, so no session of an earlier network is left open.
        sharedfakes::NetworkSessionsFake networks;
        networks.sessions[c.network] = account;
        EXPECT_EQ(NetworkRows::sessionName(networks, c.network), c.session);
    }
}

}  // namespace
