/*
 * Runs PhoneVerificationFlow through fake ports and checks the order of what it asks for and
 * shows. The path under test goes from the typed number to an SMS code or a voice call, then to
 * the check, and from there to the account of a member or the contacts upload of a device-only
 * user, ending with the return to an earlier screen. All fakes, the usage log and overlay
 * included, write into the events of one World. They answer inside the call unless an answer is
 * held, so only delays and the countdown need advance().
 */
#include "app/friends/PhoneVerificationFlow.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/friends/FriendsPorts.h"
#include "app/support/ConfigurationPort.h"
#include "app/support/ErrorManager.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Localization.h"
#include "support/SharedPortFakes.h"
#include "support/TestFixture.h"

namespace phoneverificationflowtest {

using Events = std::vector<std::string>;

// How the fakes answer.
enum class Answer { Done, Failed, Wrong, Held };

// Everything the fakes hold, see and do, in order.
struct World {
    // Holds the port requests, screen calls, stamps and overlay changes together, so a case fixes
    // the order across all of them.
    Events events;
    // The fakes read these fields differently: for sending, the call check and the account,
    // whatever is not Done is a failure; Wrong has a meaning only for codeAnswer, and Held only
    // for callAnswer.
    Answer sendAnswer = Answer::Done;
    Answer codeAnswer = Answer::Done;
    Answer callAnswer = Answer::Done;
    Answer callCheck = Answer::Done;
    Answer accountAnswer = Answer::Done;
    // False makes the user device-only, which sends a verified number to the contacts upload
    // instead of the account.
    bool member = true;
    bool bookGranted = true;
    // The text the address book yields, uploaded as it stands; empty means a book without numbers.
    std::string book = "b1,b2";
    // Uploads of the book that fail before one goes through.
    int uploadFailures = 0;
    std::string model = "iPhone";
    // Empty means that the device names no carrier; carrierName() then gives nothing.
    std::string carrier;
    // Decides where a verified user is sent back to: entry 0 when true, entry 1 otherwise.
    bool promptSeven = false;
    // Matters after a failed call check, and there only for a device-only user.
    bool textSeven = false;
    // Numbers the keys of the sent codes, so a test can tell which code the flow holds.
    int codesSent = 0;
    // An answer held back, given later.
    std::function<void()> held;

