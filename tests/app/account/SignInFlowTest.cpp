/*
 * Checks the sign-in flow by the exact order of its effects. Fakes of the ports and of the screen
 * write their calls as lines of text into a shared World, while a Registry decides how the service
 * and the reward answer. One table runs a tap per case with the answer given at once; a second
 * holds the answer back until the flow and the screen's owner are gone, then delivers it. Both
 * compare the whole list of events, so an extra, missing or moved step fails.
 */
#include "app/account/SignInFlow.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "AccountPortFakes.h"
#include "app/usage/UsageEvent.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Localization.h"

namespace {

using namespace accountfakes;
using foundation::localizedString;

// What the service answers a sign-up or a log-in.
enum class Service { Accepts, SignsUp, Refuses };

// The account-creation reward: not granted yet, held by the device already, or refused.
enum class Reward { Fresh, Held, Refused };

// The script for the fakes. They keep a reference to it and read it at each call, so it has to
// outlive the flow and be filled in before the tap.
struct Registry {
    Service service = Service::Accepts;
    Reward reward = Reward::Fresh;
    std::optional<std::string> origin;
    std::optional<std::string> celebrity;
    std::optional<std::string> url;
    // Answers held instead of given at once.
    bool hold = false;
    // Filled in only while hold is set; the test calls it later to deliver the answer.
    std::function<void()> heldAnswer;
};

class FakeRegistration final : public AccountPorts::Registration {
  public:
    FakeRegistration(World& world, Registry& registry) : world_(world), registry_(registry) {}
    // Passes the same callback for both kinds of success, so Accepts and SignsUp come to the same
    // thing here.
    void signUp(const std::string& nickname, AccountPorts::Done done,
                AccountPorts::Failure failed) override {
        world_.record("sign up " + nickname);
        answer(done, done, failed);
    }
    // The one call where the two successes differ: Accepts means the identity was known and runs
    // loggedIn, SignsUp means a new member and runs signedUp. The event ends in " as Hana" only
    // when a nickname was passed, so the tables also check that a blank one is left out.
    void logInWithSession(Network network, const std::optional<std::string>& nickname,
                          AccountPorts::Done loggedIn, AccountPorts::Done signedUp,
                          AccountPorts::Failure failed) override {
        world_.record(std::string("log in with ") + nameOf(network) +
                      (nickname ? " as " + *nickname : ""));
        answer(loggedIn, signedUp, failed);
    }
    void logIn(const std::string& idOrAddress, const std::string& password, AccountPorts::Done done,
               AccountPorts::Failure failed) override {
        // The brackets make spaces visible: " hana " is recorded as [ hana ], which shows whether
        // the flow trimmed it.
        world_.record("log in [" + idOrAddress + "] [" + password + "]");
        answer(done, done, failed);
    }
    void reloadRewards() override { world_.record("reload rewards"); }
    std::optional<std::string> signUpOrigin() override { return registry_.origin; }
    void forgetSignUpOrigin() override { world_.record("forget origin"); }
    std::optional<std::string> downloadCelebrity() override { return registry_.celebrity; }
    std::optional<std::string> downloadURL() override { return registry_.url; }
    void closeFlow() override { world_.record("close flow"); }

  private:
    // Chooses the reply first and then either runs it or stores it, so that held and immediate
    // answers follow the same path.
    void answer(const AccountPorts::Done& accepted, const AccountPorts::Done& signedUp,
                const AccountPorts::Failure& failed) {
        std::function<void()> reply;
        switch (registry_.service) {
            case Service::Accepts:
                reply = accepted;
                break;
            case Service::SignsUp:
                reply = signedUp;
                break;
            case Service::Refuses:
                // Copies the failure callback. The parameter is a reference that may be gone by
                // the time a held reply runs; the assignments above copy their callbacks too.
                reply = [failed] { failed(errorSaying("refused")); };
                break;
        }
        // An immediate reply runs inside the port call, before the flow gets control back.
        // Whatever the flow does after that call is therefore recorded behind the events of the
        // answer.
        if (registry_.hold)
            registry_.heldAnswer = reply;
        else
            reply();
    }

