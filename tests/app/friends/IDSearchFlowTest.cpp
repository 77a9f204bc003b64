/*
 * Drives IDSearchFlow through fake ports that write what they are asked into one World, then
 * compares that list, in order, with the expected events. The fakes answer inside the call, so a
 * search or follow is over when the call returns; only the test with HeldFollows gives its answer
 * later. Just before an answer the World can switch the signed-in member, which shows that the
 * flow drops answers meant for someone else. Follows reach the rows through the World's
 * MemberRelationsHub, which the flow observes from start() on.
 */
#include "app/friends/IDSearchFlow.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/friends/FriendsPorts.h"
#include "app/service/MemberRelation.h"
#include "app/service/MemberRelations.h"
#include "app/service/MemberRelationsHub.h"
#include "app/service/SignedInMember.h"
#include "app/service/User.h"
#include "app/usage/UsageLogPort.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Json.h"
#include "support/SharedPortFakes.h"
#include "support/TestFixture.h"

namespace idsearchflowtest {

using Events = std::vector<std::string>;

// How an answer of the fakes ends.
enum class Answer { Done, Failed };

// Everything the fakes hold, see and do, in order; stamps apart.
struct World {
    // First, so that it outlives a flow kept by an answer.
    MemberRelationsHub relations;
    // Requests to the ports and calls to the screen share this list, so the tests check their
    // order relative to each other too.
    Events events;
    // Kept out of `events` so that the cases can state screen behaviour and usage stamps
    // separately.
    Events stamps;
    // Goes out as the "friends" of a successful search; a test may put entries in it that are no
    // person.
    Json found = Json::array();
    Answer findAnswer = Answer::Done;
    Answer followAnswer = Answer::Done;
    // What isMember() answers; false makes the user a guest. askRegistration overwrites it with
    // `registers`.
    bool snsUser = true;
    // The member signed in, and the one signed in once an answer comes.
    std::int64_t member = 7;
    // Once set, it applies to every later answer, searches included, until a test clears it.
    std::optional<std::int64_t> memberAfterAnswer;
    // The sign-up ends with a member.
    bool registers = true;
    // What the screen gives as its search text; the follow stamps are expected to carry it as
    // "search_id".
    std::string searched = "Ka";

    // The member's sign-ins: a new one whenever `member` changes.
    sharedfakes::SessionsFake sessions{[this] { return std::optional<std::int64_t>(member); }};