    void record(std::string event) { events.push_back(std::move(event)); }
};

foundation::Error serviceError() {
    return foundation::Error("test", 500, {});
}

// Builds the expected message from the same error through ErrorManager, so the tests do not depend
// on its wording or language.
std::string serviceMessage() {
    return ErrorManager::getErrorMessage(ErrorManager::getErrorCode(serviceError()));
}

std::string text(const char* key) {
    return foundation::localizedString(key);
}

// Stands in for the verification service. Each request is recorded with its arguments before it is
// answered, so refused requests show in the events too.
struct FakeVerifier final : PhoneVerificationFlow::Verifier {
    World& world;
    explicit FakeVerifier(World& w) : world(w) {}
    void sendCode(const std::string& number, PhoneVerificationFlow::Answer done,
                  PhoneVerificationFlow::Failure failed) override {
        world.record("send " + number);
        // The count goes up before it is used, so the first key is "key-1" and differs from the
        // "key-0" that build() sets. A refused send uses up no number.
        if (world.sendAnswer == Answer::Done)
            done(Json{{"authKey", "key-" + std::to_string(++world.codesSent)}});
        else
            failed(serviceError());
    }
    void confirmCode(const std::string& authKey, const std::string& code,
                     PhoneVerificationFlow::Answer done,
                     PhoneVerificationFlow::Refusal refused) override {
        world.record("check " + authKey + " " + code);
        // A wrong code is a refusal without an error, while a service failure brings one. The flow
        // relies on this difference: only the former counts as a failed try.
        if (world.codeAnswer == Answer::Done)
            done(Json::object());
        else if (world.codeAnswer == Answer::Wrong)
            refused(std::nullopt);
        else
            refused(serviceError());
    }
    void requestCall(const std::string& number, PhoneVerificationFlow::Answer done,
                     PhoneVerificationFlow::Failure failed) override {
        world.record("call " + number);
        // Copies the callbacks and looks at callAnswer when it runs, so one lambda serves both the
        // immediate and the held answer.
        auto answer = [this, done, failed] {
            if (world.callAnswer == Answer::Failed)
                failed(serviceError());
            else
                done(Json{{"number", "+81120000000"}});
        };
        // The held lambda keeps the callbacks, and whatever they own, until the test lets go of
        // it.
        if (world.callAnswer == Answer::Held)
            world.held = answer;
        else
            answer();
    }
    void confirmCall(const std::string& number, PhoneVerificationFlow::Answer done,
                     PhoneVerificationFlow::Failure failed) override {
        world.record("check call " + number);
        if (world.callCheck == Answer::Done)
            done(Json::object());
        else
            failed(serviceError());
    }
};

struct FakeContacts final : PhoneVerificationFlow::Contacts {
    World& world;
    explicit FakeContacts(World& w) : world(w) {}
    // Recorded at each request, which shows that a retried upload asks for the book again.
    void requestAccess(std::function<void()> granted, std::function<void()> denied) override {
        world.record("book access");
        if (world.bookGranted)
            granted();
        else
            denied();
    }
    std::string phoneNumbers() override { return world.book; }
    // The "d" in front marks a digested number: the own number shows as "d09012345678", so a
    // number uploaded undigested would stand out.
    std::optional<std::string> digest(const std::string& number) override { return "d" + number; }
};

struct FakeOrigin final : PhoneVerificationFlow::Origin {
    World& world;
    explicit FakeOrigin(World& w) : world(w) {}
    bool fromPromptSeven() override { return world.promptSeven; }
    bool holdsTextSeven() override { return world.textSeven; }
};

// Signed in as 7 whatever `member` says; the tests tell members from device-only users by
// isMember() alone.
struct FakeMember final : SignedInMember {
    World& world;
    explicit FakeMember(World& w) : world(w) {}
    bool isMember() override { return world.member; }
    std::optional<std::int64_t> identifier() override { return 7; }
    std::optional<std::string> token() override { return std::nullopt; }
    bool isSelf(const Json&) override { return false; }
    std::shared_ptr<const MemberSession> session() override { return sessions.current(); }
    void addObserver(const std::shared_ptr<SignedInMemberObserver>&) override {}
    void removeObserver(const SignedInMemberObserver*) override {}
    sharedfakes::SessionsFake sessions{[this] { return identifier(); }};
};

struct FakeProfile final : FriendsPorts::Profile {
    World& world;
    explicit FakeProfile(World& w) : world(w) {}
    std::optional<std::string> phoneNumberHash() override { return std::nullopt; }
    void reload(FriendsPorts::Done, FriendsPorts::Failure) override {}
    // The failure brings its own description, and the flow is expected to show "Not taken" word
    // for word.
    void setPhoneNumber(const std::string& number, FriendsPorts::Done done,
                        FriendsPorts::Failure failed) override {
        world.record("set number " + number);
        if (world.accountAnswer == Answer::Done)
            done();
        else
            failed(foundation::Error("test", 3,
                                     {{foundation::kLocalizedDescriptionKey, "Not taken"}}));
    }
};

struct FakeIncentives final : FriendsPorts::Incentives {
    World& world;
    explicit FakeIncentives(World& w) : world(w) {}
    bool isComplete(long) override { return false; }
    // Grants at once; the code stays in the event so that the tests can check which reward was
    // asked for.
    void permit(long code, std::function<void(int)> done) override {
        world.record("reward " + std::to_string(code));
        done(1);
    }
    std::optional<std::string> completeMessage(long) override { return std::nullopt; }
};

struct FakeLists final : FriendsPorts::Lists {
    World& world;
    explicit FakeLists(World& w) : world(w) {}
    void findByNetwork(OutsideNetwork, long, FriendsPorts::Answer, FriendsPorts::Failure) override {
    }
    void findByPhoneNumber(FriendsPorts::Answer, FriendsPorts::Failure) override {}
    void profile(const std::string&, FriendsPorts::Answer, FriendsPorts::Failure) override {}
    void suggestions(FriendsPorts::Answer, FriendsPorts::Failure) override {}
    void addPhoneNumbers(const std::string& own, const std::string& list, FriendsPorts::Answer done,
                         FriendsPorts::Failure failed) override {
        world.record("upload " + own + " " + list);
        // Compares first and decreases after: with 3, the values 3, 2 and 1 fail and the fourth
        // upload goes through. Below zero the uploads keep succeeding.
        if (world.uploadFailures-- > 0)
            failed(foundation::Error("test", 4,
                                     {{foundation::kLocalizedDescriptionKey, "Upload failed"}}));
        else
            done(Json::object());
    }
};

struct FakeConfiguration final : ConfigurationPort {
    World& world;
    explicit FakeConfiguration(World& w) : world(w) {}
    // Knows the two device keys the tests vary; any other key gives the caller's fallback.
    std::string string(const std::string& key, const std::string& fallback) override {
        if (key == "device.model")
            return world.model;
        if (key == "device.carrierName")
            return world.carrier;
        return fallback;
    }
};

struct FakeScreen final : PhoneVerificationFlow::Screen {
    World& world;
    explicit FakeScreen(World& w) : world(w) {}
    void whenSendAuthSMSSucceed(const std::string& authKey) override {
        world.record("sent " + authKey);
    }
    void whenSendAuthSMSFailed(const std::string& message) override {
        world.record("not sent " + message);
    }
    void showInvalidNumber() override { world.record("invalid number"); }
    void showResendWait(long seconds) override { world.record("wait " + std::to_string(seconds)); }
    void showCannotCall() override { world.record("cannot call"); }
    void closeKeyboard() override { world.record("close keyboard"); }
    void openCodeEntry() override { world.record("code entry"); }
    void openVoiceCall() override { world.record("voice call"); }
    void dial(const std::string& number) override { world.record("dial " + number); }
    // `last` tells the screen that no try is left, which the events show as "rejected, closed".
    void codeRejected(bool last) override { world.record(last ? "rejected, closed" : "rejected"); }
    // The index names the screen to return to; 0 is the first one.
    void popToEntry(std::size_t index) override {
        world.record("back to " + std::to_string(index));
    }
};

// The verifier gets the international form below, while the account and the digest get the number
// as typed. Keeping both here lets the cases check which form goes where.
constexpr const char* kTypedNumber = "09012345678";
constexpr const char* kSentNumber = "+819012345678";

class PhoneVerificationFlowTest : public testsupport::Fixture {
  protected:
    // Declared first and so destroyed last, since the screen and the ports refer to it.
    World world;
    std::shared_ptr<FakeScreen> screen = std::make_shared<FakeScreen>(world);
    std::shared_ptr<PhoneVerificationFlow> flow;