    World& world_;
    Registry& registry_;
};

class FakeRewards final : public AccountPorts::Rewards {
  public:
    FakeRewards(World& world, Registry& registry) : world_(world), registry_(registry) {}
    // Not recorded as an event, so the tables show its effect only by what is absent: with Held
    // there is no "grant reward" line.
    bool has(AccountPorts::Reward reward) override {
        return reward == AccountPorts::Reward::AccountCreation && registry_.reward == Reward::Held;
    }
    void grant(AccountPorts::Reward reward, std::function<void(bool granted)> done) override {
        world_.record(reward == AccountPorts::Reward::AccountCreation ? "grant reward"
                                                                      : "grant another reward");
        // Reports success for Fresh alone. The attempt is recorded above either way, so a refused
        // grant still leaves its line in the events.
        done(registry_.reward == Reward::Fresh);
    }

  private:
    World& world_;
    Registry& registry_;
};

// Stands for the card that shows the flow's results. Its lines go into the same list as those of
// the ports, which lets a case check the order between the two.
class FakeSignInScreen final : public SignInFlow::Screen {
  public:
    explicit FakeSignInScreen(World& world) : world_(world) {}
    void askForNickname() override { world_.record("ask nickname"); }
    void showAlert(const std::string& message) override { world_.record("alert " + message); }
    void showFollowSuggestions() override { world_.record("follow suggestions"); }
    void signInSettled() override { world_.record("settled"); }