    void record(std::string event) { events.push_back(std::move(event)); }
    // Fakes call this after recording a request and before answering it. The member has to change
    // before catchUp(), because the sessions fake reads `member` through its lambda; with 7 signed
    // in and memberAfterAnswer 8, the callback then runs under the sign-in of 8.
    void answerArrives() {
        if (memberAfterAnswer)
            member = *memberAfterAnswer;
        sessions.catchUp();
    }
};

// Answers before find() returns, with either the World's people or an error of code 500, which the
// screen records as "error 500".
struct FakeFinder final : IDSearchFlow::Finder {
    World& world;
    explicit FakeFinder(World& w) : world(w) {}
    void find(const std::string& text, std::function<void(const Json&)> done,
              IDSearchFlow::Failure failed) override {
        world.record("find " + text);
        world.answerArrives();
        if (world.findAnswer == Answer::Done)
            done(Json{{"status", 1}, {"friends", world.found}});
        else
            failed(foundation::Error("test", 500, {}));
    }
};

// Membership and identifier come from separate World fields, so a guest here still has identifier
// 7.
struct FakeMember final : SignedInMember {
    World& world;
    explicit FakeMember(World& w) : world(w) {}
    bool isMember() override { return world.snsUser; }
    std::optional<std::int64_t> identifier() override { return world.member; }
    std::optional<std::string> token() override { return std::nullopt; }
    bool isSelf(const Json& identifier) override { return identifier == world.member; }
    std::shared_ptr<const MemberSession> session() override { return world.sessions.current(); }
    void addObserver(const std::shared_ptr<SignedInMemberObserver>&) override {}
    void removeObserver(const SignedInMemberObserver*) override {}
};

// Plays the service for follows: records the request, tells the hub, then calls back. An unfollow
// takes the same path with `follow` false.
struct FakeFollows final : MemberRelations {
    World& world;
    explicit FakeFollows(World& w) : world(w) {}
    void sendFollow(bool follow, const LRVSNSUserIdentityProtocol& user, Sent done,
                    Failed failed) override {
        // A user without an identifier would show up as 0 in the events.
        const std::int64_t target = user.identifier().value_or(0);
        world.record((follow ? "follow " : "unfollow ") + std::to_string(target));
        // Has to be read before answerArrives(), which may replace the member.
        const std::int64_t sender = world.member;
        world.answerArrives();
        if (world.followAnswer == Answer::Failed) {
            failed(foundation::Error("test", 500, {}));
            return;
        }
        // Told only while the member who sent it is signed in, as the service's is.
        if (world.member == sender)
            world.relations.publish({.identifier = target,
                                     .follow = follow,
                                     .block = std::nullopt,
                                     .followersCount = 1});
        // Called even when the member has changed and nothing was published, so it is up to the
        // flow to drop the answer. When the member is the same, the hub has already updated the
        // row by now, and the cases expect a single "reload" for both steps together.
        done(follow, 1);
    }
    void addObserver(const std::shared_ptr<MemberRelationsObserver>& observer) override {
        world.record("observe follows");
        world.relations.addObserver(observer);
    }
    // Leaves no event, so letting go of a flow does not disturb the expected lists.
    void removeObserver(const MemberRelationsObserver* observer) override {
        world.relations.removeObserver(observer);
    }
};

struct FakeLog final : UsageLogPort {
    World& world;
    explicit FakeLog(World& w) : world(w) {}
    // Writes the code and the dumped attributes as one text; stamp() below builds the same form
    // for the expectations, so the two must change together.
    void stamp(UsageEvent event, const Json& attributes) override {
        world.stamps.push_back(usageEventCode(event) + " " + attributes.dump());
    }
};

struct FakeScreen final : IDSearchFlow::Screen {
    World& world;
    explicit FakeScreen(World& w) : world(w) {}
    void reloadRows() override { world.record("reload"); }
    void showProgress() override { world.record("progress"); }
    void dismissProgress() override { world.record("dismiss"); }
    void showNobodyFound() override { world.record("nobody found"); }
    void showError(const foundation::Error& error) override {
        world.record("error " + std::to_string(error.code));
    }
    std::string searchedText() override { return world.searched; }
    // Runs `then` whether or not the sign-up made a member. The flow therefore has to ask for
    // membership again: with `registers` false the only event is "registration".
    void askRegistration(std::function<void()> then) override {
        world.record("registration");
        world.snsUser = world.registers;
        then();
    }
    void openProfile(const std::shared_ptr<User>& user) override {
        world.record("profile " + std::to_string(user->identifier().value_or(0)));
    }
};

// The fields a row is built from in these tests; `follow` sets the state the person starts with.
Json foundPerson(std::int64_t identifier, bool follow = false) {
    return {{"identifier", identifier}, {"displayName", "P"}, {"follow", follow}};
}

std::string stamp(UsageEvent event, const Json& attributes) {
    return usageEventCode(event) + " " + attributes.dump();
}

class IDSearchFlowTest : public testsupport::Fixture {
  protected:
    // Declared before the screen and the flow so that it is destroyed after them; the fakes keep
    // references to it.
    World world;
    std::shared_ptr<FakeScreen> screen = std::make_shared<FakeScreen>(world);
    std::shared_ptr<IDSearchFlow> flow;

