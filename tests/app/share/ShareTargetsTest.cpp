/*
 * Checks ShareTargets, which decides the share screen's toggles: what they show, what a tap does,
 * what happens when the screen appears, and whether the share button may go on. One TargetsWorld
 * holds both the settings the fakes answer from and the events they record. Tests fill it first
 * and then call targetsIn(), because the networks copy their state at that moment, while the other
 * fakes read the world at each call. Afterwards a test compares the events and the stored choices.
 */
#include "app/share/ShareTargets.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/service/SignedInMember.h"
#include "app/uikit/WindowOverlay.h"
#include "platform/foundation/CompilerWarnings.h"
#include "platform/foundation/Localization.h"
#include "support/NetworkSessionsFake.h"
#include "support/SharedPortFakes.h"
#include "support/TestFixture.h"

namespace {

using Target = ShareTargets::Target;
using Events = std::vector<std::string>;
using Text = std::optional<std::string>;

// The names become part of the events, as in "open Facebook", so changing one changes the expected
// lists.
const char* nameOf(Target target) {
    switch (target) {
        case Target::Lirvane:
            return "Lirvane";
        case Target::Facebook:
            return "Facebook";
        case Target::Twitter:
            return "Twitter";
        case Target::Mixi:
            return "Mixi";
    }
    // Reached only for a value outside the enumeration, since each target returns above.
    return "?";
}

// How an asynchronous answer of a fake ends.
enum class Answer { Done, Cancelled, Failed, Exists };

// Everything the fakes hold, see and do, in order.
struct TargetsWorld {
    // Stored choices are not recorded here; a test looks them up in the choice map after the run.
    Events events;
    // The screen goes away when this event has been recorded (before its answer).
    std::string screenGoesAfter;
    // Turned off by record() and read by TargetsScreen::isPresent(), which is how a flow learns
    // that its screen has gone.
    bool present = true;

    // False means a device-only user, who needs no link between a network and an account.
    bool member = false;
    // The network account tied to the member's account. It is compared with sessionID, the account
    // signed in to the network right now; when the two differ, a member is asked before a new link
    // is made.
    std::map<Target, Text> linkedID;
    std::map<Target, Text> sessionID;
    // Separate from sessionID: shown() depends on an open session, while the tap and appearing
    // tests set only the IDs.
    std::map<Target, bool> sessionOpen;
    // Whether a toggle is chosen. Reading a target that was not set adds it as false, so a new
    // world has everything off.
    std::map<Target, bool> choice;
    // The four answers steer separate steps: signing in, reloading the account, linking, and
    // authorising mixi. Each is Done unless a test says otherwise, so a row has to set only the
    // step it is about.
    Answer open = Answer::Done;
    Answer reload = Answer::Done;
    Answer link = Answer::Done;
    Answer mixi = Answer::Done;
    bool confirmWithOK = true;
    // Already true, so a test has to clear it to act as a user's first visit to the share screen.
    bool explained = true;
    bool questionnaireVisible = false;
    std::string language = "ja";