  private:
    World& world_;
};

// Gives the text of a usage event as the tables expect it. Attributes are compared in their dumped
// form, so a number and the same digits as text differ; null attributes add nothing, not even a
// space.
std::string stamped(UsageEvent event, const Json& attributes = Json()) {
    return "stamp " + usageEventCode(event) + (attributes.is_null() ? "" : " " + attributes.dump());
}

// The defaults, source 0 and an empty address, describe a sign-up for which the registry has no
// celebrity or address. A source given as "42" stays text in the stamp.
std::string signUpStamp(long viewType, const Json& source = 0, const std::string& url = "") {
    return stamped(
        UsageEvent::WelcomeSignUpTapped,
        Json{{"view_type", viewType}, {"user_source", source}, {"user_source_url", url}});
}

// The root is the noted origin of the sign-up, as text: "3" or "5" in the cases below, and "8"
// where no origin was noted.
std::string rewardStamp(const char* root) {
    return stamped(UsageEvent::SignUpRewardGranted, Json{{"root", root}});
}

// Looks the text up by its key, so an expectation follows the wording of the language in use
// instead of repeating it.
std::string said(const char* key, const char* kind) {
    return std::string(kind) + " " + localizedString(key);
}

enum class Tap { SignUp, SignUpWith, LogInWith, LogIn, Close };

// The tap decides which fields count. typed is the nickname for the sign-up taps and the ID for
// LogIn; password matters only to LogIn, and network only to the two taps that name one. The other
// fields hold fillers, such as Facebook in a plain nickname sign-up.
struct SignInCase {
    const char* name;
    Tap tap;
    Network network;
    std::string typed;
    std::string password;
    Answer session;
    Service service;
    Reward reward;
    std::optional<std::string> origin;
    Events events;
};

// Lengths 15 and 16 lie on either side of the limit. Both strings must be defined above the table,
// as objects in one file are initialised in the order they are written.
const std::string kLongestNickname(15, 'a');
const std::string kNicknameTooLong(16, 'a');

// Adds the ending of a sign-up whose reward is granted. The origin is forgotten after the stamp
// that carries it. When the reward is held or refused, the cases below expect neither the stamp
// nor "forget origin", so they write out their shorter ending.
Events signedUpAfter(Events before, const char* root = "3") {
    for (const std::string& event :
         {std::string("grant reward"), rewardStamp(root), std::string("forget origin"),
          said("COMPLETE_MESSAGE_SIGNUP", "success"), std::string("follow suggestions")})
        before.push_back(event);
    return before;
}

// Adds the ending shared by log-ins by network and by ID. A network log-in on a living screen has
// "settled" after this; a log-in by ID does not.
Events loggedInAfter(Events before) {
    for (const std::string& event :
         {std::string("reload rewards"), said("COMPLETE_MESSAGE_LOGIN", "success"),
          std::string("close flow")})
        before.push_back(event);
    return before;
}

// Each row lists the complete events from the tap on. Checks made before the overlay goes up leave
// no "progress black" behind. The networks differ for a nickname that is too long: Facebook's
// overlay is already up and has to be dismissed before the alert, while Twitter's is never shown.
// A blank nickname stops a plain sign-up but not a network one, which goes on without a name.
const SignInCase kSignInCases[] = {
    {"a nickname signs up, trimmed: the reward, the message, the follow suggestions", Tap::SignUp,
     Network::Facebook, "  Hana  ", "", Answer::Completed, Service::Accepts, Reward::Fresh, "3",
     signedUpAfter({signUpStamp(7), "progress black", "sign up Hana"})},
    {"a nickname of the longest length signs up",
     Tap::SignUp,
     Network::Facebook,
     kLongestNickname,
     "",
     Answer::Completed,
     Service::Accepts,
     Reward::Held,
     "3",
     {signUpStamp(7), "progress black", "sign up " + kLongestNickname,
      said("COMPLETE_MESSAGE_SIGNUP", "success"), "follow suggestions"}},
    {"a nickname one longer is refused",
     Tap::SignUp,
     Network::Facebook,
     kNicknameTooLong,
     "",
     Answer::Completed,
     Service::Accepts,
     Reward::Fresh,
     "3",
     {signUpStamp(7), said("SNS_PROFILE_SETTING_NAME_OVER_MASSAGE", "alert")}},
    {"no nickname asks for one",
     Tap::SignUp,
     Network::Facebook,
     " \t ",
     "",
     Answer::Completed,
     Service::Accepts,
     Reward::Fresh,
     "3",
     {signUpStamp(7), "ask nickname"}},
    {"a sign-up the service refuses shows its message",
     Tap::SignUp,
     Network::Facebook,
     "Hana",
     "",
     Answer::Completed,
     Service::Refuses,
     Reward::Fresh,
     "3",
     {signUpStamp(7), "progress black", "sign up Hana", "error refused", "settled"}},
    {"a refused reward is not stamped",
     Tap::SignUp,
     Network::Facebook,
     "Hana",
     "",
     Answer::Completed,
     Service::Accepts,
     Reward::Refused,
     "3",
     {signUpStamp(7), "progress black", "sign up Hana", "grant reward",
      said("COMPLETE_MESSAGE_SIGNUP", "success"), "follow suggestions"}},
    {"a sign-up whose start nobody noted is stamped as the card's own", Tap::SignUp,
     Network::Facebook, "Hana", "", Answer::Completed, Service::Accepts, Reward::Fresh,
     std::nullopt, signedUpAfter({signUpStamp(7), "progress black", "sign up Hana"}, "8")},
    {"Facebook with no member of that identity logs in", Tap::SignUpWith, Network::Facebook, "", "",
     Answer::Completed, Service::Accepts, Reward::Fresh, "3",
     [] {
         // Built in a lambda because "settled" comes after the shared ending, and loggedInAfter
         // can only put events in front of it.
         Events events = loggedInAfter({stamped(UsageEvent::WelcomeFacebookTapped),
                                        "progress black", "open facebook", "log in with facebook"});
         events.push_back("settled");
         return events;
     }()},
    {"Twitter signs up with the typed nickname", Tap::SignUpWith, Network::Twitter, " Hana ", "",
     Answer::Completed, Service::SignsUp, Reward::Fresh, "5",
     signedUpAfter({stamped(UsageEvent::WelcomeTwitterTapped), "progress black", "open twitter",
                    "log in with twitter as Hana"},
                   "5")},
    {"Facebook's overlay goes before a nickname too long",
     Tap::SignUpWith,
     Network::Facebook,
     kNicknameTooLong,
     "",
     Answer::Completed,
     Service::Accepts,
     Reward::Fresh,
     "3",
     {stamped(UsageEvent::WelcomeFacebookTapped), "progress black", "dismiss",
      said("SNS_PROFILE_SETTING_NAME_OVER_MASSAGE", "alert")}},
    {"Twitter's overlay never shows for a nickname too long",
     Tap::SignUpWith,
     Network::Twitter,
     kNicknameTooLong,
     "",
     Answer::Completed,
     Service::Accepts,
     Reward::Fresh,
     "3",
     {stamped(UsageEvent::WelcomeTwitterTapped),
      said("SNS_PROFILE_SETTING_NAME_OVER_MASSAGE", "alert")}},
    {"a cancelled network sign-in takes the overlay down",
     Tap::SignUpWith,
     Network::Twitter,
     "",
     "",
     Answer::Cancelled,
     Service::Accepts,
     Reward::Fresh,
     "3",
     {stamped(UsageEvent::WelcomeTwitterTapped), "progress black", "open twitter", "dismiss",
      "settled"}},
    {"a failed network sign-in shows its message",
     Tap::SignUpWith,
     Network::Facebook,
     "",
     "",
     Answer::Failed,
     Service::Accepts,
     Reward::Fresh,
     "3",
     {stamped(UsageEvent::WelcomeFacebookTapped), "progress black", "open facebook",
      "error no session", "settled"}},
    {"a network log-in the service refuses shows its message",
     Tap::SignUpWith,
     Network::Twitter,
     "",
     "",
     Answer::Completed,
     Service::Refuses,
     Reward::Fresh,
     "3",
     {stamped(UsageEvent::WelcomeTwitterTapped), "progress black", "open twitter",
      "log in with twitter", "error refused", "settled"}},
    {"the log-in screen's Facebook logs in without a nickname", Tap::LogInWith, Network::Facebook,
     "", "", Answer::Completed, Service::Accepts, Reward::Fresh, "3",
     [] {
         // The same run as Facebook on the welcome screen; only the first stamp differs.
         Events events = loggedInAfter({stamped(UsageEvent::LoginFacebookTapped), "progress black",
                                        "open facebook", "log in with facebook"});
         events.push_back("settled");
         return events;
     }()},
    {"the log-in screen's Twitter signs up a new identity",
     Tap::LogInWith,
     Network::Twitter,
     "",
     "",
     Answer::Completed,
     Service::SignsUp,
     Reward::Held,
     "3",
     {stamped(UsageEvent::LoginTwitterTapped), "progress black", "open twitter",
      "log in with twitter", said("COMPLETE_MESSAGE_SIGNUP", "success"), "follow suggestions"}},
    {"an ID and a password log in, sent as typed", Tap::LogIn, Network::Facebook, " hana ",
     " pass word ", Answer::Completed, Service::Accepts, Reward::Fresh, "3",
     loggedInAfter(
         {"progress black", stamped(UsageEvent::LoginSent), "log in [ hana ] [ pass word ]"})},
    {"no ID is asked for",
     Tap::LogIn,
     Network::Facebook,
     "",
     "secret",
     Answer::Completed,
     Service::Accepts,
     Reward::Fresh,
     "3",
     {said("MAIL_LOGIN_NO_TEXT", "alert")}},
    {"no password is asked for",
     Tap::LogIn,
     Network::Facebook,
     "hana",
     "",
     Answer::Completed,
     Service::Accepts,
     Reward::Fresh,
     "3",
     {said("MAIL_PASSWORD_INPUT_ALERT", "alert")}},
    {"a log-in the service refuses shows its message",
     Tap::LogIn,
     Network::Facebook,
     "hana",
     "wrong",
     Answer::Completed,
     Service::Refuses,
     Reward::Fresh,
     "3",
     {"progress black", stamped(UsageEvent::LoginSent), "log in [hana] [wrong]", "error refused"}},
    {"a card closed forgets where the sign-up started",
     Tap::Close,
     Network::Facebook,
     "",
     "",
     Answer::Completed,
     Service::Accepts,
     Reward::Fresh,
     "3",
     {"forget origin"}},
};

// Starts from the common fakes and replaces the two ports whose answers the registry scripts. Both
// arguments are kept by reference in the fakes, so they have to outlive the ports.
AccountPorts portsWith(World& world, Registry& registry) {
    AccountPorts ports = portsOf(world);
    ports.registration = std::make_shared<FakeRegistration>(world, registry);
    ports.rewards = std::make_shared<FakeRewards>(world, registry);
    return ports;
}

class SignInFlowTest : public testing::TestWithParam<SignInCase> {};

// Runs one row: scripts the answers, makes the one tap and compares the record. Nothing is held
// here, so the answer has been dealt with by the time the tap's call returns.
TEST_P(SignInFlowTest, WhatATapDecides) {
    const SignInCase& c = GetParam();
    // The world and the registry are declared before the flow so that they are destroyed after it;
    // the fakes inside the flow refer to both.
    World world;
    world.answer = c.session;
    Registry registry;
    registry.service = c.service;
    registry.reward = c.reward;
    registry.origin = c.origin;
    auto screen = std::make_shared<FakeSignInScreen>(world);
    SignInFlow flow(portsWith(world, registry), screen);
    switch (c.tap) {
        case Tap::SignUp:
            // The 7 is the view type that signUpStamp(7) expects in the table; change both
            // together.
            flow.signUp(c.typed, 7);
            break;
        case Tap::SignUpWith:
            flow.signUpWith(c.network, c.typed);
            break;
        case Tap::LogInWith:
            flow.logInWith(c.network);
            break;
        case Tap::LogIn:
            flow.logIn(c.typed, c.password);
            break;
        case Tap::Close:
            flow.close();
            break;
    }
    // Compares order and number as well as content. The case name is printed because the suite
    // only numbers its rows.
    EXPECT_EQ(world.events, c.events) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Table, SignInFlowTest, testing::ValuesIn(kSignInCases));

// Checks the two values that the table leaves at their defaults. The empty nickname ends the flow
// at "ask nickname", which also shows that the tap is stamped before the nickname is looked at.
TEST(SignInFlowSourceTest, TheSignUpStampSaysWhereTheApplicationCameFrom) {
    World world;
    Registry registry;
    registry.celebrity = "42";
    registry.url = "https://example.invalid/c/42";
    auto screen = std::make_shared<FakeSignInScreen>(world);
    SignInFlow flow(portsWith(world, registry), screen);
    flow.signUp("", 3);
    EXPECT_EQ(world.events,
              (Events{signUpStamp(3, "42", "https://example.invalid/c/42"), "ask nickname"}));
}

// Has only the events that follow the late answer; those up to the tap are thrown away before the
// comparison.
struct GoneCase {
    const char* name;
    Tap tap;
    Service service;
    Events afterwards;
};

// Answers that come after the screen went: a log-in still finishes and the overlay still
// goes; a sign-up shows nothing more.
const GoneCase kGoneCases[] = {
    {"a nickname sign-up", Tap::SignUp, Service::Accepts, {}},
    {"a refused sign-up", Tap::SignUp, Service::Refuses, {"error refused"}},
    {"a network log-in", Tap::SignUpWith, Service::Accepts, loggedInAfter({})},
    {"a network sign-up", Tap::SignUpWith, Service::SignsUp, {}},
    {"an ID log-in", Tap::LogIn, Service::Accepts, loggedInAfter({})},
};

class SignInFlowGoneTest : public testing::TestWithParam<GoneCase> {};

// Makes a tap whose answer is held, lets the flow and the screen go, and then delivers the answer.
// The callbacks must therefore work without either of them, which is why no row expects "settled"
// or the follow suggestions.
TEST_P(SignInFlowGoneTest, AnAnswerAfterTheScreenWent) {
    const GoneCase& c = GetParam();
    World world;
    Registry registry;
    registry.service = c.service;
    registry.hold = true;
    {
        // The block ends the life of the flow and of the test's hold on the screen. The world and
        // the registry stay outside it, because the late answer still writes to one and is stored
        // in the other.
        auto screen = std::make_shared<FakeSignInScreen>(world);
        SignInFlow flow(portsWith(world, registry), screen);
        // Handles just the taps used in the table. A row with any tap other than SignUp or
        // SignUpWith would run as a log-in by ID.
        if (c.tap == Tap::SignUp)
            flow.signUp("Hana", 7);
        else if (c.tap == Tap::SignUpWith)
            flow.signUpWith(Network::Facebook, "");
        else
            flow.logIn("hana", "secret");
    }
    // Makes sure the tap got as far as the service. Calling an empty std::function would throw,
    // and the row would fail without saying why.
    ASSERT_TRUE(registry.heldAnswer) << c.name;
    // Drops what the tap itself recorded, such as "progress black", so that the comparison sees
    // only the effects of the late answer.
    world.events.clear();
    registry.heldAnswer();
    EXPECT_EQ(world.events, c.afterwards) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Table, SignInFlowGoneTest, testing::ValuesIn(kGoneCases));

}  // namespace