    // Starting the flow here means that every test begins with "observe follows" already in the
    // events.
    void SetUp() override {
        Fixture::SetUp();
        FriendsPorts ports;
        ports.finder = std::make_shared<FakeFinder>(world);
        ports.member = std::make_shared<FakeMember>(world);
        ports.relations = std::make_shared<FakeFollows>(world);
        ports.usageLog = std::make_shared<FakeLog>(world);
        flow = std::make_shared<IDSearchFlow>(ports);
        flow->start(screen);
    }
    // The flow and the ports it holds go before the base fixture is taken down.
    void TearDown() override {
        flow.reset();
        Fixture::TearDown();
    }
    // Two people found, the second already followed.
    void findTwo() {
        // Builds rows 0 (person 12, not followed) and 1 (person 13, followed), then clears both
        // lists so that a test sees only what comes after the search.
        world.found = {foundPerson(12), foundPerson(13, true)};
        flow->search("Ka");
        world.events.clear();
        world.stamps.clear();
    }
};

TEST_F(IDSearchFlowTest, StartObservesTheFollows) {
    EXPECT_EQ(world.events, (Events{"observe follows"}));
    EXPECT_TRUE(flow->people().empty());
    EXPECT_EQ(flow->personAt(0), nullptr);
}

// One flow runs through all cases, so each search starts with the rows the previous case left. The
// leading "reload" comes before the progress and the request. The "hit" of the first case is "1"
// for two people, with the identifier of the first one; without anybody it is "0" and no
// identifier is stamped.
TEST_F(IDSearchFlowTest, Searches) {
    struct Case {
        const char* name;
        Json found;
        Answer answer;
        std::optional<std::int64_t> memberAfter;
        Events events;
        Events stamps;
        std::size_t people;
    } cases[] = {
        {"people found, what is no person skipped",
         {foundPerson(12), "not a person", foundPerson(13, true)},
         Answer::Done,
         std::nullopt,
         {"reload", "progress", "find Ka", "reload", "dismiss"},
         {stamp(UsageEvent::IDSearchSent, {{"hit", "1"}, {"user_id", 12}})},
         2},
        {"nobody found",
         Json::array(),
         Answer::Done,
         std::nullopt,
         {"reload", "progress", "find Ka", "nobody found"},
         {stamp(UsageEvent::IDSearchSent, {{"hit", "0"}})},
         0},
        {"the search fails",
         {foundPerson(12)},
         Answer::Failed,
         std::nullopt,
         {"reload", "progress", "find Ka", "error 500"},
         {},
         0},
        {"an answer for another member is dropped",
         {foundPerson(12)},
         Answer::Done,
         8,
         {"reload", "progress", "find Ka", "dismiss"},
         {},
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        world.events.clear();
        world.stamps.clear();
        // The flow must start each search as member 7; a case that ends as member 8 would
        // otherwise carry over into the next.
        world.member = 7;
        world.found = c.found;
        world.findAnswer = c.answer;
        world.memberAfterAnswer = c.memberAfter;
        flow->search("Ka");
        EXPECT_EQ(world.events, c.events);
        EXPECT_EQ(world.stamps, c.stamps);
        EXPECT_EQ(flow->people().size(), c.people);
    }
}

// Only an empty text clears the rows. Typing "K" leaves both people in place and does not even
// reload.
TEST_F(IDSearchFlowTest, AnEmptiedTextEmptiesTheRows) {
    findTwo();
    flow->textChanged("K");
    EXPECT_TRUE(world.events.empty());
    EXPECT_EQ(flow->people().size(), 2u);
    flow->textChanged("");
    EXPECT_EQ(world.events, (Events{"reload"}));
    EXPECT_TRUE(flow->people().empty());
}

// A follow button: the row shows what the service told (every follow is told so), the stamp
// names the searched text; a guest signs up first.
TEST_F(IDSearchFlowTest, Follows) {
    struct Case {
        const char* name;
        // Index into the rows of findTwo(): 0 is person 12, 1 is person 13, and 2 lies past the
        // end.
        long row;
        bool snsUser;
        bool registers;
        Answer answer;
        std::optional<std::int64_t> memberAfter;
        Events events;
        Events stamps;
        bool followsAfter;
    } cases[] = {
        {"a member follows",
         0,
         true,
         true,
         Answer::Done,
         std::nullopt,
         {"follow 12", "reload"},
         {stamp(UsageEvent::IDSearchFollowTapped, {{"search_id", "Ka"}, {"user_id", 12}})},
         true},
        {"a member unfollows",
         1,
         true,
         true,
         Answer::Done,
         std::nullopt,
         {"unfollow 13", "reload"},
         {stamp(UsageEvent::IDSearchFollowTapped, {{"search_id", "Ka"}, {"user_id", 13}})},
         false},
        {"the follow fails: the row stays",
         0,
         true,
         true,
         Answer::Failed,
         std::nullopt,
         {"follow 12", "error 500"},
         {},
         false},
        {"an answer for another member changes nothing",
         0,
         true,
         true,
         Answer::Done,
         8,
         {"follow 12"},
         {},
         false},
        {"a guest signs up, then follows",
         0,
         false,
         true,
         Answer::Done,
         std::nullopt,
         {"registration", "follow 12", "reload"},
         {stamp(UsageEvent::IDSearchFollowTapped, {{"search_id", "Ka"}, {"user_id", 12}})},
         true},
        {"a guest who does not sign up follows nobody",
         0,
         false,
         false,
         Answer::Done,
         std::nullopt,
         {"registration"},
         {},
         false},
        {"beyond the rows nothing happens",
         2,
         true,
         true,
         Answer::Done,
         std::nullopt,
         {},
         {},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The search in findTwo() must succeed for an unchanged member, so the settings left by
        // the previous case are undone first and this case's own are applied only afterwards. Were
        // memberAfterAnswer still 8, the search answer would be dropped and there would be no rows
        // to tap.
        world.member = 7;
        world.snsUser = true;
        world.memberAfterAnswer = std::nullopt;
        findTwo();
        world.snsUser = c.snsUser;
        world.registers = c.registers;
        world.followAnswer = c.answer;
        world.memberAfterAnswer = c.memberAfter;
        flow->followTapped(c.row);
        EXPECT_EQ(world.events, c.events);
        EXPECT_EQ(world.stamps, c.stamps);
        // Row 2 has no person, so there is no follow state to check in that case.
        if (auto person = flow->personAt(c.row)) {
            EXPECT_EQ(person->isFollow(), c.followsAfter);
        }
    }
}

// The answer reaches the person it was sent for when a new search has replaced the rows.
TEST_F(IDSearchFlowTest, AnAnswerReachesItsPersonAfterANewSearch) {
    findTwo();
    MemberRelations::Sent answer;
    // Keeps the callback instead of calling it and never tells the hub, so the follow state can
    // only come from the callback itself.
    struct HeldFollows final : MemberRelations {
        Sent& held;
        explicit HeldFollows(Sent& h) : held(h) {}
        void sendFollow(bool, const LRVSNSUserIdentityProtocol&, Sent done, Failed) override {
            held = std::move(done);
        }
        void addObserver(const std::shared_ptr<MemberRelationsObserver>&) override {}
        void removeObserver(const MemberRelationsObserver*) override {}
    };
    FriendsPorts ports;
    ports.finder = std::make_shared<FakeFinder>(world);
    ports.member = std::make_shared<FakeMember>(world);
    ports.relations = std::make_shared<HeldFollows>(answer);
    ports.usageLog = std::make_shared<FakeLog>(world);
    auto held = std::make_shared<IDSearchFlow>(ports);
    held->start(screen);
    world.found = {foundPerson(12)};
    held->search("Ka");
    // This pointer keeps the person alive once the second search has replaced the rows.
    auto kaori = held->personAt(0);
    held->followTapped(0);
    world.found = {foundPerson(20)};
    held->search("o");
    ASSERT_TRUE(answer);
    answer(true, 1);
    EXPECT_TRUE(kaori->isFollow());
    // Row 0 is now person 20; an answer applied by row number instead of by person would have
    // marked this one.
    EXPECT_FALSE(held->personAt(0)->isFollow());
}

// A follow the service answered on another screen (the profile, the news, the popular tab):
// the found person's row shows it with the service's count.
TEST_F(IDSearchFlowTest, FollowsMadeElsewhere) {
    // Each case searches anew, so it starts from 12 not followed and 13 followed. The relation
    // goes straight into the hub, without a tap or a request. For the unknown 99 not even a reload
    // is expected.
    struct Case {
        const char* name;
        MemberRelation relation;
        Events events;
        bool firstFollows;
        bool secondFollows;
    } cases[] = {
        {"a follow of a found person",
         {.identifier = 12, .follow = true, .block = std::nullopt, .followersCount = 4},
         {"reload"},
         true,
         true},
        {"an unfollow of a found person",
         {.identifier = 13, .follow = false, .block = std::nullopt, .followersCount = 4},
         {"reload"},
         false,
         false},
        {"someone not found",
         {.identifier = 99, .follow = true, .block = std::nullopt, .followersCount = 4},
         {},
         false,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        findTwo();
        world.relations.publish(c.relation);
        EXPECT_EQ(world.events, c.events);
        EXPECT_EQ(flow->personAt(0)->isFollow(), c.firstFollows);
        EXPECT_EQ(flow->personAt(1)->isFollow(), c.secondFollows);
    }
}

// With two rows, 1 is the last valid index; 2 and -1 must be ignored, so one profile opens.
TEST_F(IDSearchFlowTest, TheProfileOpensForAFoundPerson) {
    findTwo();
    flow->profileTapped(1);
    flow->profileTapped(2);
    flow->profileTapped(-1);
    EXPECT_EQ(world.events, (Events{"profile 13"}));
}

}  // namespace idsearchflowtest