    LIRVANE_GCC12_STRING_BOUNDS_BEGIN
    void record(std::string event) {
        // The flag falls before the recording fake continues, so a step that answers afterwards
        // already finds its screen gone.
        if (event == screenGoesAfter)
            present = false;
        events.push_back(std::move(event));
    }
    LIRVANE_GCC12_STRING_BOUNDS_END
};

// A member, or a device-only user, as the world says at each call.
struct WorldMember final : SignedInMember {
    TargetsWorld& world;
    explicit WorldMember(TargetsWorld& w) : world(w) {}
    bool isMember() override { return world.member; }
    // The number exists only for a member. It is worked out at each call, so it follows the world
    // and not the moment the fake was made.
    std::optional<std::int64_t> identifier() override {
        return world.member ? std::optional<std::int64_t>(42) : std::nullopt;
    }
    Text token() override { return std::nullopt; }
    bool isSelf(const Json&) override { return false; }
    std::shared_ptr<const MemberSession> session() override { return sessions.current(); }
    void addObserver(const std::shared_ptr<SignedInMemberObserver>&) override {}
    void removeObserver(const SignedInMemberObserver*) override {}
    // Asks identifier() through this object, so the session it hands out belongs to the same user
    // as the other answers.
    sharedfakes::SessionsFake sessions{[this] { return identifier(); }};
};

// The networks as the world holds them when the flow is made, named as the targets are;
// their links are named "linked" and their sessions "session".
std::shared_ptr<sharedfakes::NetworkSessionsFake> networksOf(TargetsWorld& world) {
    // Events go to the world through the first function and names come from the second. The cast
    // in it relies on each outside network having the same number as the target of that name;
    // otherwise events would name the wrong network.
    auto networks = std::make_shared<sharedfakes::NetworkSessionsFake>(
        [&world](std::string event) { world.record(std::move(event)); },
        [](OutsideNetwork network) { return std::string(nameOf(static_cast<Target>(network))); });
    // The own service is left out, as it is no outside network and has neither session nor link
    // here.
    for (Target target : {Target::Facebook, Target::Twitter, Target::Mixi}) {
        const OutsideNetwork network = ShareTargets::networkOf(target);
        // The state is copied, so a later change to the world's maps does not reach these
        // networks.
        networks->openSessions[network] = world.sessionOpen[target];
        networks->sessions[network] = {world.sessionID[target], "session", "session"};
        // A link is entered only if there is an ID, so a network without one has no entry at all
        // instead of an empty one.
        if (world.linkedID[target])
            networks->links[network] = {world.linkedID[target], "linked", "linked"};
    }
    // Translates the tests' answers into those of the shared fake. Exists becomes Taken, the case
    // in which another member already holds the network account; Done leaves the switch and is
    // returned at the end.
    auto answerOf = [](Answer answer) {
        switch (answer) {
            case Answer::Done:
                break;
            case Answer::Cancelled:
                return sharedfakes::NetworkAnswer::Cancelled;
            case Answer::Failed:
                return sharedfakes::NetworkAnswer::Failed;
            case Answer::Exists:
                return sharedfakes::NetworkAnswer::Taken;
        }
        return sharedfakes::NetworkAnswer::Done;
    };
    networks->opening = answerOf(world.open);
    // The text that comes back as "error refused" when a sign-in fails.
    networks->signInFailure = "refused";
    networks->reloading = answerOf(world.reload);
    networks->linking = answerOf(world.link);
    // mixi has an answer of its own because it is authorised in one step, without the sign-in and
    // linking that Facebook and Twitter go through.
    networks->authorizing = answerOf(world.mixi);
    return networks;
}

// Keeps the choices in the world, so a test can set them beforehand and still read them after the
// flow is gone.
struct FakeChoices final : ShareTargets::Choices {
    TargetsWorld& world;
    explicit FakeChoices(TargetsWorld& w) : world(w) {}
    bool isOn(Target target) override { return world.choice[target]; }
    void setOn(Target target, bool on) override { world.choice[target] = on; }
};

struct FakeQuestionnaire final : ShareTargets::Questionnaire {
    TargetsWorld& world;
    explicit FakeQuestionnaire(TargetsWorld& w) : world(w) {}
    // Returns the state from before the call and then sets it, so only the first call on a new
    // user gives false.
    bool markExplained() override {
        const bool was = world.explained;
        world.explained = true;
        return was;
    }
    bool isVisible() override { return world.questionnaireVisible; }
    Text dialogMessage() override { return "Tell us"; }
    Text url() override { return "https://site.test/q"; }
    LIRVANE_GCC12_STRING_BOUNDS_BEGIN
    void setShown() override {
        // Showing the questionnaire also withdraws it, so a second question in the same world
        // would find nothing on offer.
        world.questionnaireVisible = false;
        world.record("questionnaire shown");
    }
    LIRVANE_GCC12_STRING_BOUNDS_END
    std::string deviceLanguageCode() override { return world.language; }
};

struct FakeApplications final : ShareTargets::Applications {
    TargetsWorld& world;
    explicit FakeApplications(TargetsWorld& w) : world(w) {}
    // Accepts each address, so the questionnaire rows do not depend on which applications exist.
    bool canOpenURL(const std::string&) override { return true; }
    void openURL(const std::string& url) override { world.record("open " + url); }
    void setStatusBarHidden(bool) override {}
};

// The overlay's gradient is "progress".
struct TargetsOverlay final : WindowOverlay {
    TargetsWorld& world;
    explicit TargetsOverlay(TargetsWorld& w) : world(w) {}
    // The two texts differ, so an overlay with the wrong mask shows up in the event list without a
    // separate check.
    void showProgress(Mask mask) override {
        world.record(mask == Mask::Gradient ? "progress" : "progress without the gradient");
    }
    void dismiss() override { world.record("dismiss"); }
    void showError(const std::string& message) override { world.record("error " + message); }
    // An error object is recorded by its code, and a message by its words, so the two ways of
    // reporting a failure can be told apart.
    void showError(const foundation::Error& error) override {
        world.record("error code " + std::to_string(error.code));
    }
    void showSuccess(const std::string& message) override { world.record("success " + message); }
};

struct TargetsScreen final : ShareTargets::Screen {
    TargetsWorld& world;
    explicit TargetsScreen(TargetsWorld& w) : world(w) {}
    bool isPresent() override { return world.present; }
    // Null will do, as these tests build no views and the sign-in is answered by a fake.
    std::shared_ptr<ui::ViewController> presenter() override { return nullptr; }
    // Whether the reload is animated is part of the event, because a toggle that moves and one
    // that only settles are expected to differ.
    void reloadButtons(bool animated) override {
        world.record(animated ? "reload animated" : "reload");
    }
    void linkStarted(Target network) override {
        world.record(std::string("started ") + nameOf(network));
    }
    void dismissKeyboard() override { world.record("keyboard"); }
    // Answers before it returns, with exactly one of the two callbacks. The title and message are
    // recorded first, so the question precedes its consequences in the list.
    void confirm(const std::string& title, const std::string& message, ShareTargets::Done cancel,
                 ShareTargets::Done ok) override {
        world.record("confirm " + title + ": " + message);
        if (world.confirmWithOK)
            ok();
        else
            cancel();
    }
    // The answer is yes each time, so the events after "ask" show what consent leads to.
    void askQuestionnaire(const Text& message, ShareTargets::Done yes) override {
        world.record("ask " + message.value_or(""));
        yes();
    }
};

// Fills the ports by position and copies the networks' state out of the world, so the world has to
// be complete before this call. The fakes keep references to it, so it must also live longer than
// the returned object.
std::shared_ptr<ShareTargets> targetsIn(TargetsWorld& world) {
    return std::make_shared<ShareTargets>(ShareTargets::Ports{
        std::make_shared<WorldMember>(world), networksOf(world),
        std::make_shared<FakeChoices>(world), std::make_shared<FakeQuestionnaire>(world),
        std::make_shared<FakeApplications>(world), std::make_shared<TargetsOverlay>(world),
        std::make_shared<TargetsScreen>(world)});
}

// Expected texts go through the same localization as the code under test, so the tests hold in
// whichever language is loaded.
std::string text(const char* key) {
    return foundation::localizedString(key);
}

class ShareTargetsTest : public testsupport::Fixture {};

TEST_F(ShareTargetsTest, WhatTheTogglesShow) {
    struct Case {
        const char* name;
        bool deviceOnly;
        bool choiceOn;
        bool sessionOpen;
        bool linked;
        bool shown;
    };
    // A network shows as on only if it is chosen, its session is open and, for a member, the
    // account is linked. Each of the three is missing in one row while the others are in place.
    // The second and third rows differ only in the kind of user.
    const Case cases[] = {
        {"chosen, signed in, linked", false, true, true, true, true},
        {"a member's network not linked to the account", false, true, true, false, false},
        {"a device-only user needs no link", true, true, true, false, true},
        {"no session", true, true, false, true, false},
        {"not chosen", false, false, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The same rows run for both networks, each time in a new world, because Facebook and
        // Twitter follow one rule.
        for (Target network : {Target::Facebook, Target::Twitter}) {
            TargetsWorld world;
            world.member = !c.deviceOnly;
            world.choice[network] = c.choiceOn;
            world.sessionOpen[network] = c.sessionOpen;
            if (c.linked)
                world.linkedID[network] = "id";
            const auto shown = targetsIn(world)->shown();
            EXPECT_EQ(network == Target::Facebook ? shown.facebook : shown.twitter, c.shown);
            // The own service was not chosen in this world, so it must stay off whatever the
            // network shows.
            EXPECT_FALSE(shown.own);
        }
    }
    // mixi needs its session only; the own service its choice only.
    TargetsWorld world;
    // A member without a linked ID for mixi: a rule like that of Facebook and Twitter would leave
    // mixi off here.
    world.member = true;
    world.choice[Target::Mixi] = true;
    world.choice[Target::Lirvane] = true;
    world.sessionOpen[Target::Mixi] = true;
    const auto shown = targetsIn(world)->shown();
    EXPECT_TRUE(shown.mixi);
    EXPECT_TRUE(shown.own);
    EXPECT_FALSE(shown.facebook);
}

TEST_F(ShareTargetsTest, Taps) {
    // The question for a member who has no link yet. Its last line is "session", the name
    // networksOf gives to the account signed in to the network.
    const std::string confirmTwitter = "confirm " + text("ACCOUNT_SNS_TWITTER_TITLE") + ": " +
                                       text("ALERT_CONFIRM_LOGIN") + "\nsession";
    struct Case {
        const char* name;
        Target target;
        // Used twice: as the stored choice before the tap and as the state the toggle shows when
        // it is tapped.
        bool showingOn;
        bool member;
        // The account's linked Twitter, and the signed-in session's.
        Text linked;
        Text session;
        // Also sets mixi's answer, so the rows for mixi use this field for the authorisation.
        Answer open;
        Answer link;
        bool confirmWithOK;
        std::string screenGoesAfter;
        Events events;
        // The stored choice once everything has run. After a failure or a refusal it has to be
        // off, even if the earlier steps went well.
        bool choiceAfter;
    };
    // Switching off needs no sign-in, so those rows only reload. Switching a network on starts
    // with "started" and "progress"; for a member the account is reloaded before the sign-in. If
    // the session's ID equals the linked one, as with tw-1 on both sides, no question follows. If
    // it differs, the keyboard goes, the question is put, and linking starts only after OK. When
    // the account is taken, the session is closed again. When the screen has gone, the overlay is
    // dismissed and nothing is reloaded.
    const Case cases[] = {
        {"a member's own toggle stays on",
         Target::Lirvane,
         true,
         true,
         {},
         {},
         Answer::Done,
         Answer::Done,
         true,
         "",
         {"reload"},
         true},
        {"a device-only user's own toggle switches",
         Target::Lirvane,
         false,
         false,
         {},
         {},
         Answer::Done,
         Answer::Done,
         true,
         "",
         {"reload animated"},
         true},
        {"a shown network switches off",
         Target::Facebook,
         true,
         false,
         {},
         {},
         Answer::Done,
         Answer::Done,
         true,
         "",
         {"reload animated"},
         false},
        {"a device-only user signs in",
         Target::Facebook,
         false,
         false,
         {},
         {},
         Answer::Done,
         Answer::Done,
         true,
         "",
         {"started Facebook", "progress", "open Facebook", "dismiss", "reload animated"},
         true},
        {"a device-only user cancels the sign-in",
         Target::Twitter,
         false,
         false,
         {},
         {},
         Answer::Cancelled,
         Answer::Done,
         true,
         "",
         {"started Twitter", "progress", "open Twitter", "dismiss", "reload animated"},
         false},
        {"the sign-in fails",
         Target::Twitter,
         false,
         false,
         {},
         {},
         Answer::Failed,
         Answer::Done,
         true,
         "",
         {"started Twitter", "progress", "open Twitter", "error refused", "reload animated"},
         false},
        {"the screen goes during the sign-in",
         Target::Facebook,
         false,
         false,
         {},
         {},
         Answer::Done,
         Answer::Done,
         true,
         "open Facebook",
         {"started Facebook", "progress", "open Facebook", "dismiss"},
         false},
        {"a member signed in as the linked account",
         Target::Twitter,
         false,
         true,
         "tw-1",
         "tw-1",
         Answer::Done,
         Answer::Done,
         true,
         "",
         {"started Twitter", "progress", "reload account", "open Twitter", "dismiss",
          "reload animated"},
         true},
        {"a member links after confirming",
         Target::Twitter,
         false,
         true,
         {},
         "tw-2",
         Answer::Done,
         Answer::Done,
         true,
         "",
         {"started Twitter", "progress", "reload account", "open Twitter", "dismiss", "keyboard",
          confirmTwitter, "progress", "link Twitter", "dismiss", "reload animated"},
         true},
        {"a member cancels the confirmation",
         Target::Twitter,
         false,
         true,
         {},
         "tw-2",
         Answer::Done,
         Answer::Done,
         false,
         "",
         {"started Twitter", "progress", "reload account", "open Twitter", "dismiss", "keyboard",
          confirmTwitter, "dismiss", "reload animated"},
         false},
        {"another member holds the network account",
         Target::Twitter,
         false,
         true,
         {},
         "tw-2",
         Answer::Done,
         Answer::Exists,
         true,
         "",
         {"started Twitter", "progress", "reload account", "open Twitter", "dismiss", "keyboard",
          confirmTwitter, "progress", "link Twitter", "close Twitter", "error taken",
          "reload animated"},
         false},
        {"mixi is authorised",
         Target::Mixi,
         false,
         false,
         {},
         {},
         Answer::Done,
         Answer::Done,
         true,
         "",
         {"started Mixi", "progress", "authorize Mixi", "dismiss", "reload animated"},
         true},
        {"mixi refuses",
         Target::Mixi,
         false,
         false,
         {},
         {},
         Answer::Failed,
         Answer::Done,
         true,
         "",
         {"started Mixi", "progress", "authorize Mixi",
          "error " + text("SHAREVIEW_ALERT_MIXI_POST_FAILED"), "reload animated"},
         false},
        {"mixi switches off",
         Target::Mixi,
         true,
         false,
         {},
         {},
         Answer::Done,
         Answer::Done,
         true,
         "",
         {"reload"},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TargetsWorld world;
        world.member = c.member;
        world.choice[c.target] = c.showingOn;
        // The IDs are set for both networks, so a row does not have to say which one it taps. Only
        // the tapped one matters.
        world.linkedID[Target::Twitter] = c.linked;
        world.sessionID[Target::Twitter] = c.session;
        world.linkedID[Target::Facebook] = c.linked;
        world.sessionID[Target::Facebook] = c.session;
        world.open = c.open;
        world.mixi = c.open;
        world.link = c.link;
        world.confirmWithOK = c.confirmWithOK;
        world.screenGoesAfter = c.screenGoesAfter;
        // Made after the whole world is filled in, since the networks take their sessions, links
        // and answers from it now.
        auto targets = targetsIn(world);
        targets->tap(c.target, c.showingOn);
        // The test gives up its pointer before time moves on, so any steps still waiting must not
        // count on the test to keep the flow alive.
        targets.reset();
        advance(1);
        EXPECT_EQ(world.events, c.events);
        // Read from the world, which outlives the flow.
        EXPECT_EQ(world.choice[c.target], c.choiceAfter);
    }
}

TEST_F(ShareTargetsTest, ConfirmationNamesBothAccountsWhenTheMemberHasALink) {
    TargetsWorld world;
    world.member = true;
    // The two IDs differ, so the member is linked to one Facebook account and signed in to
    // another.
    world.linkedID[Target::Facebook] = "fb-1";
    world.sessionID[Target::Facebook] = "fb-2";
    targetsIn(world)->tap(Target::Facebook, false);
    // With an existing link the question is a different one from the first linking: it names the
    // old account and the new one, in that order, by their names and not by their IDs.
    const std::string expected =
        "confirm " + text("ACCOUNT_SNS_FACEBOOK_TITLE") + ": " +
        foundation::format(text("ACCOUNT_SNS_FACEBOOK_CHANGE_ACCOUNT"), "linked", "session");
    // Only the question matters here, so the list is searched for it instead of being compared as
    // a whole.
    EXPECT_NE(std::find(world.events.begin(), world.events.end(), expected), world.events.end());
}

TEST_F(ShareTargetsTest, Appearing) {
    struct Case {
        const char* name;
        bool member;
        bool facebookChosen;
        Answer reload;
        // The signed-in Facebook is the account's.
        bool sameFacebook;
        Events events;
        bool lirvaneAfter;
        bool facebookAfter;
    };
    // The buttons are reloaded once at the start. For a member the own service is then switched on
    // and the buttons are reloaded again, with an account reload in between only if a network is
    // chosen. Facebook keeps its choice only if that reload works and the IDs agree: "fb-1"
    // against "fb-2" turns it off, and so does a failed reload with equal IDs. A device-only user
    // keeps the choice although the IDs differ.
    const Case cases[] = {
        {"a device-only user", false, true, Answer::Done, false, {"reload"}, false, true},
        {"a member with no network chosen",
         true,
         false,
         Answer::Done,
         false,
         {"reload", "reload"},
         true,
         false},
        {"a member's network still linked",
         true,
         true,
         Answer::Done,
         true,
         {"reload", "reload account", "reload"},
         true,
         true},
        {"a member's network linked elsewhere now",
         true,
         true,
         Answer::Done,
         false,
         {"reload", "reload account", "reload"},
         true,
         false},
        {"the account cannot be reloaded",
         true,
         true,
         Answer::Failed,
         true,
         {"reload", "reload account", "reload"},
         true,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TargetsWorld world;
        world.member = c.member;
        world.choice[Target::Facebook] = c.facebookChosen;
        world.reload = c.reload;
        world.linkedID[Target::Facebook] = "fb-1";
        world.sessionID[Target::Facebook] = c.sameFacebook ? "fb-1" : "fb-2";
        auto targets = targetsIn(world);
        // Asked before the screen appears, so the answer depends on the kind of user and not on a
        // choice made later. It fits the tap test, where a member's own toggle does not move.
        EXPECT_EQ(targets->lirvaneFixed(), c.member);
        targets->willAppear();
        EXPECT_EQ(world.events, c.events);
        EXPECT_EQ(world.choice[Target::Lirvane], c.lirvaneAfter);
        // The stored choice is what has to change; a network switched off here stays off for the
        // next time the choices are read.
        EXPECT_EQ(world.choice[Target::Facebook], c.facebookAfter);
    }
}

TEST_F(ShareTargetsTest, QuestionnairePrompt) {
    struct Case {
        const char* name;
        bool explained;
        bool visible;
        bool deviceOnly;
        const char* language;
        Events events;
    };
    // The checks have an order that the events reveal. Without an earlier explanation or an
    // offered questionnaire nothing happens at all. Once both hold, the keyboard is dismissed,
    // even for a member or another language, who are then not asked. Only a device-only user in
    // Japanese gets the question, and the yes opens the address before the questionnaire is marked
    // as shown.
    const Case cases[] = {
        {"the first share screen only explains", false, true, true, "ja", {}},
        {"no questionnaire offered", true, false, true, "ja", {}},
        {"a member is not asked", true, true, false, "ja", {"keyboard"}},
        {"another language is not asked", true, true, true, "en", {"keyboard"}},
        {"a device-only user in Japanese is asked",
         true,
         true,
         true,
         "ja",
         {"keyboard", "ask Tell us", "open https://site.test/q", "questionnaire shown"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TargetsWorld world;
        world.explained = c.explained;
        world.questionnaireVisible = c.visible;
        world.member = !c.deviceOnly;
        world.language = c.language;
        // The flow is a temporary, which is enough because the question is answered within the
        // call.
        targetsIn(world)->didAppear();
        EXPECT_EQ(world.events, c.events);
        // Holds for the first row too: a visit that shows nothing still counts as the explanation,
        // so the next visit can ask.
        EXPECT_TRUE(world.explained);
    }
}

TEST_F(ShareTargetsTest, ShareButtonChoosesTheOwnServiceWithoutANetwork) {
    struct Case {
        const char* name;
        // What the toggles show at the press. It is passed in separately from the stored choice,
        // and the own service can differ between the two.
        ShareSequence::Targets showing;
        bool lirvaneChosen;
        bool deviceOnly;
        // The expected answer: true if sharing may go on, false if the user has to register first.
        bool ready;
        bool lirvaneAfter;
    };
    // With nothing switched on, the own service is chosen for the user. Sharing to the own service
    // needs a member, so a device-only user gets false in that case and also when the own service
    // is on beside mixi. With Twitter alone the same user may go on, and the own service stays
    // off.
    const Case cases[] = {
        {"nothing on: the own service, a member shares",
         {false, false, false, false},
         false,
         false,
         true,
         true},
        {"nothing on: a device-only user registers first",
         {false, false, false, false},
         false,
         true,
         false,
         true},
        {"a network on, own off: a device-only user shares",
         {false, false, true, false},
         false,
         true,
         true,
         false},
        {"own and mixi on: a device-only user registers first",
         {true, false, false, true},
         true,
         true,
         false,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TargetsWorld world;
        world.member = !c.deviceOnly;
        world.choice[Target::Lirvane] = c.lirvaneChosen;
        // The call does two things, answering and possibly switching the own service on, so both
        // the result and the stored choice are checked.
        EXPECT_EQ(targetsIn(world)->readyToShare(c.showing), c.ready);
        EXPECT_EQ(world.choice[Target::Lirvane], c.lirvaneAfter);
    }
}

}  // namespace