    void SetUp() override {
        Fixture::SetUp();
        build();
    }
    void TearDown() override {
        flow.reset();
        Fixture::TearDown();
    }
    // A fresh world, screen and flow for the next case of a table.
    void restart() {
        // The old flow goes first so that it cannot write into the fresh World. The World is
        // assigned in place, so references and pointers to it stay valid; the ports are built anew
        // all the same, because the flow owns them.
        flow.reset();
        world = World();
        screen = std::make_shared<FakeScreen>(world);
        build();
    }
    void build() {
        FriendsPorts ports;
        ports.member = std::make_shared<FakeMember>(world);
        // The log and the overlay write straight into the events, which is where entries such as
        // "stamp", "progress", "error" and "dismiss" come from.
        ports.usageLog = std::make_shared<sharedfakes::UsageLogFake>(&world.events);
        ports.profile = std::make_shared<FakeProfile>(world);
        ports.incentives = std::make_shared<FakeIncentives>(world);
        ports.lists = std::make_shared<FakeLists>(world);
        ports.configuration = std::make_shared<FakeConfiguration>(world);
        ports.overlay = std::make_shared<sharedfakes::OverlayFake>(&world.events);
        ports.verifier = std::make_shared<FakeVerifier>(world);
        ports.contacts = std::make_shared<FakeContacts>(world);
        ports.origin = std::make_shared<FakeOrigin>(world);
        flow = std::make_shared<PhoneVerificationFlow>(ports);
        flow->start(screen);
        // Number and key are set by hand, so the code entry can be tested without sending an SMS
        // first.
        flow->setPhoneNumber(kTypedNumber);
        flow->setAuthKey("key-0");
    }
};

TEST_F(PhoneVerificationFlowTest, ANumberIsAJapaneseMobileNumber) {
    // A valid number has ten or eleven digits and starts with 0, and hyphens do not count:
    // "090-1234-5678" passes like "09012345678". Nine or twelve digits fail, as does the
    // international form.
    struct Case {
        const char* text;
        bool valid;
    } cases[] = {{"0901234567", true},  {"09012345678", true},   {"090-1234-5678", true},
                 {"9012345678", false}, {"090123456", false},    {"090123456789", false},
                 {"", false},           {"+819012345678", false}};
    for (const auto& c : cases)
        EXPECT_EQ(PhoneVerificationFlow::validate(c.text), c.valid) << c.text;
}

TEST_F(PhoneVerificationFlowTest, TheCarrierIsTheDevicesWhenItNamesOne) {
    EXPECT_EQ(flow->carrierName(), std::nullopt);
    world.carrier = "KDDI";
    EXPECT_EQ(flow->carrierName(), "KDDI");
}

TEST_F(PhoneVerificationFlowTest, TheNumberEntrySendsACodeOrAsksForTheCall) {
    // `voice` picks the call instead of the SMS. The last two fields are what the flow must hold
    // afterwards: "key-0" means that the key was left alone, and an empty callNumber that no
    // number to dial came.
    struct Case {
        const char* name;
        const char* typed;
        bool voice;
        Answer send;
        Answer call;
        Events events;
        std::string authKey;
        std::string callNumber;
    } cases[] = {
        {"not a mobile number",
         "090123",
         false,
         Answer::Done,
         Answer::Done,
         {"invalid number"},
         "key-0",
         ""},
        {"an SMS code",
         kTypedNumber,
         false,
         Answer::Done,
         Answer::Done,
         {std::string("send ") + kSentNumber, "sent key-1"},
         "key-1",
         ""},
        {"the SMS is refused",
         kTypedNumber,
         false,
         Answer::Failed,
         Answer::Done,
         {std::string("send ") + kSentNumber, "not sent " + serviceMessage()},
         "key-0",
         ""},
        {"an au carrier's call",
         kTypedNumber,
         true,
         Answer::Done,
         Answer::Done,
         {std::string("call ") + kSentNumber, "close keyboard", "voice call"},
         "key-0",
         "+81120000000"},
        {"the call is refused",
         kTypedNumber,
         true,
         Answer::Done,
         Answer::Failed,
         {std::string("call ") + kSentNumber, "error " + serviceMessage()},
         "key-0",
         ""},
    };
    // Starting over for each case matters because a sent code leaves the button locked, which
    // would swallow the next tap.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        world.sendAnswer = c.send;
        world.callAnswer = c.call;
        flow->sendTapped(c.typed, c.voice);
        EXPECT_EQ(world.events, c.events);
        EXPECT_EQ(flow->authKey(), c.authKey);
        EXPECT_EQ(flow->callNumber(), c.callNumber);
        // Only a code on its way keeps the button from sending again.
        EXPECT_EQ(flow->sendLocked(),
                  c.send == Answer::Done && !c.voice && PhoneVerificationFlow::validate(c.typed));
    }
}

TEST_F(PhoneVerificationFlowTest, OneRequestAtATimeAndTheCallsAnswerOutlivesTheScreen) {
    world.callAnswer = Answer::Held;
    flow->sendTapped(kTypedNumber, true);
    // The first request is still waiting for its answer, so this tap must send nothing; a single
    // "call" event is expected.
    flow->sendTapped(kTypedNumber, true);
    EXPECT_EQ(world.events, (Events{std::string("call ") + kSentNumber}));
    EXPECT_TRUE(flow->sendLocked());
    std::weak_ptr<PhoneVerificationFlow> weak = flow;
    flow.reset();
    // The test held the only reference it knows of. If the flow kept the screen alive, the answer
    // below would still record "close keyboard" and "voice call".
    screen.reset();
    world.callAnswer = Answer::Done;
    ASSERT_TRUE(world.held);
    world.held();
    // Lets go of the callbacks, and with them of the last owner of the flow.
    world.held = nullptr;
    // Nothing is left to show it on; the flow was kept only for the answer.
    EXPECT_EQ(world.events.size(), 1u);
    EXPECT_TRUE(weak.expired());
}

TEST_F(PhoneVerificationFlowTest, TheCodeHasThreeTries) {
    struct Case {
        const char* name;
        const char* code;
        Answer answer;
        // The same code is confirmed this many times on one flow, since the wrong tries add up. An
        // empty code never reaches the service, and neither it nor a service failure counts as a
        // try.
        int tries;
        Events last;
        long failures;
    } cases[] = {
        {"no code",
         "",
         Answer::Done,
         1,
         {"error " + text("SNSWELCOME_AUTHSMS_ALERT_NOINPUT_AUTHNUMBER")},
         0},
        {"the service fails",
         "12345",
         Answer::Failed,
         1,
         {"check key-0 12345", "error " + serviceMessage()},
         0},
        {"a wrong code",
         "12345",
         Answer::Wrong,
         1,
         {"check key-0 12345", "error " + text("SNSWELCOME_AUTHSMS_ALERT_FAILED_AUTH"), "rejected"},
         1},
        {"the second wrong code",
         "12345",
         Answer::Wrong,
         2,
         {"check key-0 12345", "error " + text("SNSWELCOME_AUTHSMS_ALERT_FAILED_AUTH"), "rejected"},
         2},
        {"the third wrong code closes the input",
         "12345",
         Answer::Wrong,
         3,
         {"check key-0 12345", "error " + text("SNSWELCOME_AUTHSMS_ALERT_FAILED_AUTH_THIRDTIME"),
          "rejected, closed"},
         3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        world.codeAnswer = c.answer;
        for (int i = 0; i < c.tries; ++i) {
            // Clears what the earlier tries recorded, so `last` describes the final one alone.
            world.events.clear();
            flow->confirmCode(c.code);
        }
        EXPECT_EQ(world.events, c.last);
        EXPECT_EQ(flow->failures(), c.failures);
        // The lock is for a check under way; it must be off again after every answer, a refusal
        // included.
        EXPECT_FALSE(flow->codeLocked());
    }
}

TEST_F(PhoneVerificationFlowTest, AVerifiedNumberLeadsBack) {
    // The stamp and the own number's digest appear in several cases, so they are built once here.
    const std::string verified = "stamp " + usageEventCode(UsageEvent::FindFriendsPhoneVerified);
    const std::string own = std::string("d") + kTypedNumber;
    // Members go through the account and its reward, device-only users through the book. An upload
    // is tried four times at most: three failures still end in success, the fourth ends in an
    // error. An empty book uploads the own digest in place of the list. `wait` is the delay in
    // seconds before the flow leaves by itself after an error.
    struct Case {
        const char* name;
        bool member;
        Answer account;
        bool granted;
        std::string book;
        int uploadFailures;
        bool promptSeven;
        double wait;
        Events events;
    } cases[] = {
        {"a member's account takes the number and the reward",
         true,
         Answer::Done,
         true,
         "b1",
         0,
         false,
         0,
         {std::string("set number ") + kTypedNumber, "reward 6", verified, "dismiss", "back to 1",
          "dismiss"}},
        {"after sign-up from prompt 7 to the first screen",
         true,
         Answer::Done,
         true,
         "b1",
         0,
         true,
         0,
         {std::string("set number ") + kTypedNumber, "reward 6", verified, "dismiss", "back to 0",
          "dismiss"}},
        {"the account refuses: back two seconds later",
         true,
         Answer::Failed,
         true,
         "b1",
         0,
         false,
         2,
         {std::string("set number ") + kTypedNumber, "error Not taken", "back to 1", "dismiss"}},
        {"a device-only user's book goes up",
         false,
         Answer::Done,
         true,
         "b1,b2",
         0,
         false,
         0,
         {"progress", "book access", "upload " + own + " b1,b2", "dismiss", "back to 1",
          "dismiss"}},
        {"an empty book sends the own number",
         false,
         Answer::Done,
         true,
         "",
         0,
         false,
         0,
         {"progress", "book access", "upload " + own + " " + own, "dismiss", "back to 1",
          "dismiss"}},
        {"three failed uploads are retried",
         false,
         Answer::Done,
         true,
         "b1",
         3,
         false,
         0,
         {"progress", "book access", "upload " + own + " b1", "book access",
          "upload " + own + " b1", "book access", "upload " + own + " b1", "book access",
          "upload " + own + " b1", "dismiss", "back to 1", "dismiss"}},
        {"the fourth failure leaves three seconds later",
         false,
         Answer::Done,
         true,
         "b1",
         4,
         true,
         3,
         {"progress", "book access", "upload " + own + " b1", "book access",
          "upload " + own + " b1", "book access", "upload " + own + " b1", "book access",
          "upload " + own + " b1", "error Upload failed", "back to 0", "dismiss"}},
        {"a denied book stays on the screen",
         false,
         Answer::Done,
         false,
         "b1",
         0,
         false,
         5,
         {"progress", "book access", "error " + text("SNSWELCOME_ADDRESSBOOK_PRIVACY_ALERT")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        world.member = c.member;
        world.accountAnswer = c.account;
        world.bookGranted = c.granted;
        world.book = c.book;
        world.uploadFailures = c.uploadFailures;
        world.promptSeven = c.promptSeven;
        world.codeAnswer = Answer::Done;
        // Everything after the check follows from this one call, because the fakes answer at once.
        flow->confirmCode("12345");
        ASSERT_FALSE(world.events.empty());
        EXPECT_EQ(world.events.front(), "check key-0 12345");
        // The check is the same for all cases, so it is taken off before the lists are compared.
        world.events.erase(world.events.begin());
        // Time moves to half a second before the delay and then up to it: 1.5 and 0.5 for a wait
        // of 2. The denied book uses 5 to show that nothing more happens, since its list has no
        // "back to".
        if (c.wait > 0) {
            advance(c.wait - 0.5);
            EXPECT_EQ(world.events.back().rfind("back to", 0), std::string::npos)
                << "not before the time";
            advance(0.5);
        }
        EXPECT_EQ(world.events, c.events);
    }
}

// Follows one countdown: 60 after the send, 50 after ten seconds, still 50 after a pause of five,
// 1 after another 49, and then 0. Until it reaches 0, a tap only reports the seconds left.
TEST_F(PhoneVerificationFlowTest, ANewCodeOnceAMinuteWhileTheCodeEntryShows) {
    flow->resendTapped();
    EXPECT_EQ(world.events, (Events{std::string("send ") + kSentNumber, "sent key-1"}));
    EXPECT_EQ(flow->authKey(), "key-1");
    EXPECT_EQ(flow->secondsLeft(), 60);
    EXPECT_TRUE(flow->isCountingDown());
    advance(10);
    EXPECT_EQ(flow->secondsLeft(), 50);
    world.events.clear();
    flow->resendTapped();
    EXPECT_EQ(world.events, (Events{"wait 50"}));
    // Time passing between pause and resume must not count, so the wait starts again from 50.
    flow->pauseCountdown();
    advance(5);
    EXPECT_EQ(flow->secondsLeft(), 50) << "no countdown while away";
    flow->resumeCountdown();
    advance(49);
    EXPECT_EQ(flow->secondsLeft(), 1);
    world.events.clear();
    // Even with a single second left no code goes out.
    flow->resendTapped();
    EXPECT_EQ(world.events, (Events{"wait 1"}));
    advance(1);
    EXPECT_EQ(flow->secondsLeft(), 0);
    EXPECT_FALSE(flow->isCountingDown());
    world.events.clear();
    flow->resendTapped();
    // The key is the second one, so the two taps during the countdown sent nothing.
    EXPECT_EQ(world.events, (Events{std::string("send ") + kSentNumber, "sent key-2"}));
    // A refused resend starts no countdown.
    restart();
    world.sendAnswer = Answer::Failed;
    flow->resendTapped();
    EXPECT_EQ(flow->secondsLeft(), 0);
    EXPECT_FALSE(flow->isCountingDown());
}

TEST_F(PhoneVerificationFlowTest, ThePlacedCallIsCheckedOnceBackInTheForeground) {
    struct Case {
        const char* name;
        std::string model;
        Answer check;
        bool member;
        bool textSeven;
        Events events;
    } cases[] = {
        {"not a phone", "iPod touch", Answer::Done, true, false, {"cannot call"}},
        {"the call checks out",
         "iPhone",
         Answer::Done,
         true,
         false,
         {"dial +81120000000", std::string("check call ") + kSentNumber,
          std::string("set number ") + kTypedNumber, "reward 6",
          "stamp " + usageEventCode(UsageEvent::FindFriendsPhoneVerified), "dismiss", "back to 1",
          "dismiss"}},
        {"a member's failed check",
         "iPhone",
         Answer::Failed,
         true,
         true,
         {"dial +81120000000", std::string("check call ") + kSentNumber,
          "error " + text("SNSWELCOME_AUTHTEL_FAIL_AUTH"), "back to 1"}},
        {"a device-only user's failed check reads the text 7",
         "iPhone",
         Answer::Failed,
         false,
         true,
         {"dial +81120000000", std::string("check call ") + kSentNumber,
          "error " + text("SNSWELCOME_AUTHTEL_FAIL_AUTH"), "back to 0"}},
        {"a device-only user's failed check without it",
         "iPhone",
         Answer::Failed,
         false,
         false,
         {"dial +81120000000", std::string("check call ") + kSentNumber,
          "error " + text("SNSWELCOME_AUTHTEL_FAIL_AUTH"), "back to 1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        world.model = c.model;
        world.callCheck = c.check;
        world.member = c.member;
        world.textSeven = c.textSeven;
        // Given directly, so the test need not go through the number entry to get a number to
        // dial.
        flow->setCallNumber("+81120000000");
        // Coming to the foreground starts a check only after a call was placed.
        flow->returnedToForeground();
        EXPECT_TRUE(world.events.empty()) << "no call placed yet";
        flow->callTapped();
        // A device that is no phone cannot dial, so the flow must not wait for a return either.
        EXPECT_EQ(flow->calling(), c.model == "iPhone");
        flow->returnedToForeground();
        // The second return must not check again; each list holds one "check call" at most.
        flow->returnedToForeground();
        // Leaves time for the way back after a failed check, which does not have to be immediate.
        // In that case a member goes to entry 1 even with textSeven set, while a device-only user
        // goes to entry 0 with it and to entry 1 without.
        advance(3);
        EXPECT_EQ(world.events, c.events);
        EXPECT_FALSE(flow->calling());
    }
}

TEST_F(PhoneVerificationFlowTest, AnswersAfterTheScreenHasGoneChangeNothing) {
    // The flow lives on without its screen. The three requests still go out and are answered, but
    // what would follow is missing: no "set number", no "sent key-1" and no "upload", although
    // access to the book is granted.
    screen.reset();
    flow->confirmCode("12345");
    flow->resendTapped();
    flow->uploadContacts(0);
    EXPECT_EQ(world.events, (Events{"check key-0 12345", std::string("send ") + kSentNumber,
                                    "progress", "book access"}));
    // The code was sent, yet without a screen its answer starts no countdown.
    EXPECT_EQ(flow->secondsLeft(), 0);
}

}  // namespace phoneverificationflowtest
