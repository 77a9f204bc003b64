/*
 * Checks PublicFlow, the logic behind a screen with three tabs (0 officials, 1 popular posts, 2
 * hashtags), against fakes of its ports. A World holds the data the fakes serve, the way each
 * request is to be answered, and two logs: screen and port calls in events, usage stamps in
 * stamps. Each test sets up a World, builds a flow over it with flowIn, drives the flow directly
 * and compares the logs, so the order of calls is checked as well as their presence. Setup calls
 * write to the same logs, which is why many tests clear them just before the step under test.
 */
#include "app/timeline/PublicFlow.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/service/LRVAccountManager.h"
#include "app/service/LRVSNSUserIdentityProtocol.h"
#include "app/service/LRVUserAccount.h"
#include "app/service/MemberRelation.h"
#include "app/service/MemberRelations.h"
#include "app/service/MemberRelationsHub.h"
#include "app/service/MemberSession.h"
#include "app/service/Post.h"
#include "app/service/SignedInMember.h"
#include "app/service/User.h"
#include "app/support/ErrorManager.h"
#include "app/timeline/PopularDataManager.h"
#include "app/timeline/RatingPrompt.h"
#include "app/usage/UsageLogPort.h"
#include "platform/foundation/CompilerWarnings.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Json.h"
#include "support/SharedPortFakes.h"
#include "support/TestFixture.h"

namespace {

using Events = std::vector<std::string>;
using Text = std::optional<std::string>;
using Id = std::optional<std::int64_t>;

// How an asynchronous answer of a fake ends.
enum class Answer { Done, Failed, Pending };

// The follow flag is set even when false, but the followers count is left unset. Tests therefore
// read the count with value_or(0), and a 0 there means that no answer has written a count to this
// user.
std::shared_ptr<User> user(std::int64_t identifier, bool follows = false) {
    auto made = std::make_shared<User>();
    made->setIdentifier(identifier);
    made->setFollow(follows);
    return made;
}

// Each call makes a new post and a new author. Posts are compared by pointer in these tests, so
// two calls with the same numbers do not give equal posts; keep the returned pointer when a test
// has to find the post again.
std::shared_ptr<Post> popularPost(std::int64_t identifier, std::int64_t by) {
    auto made = std::make_shared<Post>();
    made->setIdentifier(identifier);
    made->setUser(user(by));
    return made;
}

// Carries both a code and a description because the tabs report a failure differently: the
// officials show the description, "refused", while the popular posts and a failed follow show the
// message that ErrorManager gives for code 500.
foundation::Error refused() {
    return foundation::Error("test", 500,
                             {{foundation::kLocalizedDescriptionKey, std::string("refused")}});
}

// What the member reads of a refused request: the service's message for its code.
std::string refusedMessage() {
    // The "error " prefix is the one FakePublicScreen::showErrorStatus records, so the result can
    // stand directly in a list of expected events.
    return "error " + ErrorManager::getErrorMessage(ErrorManager::getErrorCode(refused()));
}

// Everything the fakes hold, see and do, in order.
struct World {
    // The follows the service answered, here or on another screen; first, so that it outlives
    // a flow kept by a pending answer.
    MemberRelationsHub relations;
    // Declared ahead of pendingFollow, and so destroyed after it: members go in reverse order, and
    // a flow that ends writes "stop observing" here through FakeObserved::remove.
    Events events;
    Events stamps;
    PublicFlow::Posts populars;
    PublicFlow::Posts loadedPopulars;
    PublicFlow::Users shops;
    PublicFlow::Users ranking;
    std::vector<std::int64_t> sellers;
    std::vector<std::string> suggestions = {"#sea", "#sky"};
    std::vector<std::string> history = {"#old"};
    // Keyed by the hashtag with its leading #, so a search finds these rows only if the flow has
    // already turned a typed "su" into "#su".
    std::map<std::string, std::vector<std::string>> remembered = {{"#su", {"#sun", "#sunday"}}};
    // The fakes read these answers when a request is made, not when they are built, so a test can
    // let one load fail, change the value and have the next load of the same flow succeed.
    Answer populars_answer = Answer::Done;
    Answer officials_answer = Answer::Done;
    Answer settings_answer = Answer::Done;
    // Read twice: when the follow is sent, to decide whether it waits, and again when the answer
    // runs. A test can thus send with Pending, switch to Done or Failed, and then call
    // pendingFollow itself.
    Answer follow_answer = Answer::Done;
    bool member = true;
    Id memberID = 42;
    // The member who is signed in once a follow is answered, and whether their content was
    // reset meanwhile.
    Id memberAfterFollow = 42;
    bool contentResetBeforeFollowAnswer = false;
    // The sign-up ends with a member.
    bool registers = true;
    // Holds a follow's answer until it is run. It is left filled only when follow_answer is
    // Pending at the time of sending; otherwise sendFollow empties and runs it at once.
    std::function<void()> pendingFollow;
    // The member's sign-ins: a new one whenever memberID changes.
    sharedfakes::SessionsFake sessions{[this] { return memberID; }};

    void record(std::string event) { events.push_back(std::move(event)); }
};

struct FakePopulars final : PublicFlow::Populars {
    World& world;
    explicit FakePopulars(World& w) : world(w) {}
    PublicFlow::Posts populars() override { return world.populars; }
    // With Pending neither callback is called and neither is kept, so such a load can never be
    // answered later. Follows differ: their answer waits in World::pendingFollow.
    void load(PublicFlow::Done done, PublicFlow::Failure failed) override {
        world.record("load populars");
        if (world.populars_answer == Answer::Done) {
            // The new list is in place before done() runs, because the flow may read populars()
            // from inside that callback. A test that leaves loadedPopulars empty therefore ends a
            // successful load with no posts, whatever populars held before.
            world.populars = world.loadedPopulars;
            done();
        } else if (world.populars_answer == Answer::Failed) {
            failed(refused());
        }
    }
    // Removes by pointer, not by identifier: the post handed in must be the same object as the one
    // in the list, or the list stays as it was.
    void remove(const std::shared_ptr<Post>& gone) override {
        world.record("remove post");
        std::erase(world.populars, gone);
    }
};

struct FakeOfficials final : PublicFlow::Officials {
    World& world;
    PublicFlow::Users loadedShops;
    explicit FakeOfficials(World& w) : world(w) {}
    PublicFlow::Users shopUsers() override { return world.shops; }
    PublicFlow::Users rankingUsers() override { return world.ranking; }
    // Answers without touching world.shops or world.ranking, so the lists are the same before and
    // after a load. What changes in the officials tests is what the flow does with the answer, not
    // the data.
    void load(PublicFlow::Done done, PublicFlow::Failure failed) override {
        world.record("load officials");
        if (world.officials_answer == Answer::Done)
            done();
        else if (world.officials_answer == Answer::Failed)
            failed(refused());
    }
};

struct FakeSettings final : PublicFlow::Settings {
    World& world;
    explicit FakeSettings(World& w) : world(w) {}
    // A user without an identifier is never a seller; the optional is tested before it is
    // dereferenced.
    bool isSeller(const Id& identifier) override {
        return identifier && std::find(world.sellers.begin(), world.sellers.end(), *identifier) !=
                                 world.sellers.end();
    }
    // Leaves world.sellers unchanged even on success. A seller mismatch thus still stands after
    // the settings are fetched, and the expected single "reload settings" also shows that the flow
    // does not fetch them again and again.
    void reload(PublicFlow::Done done, PublicFlow::Failure failed) override {
        world.record("reload settings");
        if (world.settings_answer == Answer::Done)
            done();
        else if (world.settings_answer == Answer::Failed)
            failed(refused());
    }
    std::vector<std::string> suggestedHashtags() override { return world.suggestions; }
};

struct FakeHashtagList final : PublicFlow::HashtagList {
    std::vector<std::string> texts;
    explicit FakeHashtagList(std::vector<std::string> t) : texts(std::move(t)) {}
    std::size_t count() override { return texts.size(); }
    // An index past the end gives no text instead of reading outside the vector, so asking for a
    // row that is not there is an ordinary case.
    Text at(std::size_t index) override {
        return index < texts.size() ? Text(texts[index]) : std::nullopt;
    }
};

struct FakeHashtags final : PublicFlow::Hashtags {
    World& world;
    explicit FakeHashtags(World& w) : world(w) {}
    std::shared_ptr<PublicFlow::HashtagList> history() override {
        return std::make_shared<FakeHashtagList>(world.history);
    }
    // The lookup with operator[] adds an empty entry for an unknown hashtag, so a search without
    // matches returns a list of zero rows and not a null pointer.
    std::shared_ptr<PublicFlow::HashtagList> search(const std::string& hashtag) override {
        world.record("search " + hashtag);
        return std::make_shared<FakeHashtagList>(world.remembered[hashtag]);
    }
    void rememberSearched(const std::string& hashtag) override {
        world.record("remember " + hashtag);
    }
};

struct FakeMember final : SignedInMember {
    World& world;
    explicit FakeMember(World& w) : world(w) {}
    bool isMember() override { return world.member; }
    Id identifier() override { return world.memberID; }
    std::optional<std::string> token() override { return std::nullopt; }
    // Compares as Json, so an identifier of another type, such as the text "42", does not match
    // the number 42. With nobody signed in, nothing is the member's own.
    bool isSelf(const Json& identifier) override {
        return world.memberID && identifier == Json(*world.memberID);
    }
    std::shared_ptr<const MemberSession> session() override { return world.sessions.current(); }
    // Observers are dropped, so changing world.memberID does not notify the flow. A test that
    // needs the notice calls signedInMemberDidChange on the flow itself.
    void addObserver(const std::shared_ptr<SignedInMemberObserver>&) override {}
    void removeObserver(const SignedInMemberObserver*) override {}
};

struct FakeFollows final : MemberRelations {
    World& world;
    explicit FakeFollows(World& w) : world(w) {}
    void sendFollow(bool follow, const LRVSNSUserIdentityProtocol& target, Sent done,
                    Failed failed) override {
        world.record(std::string(follow ? "follow " : "unfollow ") +
                     std::to_string(target.identifier().value_or(0)));
        // The answer may run after the flow and its fakes are destroyed, so the closure captures
        // the World and not this fake. For the same reason it copies the target's identifier
        // instead of keeping the reference, and it fixes the sender now, before the signed-in
        // member can change.
        World& w = world;
        world.pendingFollow = [&w, follow, done, failed, target = target.identifier().value_or(0),
                               sender = world.memberID] {
            // The member changes before the answer is delivered, so the flow sees the new one
            // while handling it. The default of 42 equals memberID, which means no change.
            // catchUp() follows so that the session FakeMember::session() hands out fits the new
            // identifier.
            w.memberID = w.memberAfterFollow;
            w.sessions.catchUp();
            if (w.contentResetBeforeFollowAnswer)
                w.sessions.resetContent();
            // On success the hub is told before done() is called, so an observing flow receives
            // the relation first and its own answer second. When the member has changed, the
            // publish is skipped but done() still comes, and it is then up to the flow to ignore
            // the count of 120.
            if (w.follow_answer == Answer::Done) {
                // Told only while the member who sent it is signed in, as the service's is.
                if (w.memberID == sender)
                    w.relations.publish({.identifier = target,
                                         .follow = follow,
                                         .block = std::nullopt,
                                         .followersCount = 120});
                done(follow, 120);
            } else
                failed(refused());
        };
        // The closure is moved out and the slot emptied before the call. An answer that leads to
        // another follow can then store its own closure without destroying the one that is
        // running.
        if (world.follow_answer != Answer::Pending)
            std::exchange(world.pendingFollow, nullptr)();
    }
    void addObserver(const std::shared_ptr<MemberRelationsObserver>& observer) override {
        world.relations.addObserver(observer);
    }
    void removeObserver(const MemberRelationsObserver* observer) override {
        world.relations.removeObserver(observer);
    }
};

struct FakeLog final : UsageLogPort {
    World& world;
    explicit FakeLog(World& w) : world(w) {}
    // Writes the event's number, then a space and the dumped attributes unless they are null. The
    // helper stamp() builds expected values in the same format, so the two have to be changed
    // together or every comparison of stamps fails.
    void stamp(UsageEvent event, const Json& attributes) override {
        world.stamps.push_back(std::to_string(static_cast<int>(event)) +
                               (attributes.is_null() ? "" : " " + attributes.dump()));
    }
};

struct FakeRatingPrompt final : RatingPrompt {
    World& world;
    explicit FakeRatingPrompt(World& w) : world(w) {}
    void significantEvent() override { world.record("significant event"); }
};

struct FakeAlerts final : PublicFlow::Alerts {
    World& world;
    explicit FakeAlerts(World& w) : world(w) {}
    // Answers at once with neither an alert nor an image. The screen fake ignores both arguments,
    // so what is checked is that the request leads to showAlert, not what the alert contains.
    void popularAlert(Show show) override {
        world.record("ask alert");
        show(nullptr, nullptr);
    }
};

struct FakeObserved final : PublicFlow::Observed {
    World& world;
    explicit FakeObserved(World& w) : world(w) {}
    // Also registers the flow with the World's hub, as a real observer. Without this, relations
    // published by FakeFollows or by a test would not reach the flow.
    void add(const std::shared_ptr<PublicFlow>& flow) override {
        world.record("observe");
        world.relations.addObserver(flow);
    }
    // Takes a raw pointer because it is called while the flow is being destroyed, when no shared
    // pointer to it can be obtained any more. Recording the call lets a test see that the flow has
    // really gone.
    void remove(PublicFlow* flow) override {
        world.record("stop observing");
        world.relations.removeObserver(flow);
    }
};

struct FakePublicScreen final : PublicFlow::Screen {
    World& world;
    explicit FakePublicScreen(World& w) : world(w) {}
    void showTab(long index) override { world.record("tab " + std::to_string(index)); }
    void reloadTable() override { world.record("reload"); }
    void loadingFinished() override { world.record("loaded"); }
    void showErrorStatus(const std::string& message) override { world.record("error " + message); }
    void openPostList(const std::string& text) override { world.record("list " + text); }
    void performSegue(const char* identifier, bool holdTaps) override {
        world.record(std::string("segue ") + identifier + (holdTaps ? " holding taps" : ""));
    }
    // The continuation runs whether or not the sign-up succeeded; the flow learns the outcome by
    // asking isMember() again. It runs inside this call, so everything it causes is logged after
    // "registration".
    void askRegistration(PublicFlow::Done then) override {
        world.record("registration");
        world.member = world.registers;
        then();
    }
    void memberSignedOut() override { world.record("signed out"); }
    void settingsUpdated() override { world.record("settings updated"); }
    void showAlert(const std::shared_ptr<LRVRemoteAlert>&,
                   const std::shared_ptr<const graphics::Image>&) override {
        world.record("alert");
    }
};

// Every fake keeps a reference to the World, so the World has to outlive the flow. The tests
// declare the World first and the flow after it, which makes the flow go first at the end of the
// scope. The flow is held by a shared pointer because the observer ports take one.
std::shared_ptr<PublicFlow> flowIn(World& world) {
    auto flow = std::make_shared<PublicFlow>(PublicFlow::Ports{
        std::make_shared<FakePopulars>(world), std::make_shared<FakeOfficials>(world),
        std::make_shared<FakeSettings>(world), std::make_shared<FakeHashtags>(world),
        std::make_shared<FakeMember>(world), std::make_shared<FakeFollows>(world),
        std::make_shared<FakeLog>(world), std::make_shared<FakeRatingPrompt>(world),
        std::make_shared<FakeAlerts>(world), std::make_shared<FakeObserved>(world),
        std::make_shared<FakePublicScreen>(world)});
    return flow;
}

// Without attributes the Json is null and the result is the bare event number, which is how
// FakeLog writes a stamp that has none.
std::string stamp(UsageEvent event, const Json& attributes = Json()) {
    return std::to_string(static_cast<int>(event)) +
           (attributes.is_null() ? "" : " " + attributes.dump());
}

class PublicFlowTest : public testsupport::Fixture {};

TEST_F(PublicFlowTest, ChoosingATab) {
    const auto shop = user(7);
    const auto ranked = user(8);
    const auto popular = popularPost(100, 9);
    struct Case {
        const char* name;
        long from;
        long index;
        bool withLists;
        Events events;
        Events stamps;
        std::size_t populars;
        std::size_t officials;
        std::size_t hashtags;
    };
    // The "root" attribute is the tab that was left, so going from 1 to 0 stamps root 1. The
    // counts belong to the tab now shown: with one shop and one ranked user the officials count is
    // 2 on tab 0, but 0 on tab 1. Only tabs whose list is empty go on to load, and of those loads
    // only the popular one adds a stamp of its own.
    const Case cases[] = {
        {"the official tab from the archive",
         1,
         0,
         true,
         {"loaded", "tab 0", "reload"},
         {stamp(UsageEvent::CelebritiesTabTapped, {{"root", 1}}),
          stamp(UsageEvent::CelebritiesShown)},
         0,
         2,
         0},
        {"an empty official tab loads a moment later",
         1,
         0,
         false,
         {"loaded", "tab 0", "reload", "load officials", "reload", "loaded"},
         {stamp(UsageEvent::CelebritiesTabTapped, {{"root", 1}}),
          stamp(UsageEvent::CelebritiesShown)},
         0,
         0,
         0},
        {"the popular tab from the archive",
         0,
         1,
         true,
         {"loaded", "tab 1", "reload"},
         {stamp(UsageEvent::PopularTabTapped, {{"root", 0}}), stamp(UsageEvent::PopularShown)},
         1,
         0,
         0},
        {"an empty popular tab loads a moment later",
         0,
         1,
         false,
         {"loaded", "tab 1", "reload", "load populars", "reload", "loaded"},
         {stamp(UsageEvent::PopularTabTapped, {{"root", 0}}), stamp(UsageEvent::PopularShown),
          stamp(UsageEvent::PopularRefreshed)},
         0,
         0,
         0},
        {"the latest tab shows the history and loads nothing",
         0,
         2,
         true,
         {"loaded", "tab 2", "reload"},
         {stamp(UsageEvent::HashtagSearchShown, {{"root", 0}}), stamp(UsageEvent::NewPostsShown)},
         0,
         0,
         1},
        {"no such tab", 0, 3, true, {}, {}, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        if (c.withLists) {
            world.shops = {shop};
            world.ranking = {ranked};
            world.populars = {popular};
        }
        auto flow = flowIn(world);
        // Sets the starting tab as if the view had not loaded yet: the index is taken over, but
        // nothing is drawn, stamped or requested.
        flow->select(c.from, false);
        EXPECT_TRUE(world.events.empty()) << "before the view has loaded";
        flow->select(c.index, true);
        // An empty tab loads kFirstLoadDelay after it is chosen. Going slightly past the delay
        // lets that load run, and for tabs with content it shows that no load was waiting.
        advance(PublicFlow::kFirstLoadDelay + 0.01);
        // Holds for the case without a tab too: index 3 is taken over as the selected index,
        // although no event or stamp follows and all the counts are 0.
        EXPECT_EQ(flow->selectedIndex(), c.index);
        EXPECT_EQ(world.events, c.events);
        EXPECT_EQ(world.stamps, c.stamps);
        EXPECT_EQ(flow->popularPosts().size(), c.populars);
        EXPECT_EQ(flow->numberOfAllCelebrities(), c.officials);
        EXPECT_EQ(flow->hashtagCount(), c.hashtags);
        EXPECT_FALSE(flow->isLoading());
    }
}

TEST_F(PublicFlowTest, Swipes) {
    struct Case {
        long from;
        bool left;
        bool moved;
        long to;
    };
    // Left goes to the next tab and right to the previous one, without wrapping: left on 2 and
    // right on 0 report false and leave the index alone.
    const Case cases[] = {
        {0, true, true, 1},   {1, true, true, 2},  {2, true, false, 2},
        {0, false, false, 0}, {1, false, true, 0}, {2, false, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + (c.left ? " left" : " right"));
        World world;
        world.shops = {user(1)};
        world.populars = {popularPost(2, 3)};
        auto flow = flowIn(world);
        flow->select(c.from, true);
        EXPECT_EQ(flow->swipe(c.left), c.moved);
        EXPECT_EQ(flow->selectedIndex(), c.to);
    }
}

TEST_F(PublicFlowTest, FirstPageAnswers) {
    const auto seller = user(7);
    const auto ranked = user(8);
    struct Case {
        const char* name;
        long tab;
        Answer answer;
        // The official lists name a seller the settings do not know.
        bool sellersOutOfDate;
        Answer settings;
        Events events;
        bool answered;
    };
    // Success redraws and then ends the loading; failure shows the error, ends the loading and
    // then redraws. A failure still counts as answered. When only the settings fail, no error is
    // shown and the second redraw is left out, because the officials themselves did arrive.
    const Case cases[] = {
        {"officials agree with the settings",
         0,
         Answer::Done,
         false,
         Answer::Done,
         {"load officials", "reload", "loaded"},
         true},
        {"officials name sellers the settings do not: the settings are fetched",
         0,
         Answer::Done,
         true,
         Answer::Done,
         {"load officials", "reload", "reload settings", "reload", "loaded"},
         true},
        {"the settings cannot be fetched",
         0,
         Answer::Done,
         true,
         Answer::Failed,
         {"load officials", "reload", "reload settings", "loaded"},
         true},
        {"the officials cannot be loaded",
         0,
         Answer::Failed,
         false,
         Answer::Done,
         {"load officials", "error refused", "loaded", "reload"},
         true},
        {"an answer still on its way",
         0,
         Answer::Pending,
         false,
         Answer::Done,
         {"load officials"},
         false},
        {"the popular posts",
         1,
         Answer::Done,
         false,
         Answer::Done,
         {"load populars", "reload", "loaded"},
         true},
        {"the popular posts cannot be loaded",
         1,
         Answer::Failed,
         false,
         Answer::Done,
         {"load populars", refusedMessage(), "loaded", "reload"},
         true},
        {"the latest tab has nothing to load",
         2,
         Answer::Done,
         false,
         Answer::Done,
         {"loaded"},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        world.shops = {seller};
        world.ranking = {ranked};
        // The shop user is 7. Naming 8 as the seller makes the settings disagree with the official
        // list, which is what sends the flow to fetch them; naming 7 makes the two agree.
        world.sellers = {c.sellersOutOfDate ? 8 : 7};
        world.populars = {popularPost(1, 2)};
        world.loadedPopulars = {popularPost(3, 4), popularPost(5, 6)};
        world.officials_answer = c.answer;
        world.populars_answer = c.answer;
        world.settings_answer = c.settings;
        auto flow = flowIn(world);
        flow->select(c.tab, true);
        // Choosing the tab has already written its own events, so they are dropped to leave those
        // of loadFirstPage alone.
        world.events.clear();
        flow->loadFirstPage();
        EXPECT_EQ(flow->isLoading(), c.answer == Answer::Pending);
        EXPECT_EQ(world.events, c.events);
        // The latest tab has no first page to fetch, so answered() is checked for tabs 0 and 1
        // alone.
        if (c.tab < 2) {
            EXPECT_EQ(flow->answered(c.tab), c.answered);
        }
        if (c.tab == 1 && c.answer == Answer::Done) {
            // The list started with one post and the load brings two others. A count of 2 shows
            // that they replaced the old one; adding them to it would give 3.
            EXPECT_EQ(flow->popularPosts().size(), 2u);
        }
    }
}

// A tab whose load failed is not known to be empty: it keeps the reason the person was told,
// once, until a load is answered or the lists are emptied for another member.
TEST_F(PublicFlowTest, AFailedLoadLeavesItsReasonForTheEmptyTab) {
    enum class Then { Nothing, Answered, Cleared };
    const struct Case {
        const char* name;
        long tab;
        Answer first;
        Then then;
        // The error statuses shown, and why the tab shows nothing ("none": no reason).
        std::string expected;
    } cases[] = {
        {"the officials are refused", 0, Answer::Failed, Then::Nothing,
         "statuses: refused; reason: refused"},
        {"the popular posts are refused", 1, Answer::Failed, Then::Nothing,
         "statuses: Server error.（500）; reason: Server error.（500）"},
        {"the officials are answered later", 0, Answer::Failed, Then::Answered,
         "statuses: refused; reason: none"},
        {"the popular posts are answered later", 1, Answer::Failed, Then::Answered,
         "statuses: Server error.（500）; reason: none"},
        {"the lists are emptied for another member", 1, Answer::Failed, Then::Cleared,
         "statuses: Server error.（500）; reason: none"},
        {"an answer still on its way", 0, Answer::Pending, Then::Nothing,
         "statuses:; reason: none"},
        {"answered at once", 1, Answer::Done, Then::Nothing, "statuses:; reason: none"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        world.officials_answer = c.first;
        world.populars_answer = c.first;
        auto flow = flowIn(world);
        flow->select(c.tab, true);
        // Loads directly, without moving the clock on for the delayed load of an empty tab. That
        // way each refusal is expected to show exactly one status.
        flow->loadFirstPage();
        switch (c.then) {
            case Then::Nothing:
                break;
            case Then::Answered:
                world.officials_answer = Answer::Done;
                world.populars_answer = Answer::Done;
                // The second load succeeds and adds no status, so the first refusal stays in the
                // log while the flow's reason must be gone.
                flow->loadFirstPage();
                break;
            case Then::Cleared:
                flow->commonDataManagerDidClearAllData(PopularDataManager::sharedManager());
                break;
        }
        std::string seen = "statuses:";
        for (const auto& event : world.events) {
            if (event.rfind("error ", 0) == 0) {
                LIRVANE_GCC12_STRING_BOUNDS_BEGIN
                seen += " " + event.substr(6);
                LIRVANE_GCC12_STRING_BOUNDS_END
            }
        }
        seen += "; reason: " + flow->failure(c.tab).value_or("none");
        EXPECT_EQ(seen, c.expected);
    }
}

TEST_F(PublicFlowTest, HashtagSearch) {
    World world;
    auto flow = flowIn(world);
    flow->select(2, true);
    world.events.clear();
    EXPECT_EQ(flow->hashtagAt(0), "#old");

    struct Typed {
        std::string text;
        Text bar;
        std::vector<std::string> rows;
    };
    // The typed text gets a # when it lacks one, so "su" and "#su" give the same bar text and
    // rows. Empty text gives no bar text and brings back the history. The rows run in this order
    // on one flow, so the last one also shows that the history returns after a search.
    const Typed typed[] = {
        {"su", "#su", {"#sun", "#sunday"}},
        {"#su", "#su", {"#sun", "#sunday"}},
        {"nothing", "#nothing", {}},
        {"", std::nullopt, {"#old"}},
    };
    for (const auto& t : typed) {
        SCOPED_TRACE(t.text);
        EXPECT_EQ(flow->searchTextChanged(t.text), t.bar);
        ASSERT_EQ(flow->hashtagCount(), t.rows.size());
        for (std::size_t i = 0; i < t.rows.size(); ++i)
            EXPECT_EQ(flow->hashtagAt(i), t.rows[i]);
    }

    struct Opened {
        const char* name;
        std::string searched;
        Text tapped;
        Events events;
    };
    // The whole text is opened but only its last hashtag is remembered: "#a and #b" opens as typed
    // and remembers "#b". A row with a non-empty search goes through the search button, and the
    // others through a tap on a row.
    const Opened opened[] = {
        {"a search opens the text's posts and remembers its last hashtag",
         "#a and #b",
         {},
         {"remember #b", "list #a and #b"}},
        {"a search without a hashtag opens nothing", "plain", {}, {}},
        {"a tapped hashtag", "", "#sun", {"remember #sun", "list #sun"}},
        {"a row without text", "", "", {}},
        {"no row", "", std::nullopt, {}},
    };
    for (const auto& o : opened) {
        SCOPED_TRACE(o.name);
        world.events.clear();
        if (!o.searched.empty())
            flow->searchButtonClicked(o.searched);
        else
            flow->hashtagTapped(o.tapped);
        EXPECT_EQ(world.events, o.events);
    }
}

TEST_F(PublicFlowTest, SearchPlaceholderIsASuggestion) {
    World world;
    auto flow = flowIn(world);
    const auto placeholder = flow->searchPlaceholder();
    ASSERT_TRUE(placeholder);
    // Either suggestion is accepted, as the test does not fix which one the flow picks.
    EXPECT_TRUE(*placeholder == "#sea" || *placeholder == "#sky") << *placeholder;
    world.suggestions.clear();
    EXPECT_FALSE(flow->searchPlaceholder());
}

TEST_F(PublicFlowTest, Taps) {
    const auto shop = user(7);
    const auto ranked = user(8);
    const auto popular = popularPost(100, 9);
    struct Case {
        const char* name;
        long tab;
        std::function<void(PublicFlow&)> tap;
        Events events;
        Events stamps;
        bool post;
        std::shared_ptr<User> user;
    };
    // The position in the photo's stamp counts from 1, so index 4 becomes list_number 5. For
    // official rows the first argument is the section and the second the row: section 0 is a bar,
    // 1 holds the shops and 3 the ranking. With one shop, row 1 of section 1 is already past the
    // end and must be ignored, as must a valid row while another tab is selected.
    const Case cases[] = {
        {"a popular photo",
         1,
         [&](PublicFlow& f) { f.photoTapped(popular, 4); },
         {"segue PublicPostDetail holding taps"},
         {stamp(UsageEvent::PopularPhotoTapped,
                {{"photo_id", 100}, {"user_id", 9}, {"list_number", 5}})},
         true,
         nullptr},
        {"an official's icon",
         0,
         [&](PublicFlow& f) { f.profileTapped(shop, true); },
         {"segue PublicPostProfile holding taps"},
         {stamp(UsageEvent::CelebritiesProfileTapped, {{"user_id", 7}})},
         false,
         shop},
        {"an official's row",
         0,
         [](PublicFlow& f) { f.officialRowSelected(3, 0); },
         {"segue PublicPostProfile"},
         {stamp(UsageEvent::CelebritiesProfileTapped, {{"user_id", 8}})},
         false,
         ranked},
        {"a section bar's row",
         0,
         [](PublicFlow& f) { f.officialRowSelected(0, 0); },
         {},
         {},
         false,
         nullptr},
        {"a row past the list",
         0,
         [](PublicFlow& f) { f.officialRowSelected(1, 1); },
         {},
         {},
         false,
         nullptr},
        {"a row of another tab",
         1,
         [](PublicFlow& f) { f.officialRowSelected(1, 0); },
         {},
         {},
         false,
         nullptr},
        {"the followers count",
         0,
         [&](PublicFlow& f) { f.countTapped(shop, true); },
         {"segue PublicFollower"},
         {},
         false,
         shop},
        {"the follows count",
         0,
         [&](PublicFlow& f) { f.countTapped(ranked, false); },
         {"segue PublicFollow"},
         {},
         false,
         ranked},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        world.shops = {shop};
        world.ranking = {ranked};
        world.populars = {popular};
        auto flow = flowIn(world);
        flow->select(c.tab, true);
        world.events.clear();
        world.stamps.clear();
        c.tap(*flow);
        EXPECT_EQ(world.events, c.events);
        EXPECT_EQ(world.stamps, c.stamps);
        EXPECT_EQ(flow->takeSeguePost(), c.post ? popular : nullptr);
        EXPECT_EQ(flow->takeSegueUser(), c.user);
        // Taking the user also clears it, so a later segue cannot pick up the user of an earlier
        // tap.
        EXPECT_EQ(flow->takeSegueUser(), nullptr) << "handed over once";
    }
}

TEST_F(PublicFlowTest, PreviousScreenOfEachTab) {
    // Indexed by tab, so the order matters: the officials tab has no type of its own here and
    // reports Other.
    const PreviousControllerType types[] = {PreviousControllerType::Other,
                                            PreviousControllerType::PopularTab,
                                            PreviousControllerType::LatestTab};
    for (long tab = 0; tab < 3; ++tab) {
        World world;
        auto flow = flowIn(world);
        flow->select(tab, false);
        EXPECT_EQ(flow->previousScreenType(), types[tab]);
    }
}

TEST_F(PublicFlowTest, Following) {
    struct Case {
        const char* name;
        bool member;
        bool registers;
        bool follows;
        Answer answer;
        Id memberAfter;
        Events events;
        bool followAfter;
        std::int64_t countAfter;
    };
    // The first "reload" precedes the request: the button changes at once and is put back only if
    // the request fails. If member 42 sent the follow and 43 is signed in when the answer comes,
    // neither the count nor an undo is applied, so the follow stays true and the count 0. A
    // guest's row changes only after a successful sign-up, and the officials are then loaded
    // again.
    const Case cases[] = {
        {"a member follows",
         true,
         true,
         false,
         Answer::Done,
         42,
         {"reload", "follow 8", "reload"},
         true,
         120},
        {"a member unfollows",
         true,
         true,
         true,
         Answer::Done,
         42,
         {"reload", "unfollow 8", "reload"},
         false,
         120},
        {"the follow fails and is undone",
         true,
         true,
         false,
         Answer::Failed,
         42,
         {"reload", "follow 8", "reload", refusedMessage()},
         false,
         0},
        {"the member changed meanwhile: the answer is not theirs",
         true,
         true,
         false,
         Answer::Done,
         43,
         {"reload", "follow 8", "reload"},
         true,
         0},
        {"a failure for another member undoes nothing",
         true,
         true,
         false,
         Answer::Failed,
         43,
         {"reload", "follow 8", "reload"},
         true,
         0},
        {"a guest signs up, follows, and the tab loads again",
         false,
         true,
         false,
         Answer::Done,
         42,
         {"registration", "reload", "reload", "follow 8", "reload", "load officials", "reload",
          "loaded"},
         true,
         120},
        {"a guest who does not sign up follows nobody",
         false,
         false,
         false,
         Answer::Done,
         42,
         {"registration", "reload"},
         false,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        const auto ranked = user(8, c.follows);
        world.shops = {user(7)};
        world.ranking = {ranked};
        // Matches the one shop user, so the reload after a sign-up does not also fetch the
        // settings and add events of its own.
        world.sellers = {7};
        world.member = c.member;
        world.registers = c.registers;
        world.follow_answer = c.answer;
        world.memberAfterFollow = c.memberAfter;
        auto flow = flowIn(world);
        // Registers the flow as an observer, without which the relation published with a
        // successful answer would not reach it.
        flow->start();
        flow->select(0, true);
        world.events.clear();
        world.stamps.clear();
        flow->followTapped(ranked, PublicFlow::kRankingSection);
        EXPECT_EQ(world.events, c.events);
        EXPECT_EQ(ranked->follow().value_or(false), c.followAfter);
        EXPECT_EQ(ranked->followersCount().value_or(0), c.countAfter);
        // A guest who does not sign up sends no follow, so there is no stamp to look for.
        // Otherwise the first stamp gives the position within the ranking, counted from 1: user 8
        // has list_number 1 even though a shop user is listed as well.
        if (c.member || c.registers) {
            ASSERT_FALSE(world.stamps.empty());
            EXPECT_EQ(world.stamps.front(), stamp(UsageEvent::CelebritiesFollowTapped,
                                                  {{"user_id", 8}, {"list_number", 1}}));
        }
    }
}

// The follow's answer asks whether the same member is signed in, not the same sign-in: after a
// reset of the member's content a failure is still theirs to see, undone; for another member who
// signed in meanwhile it undoes nothing.
TEST_F(PublicFlowTest, AFollowsFailureAfterAResetOfTheMembersContentIsStillTheirs) {
    const struct Case {
        const char* name;
        Id memberAfter;
        Events events;
        bool followAfter;
    } cases[] = {
        {"the same member", 42, {"reload", "follow 8", "reload", refusedMessage()}, false},
        {"another member", 43, {"reload", "follow 8", "reload"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        const auto ranked = user(8, false);
        world.ranking = {ranked};
        world.follow_answer = Answer::Failed;
        world.memberAfterFollow = c.memberAfter;
        // Makes the fake reset the session's content after the member is settled and before the
        // refusal is delivered, so the flow handles the failure under a changed session in both
        // cases.
        world.contentResetBeforeFollowAnswer = true;
        auto flow = flowIn(world);
        flow->start();
        flow->select(0, true);
        world.events.clear();
        flow->followTapped(ranked, PublicFlow::kRankingSection);
        EXPECT_EQ(world.events, c.events);
        EXPECT_EQ(ranked->follow().value_or(false), c.followAfter);
    }
}

TEST_F(PublicFlowTest, AnswersAfterTheScreenHasGoneChangeNothing) {
    World world;
    world.ranking = {user(8)};
    world.follow_answer = Answer::Pending;
    auto flow = flowIn(world);
    flow->start();
    flow->select(0, true);
    flow->followTapped(world.ranking[0], PublicFlow::kRankingSection);
    // Drops the test's reference while the follow's callbacks still sit in pendingFollow. "stop
    // observing" as the last event proves that the flow was destroyed here, which could not happen
    // if those callbacks owned it.
    flow.reset();
    EXPECT_EQ(world.events.back(), "stop observing");
    world.events.clear();
    world.follow_answer = Answer::Done;
    // Runs the late answer by hand, now as a success. It publishes to the hub and calls done(),
    // and the empty log shows that neither reaches a screen.
    std::exchange(world.pendingFollow, nullptr)();
    EXPECT_TRUE(world.events.empty());
}

TEST_F(PublicFlowTest, ObservedChanges) {
    World world;
    world.populars = {popularPost(1, 2)};
    auto flow = flowIn(world);
    flow->start();
    // A second start must not register the flow again.
    flow->start();
    EXPECT_EQ(world.events, (Events{"observe"})) << "observes once";
    flow->select(1, true);
    flow->loadFirstPage();
    EXPECT_TRUE(flow->answered(PublicFlow::kPopularTab));

    world.events.clear();
    world.populars.clear();
    // The manager is passed merely as the sender. The posts come from the fake, which is why
    // world.populars is emptied separately just above.
    flow->commonDataManagerDidClearAllData(PopularDataManager::sharedManager());
    EXPECT_FALSE(flow->answered(PublicFlow::kPopularTab)) << "the loading row turns again";
    EXPECT_TRUE(flow->popularPosts().empty());
    EXPECT_EQ(world.events, (Events{"reload"}));

    world.events.clear();
    flow->applicationDidUpdateMetadata();
    EXPECT_EQ(world.events, (Events{"settings updated"}));

    world.events.clear();
    flow->appeared();
    EXPECT_EQ(world.events, (Events{"ask alert", "alert"}));

    // A member who signs out: the tab loads again and what it had opened closes.
    auto& account = LRVAccountManager::currentAccount();
    // This is the process-wide account, not the World's member, which FakeMember reports
    // independently. The assertion ends the test early if the account is not in the state that the
    // following sign-out step starts from.
    ASSERT_TRUE(account.isROMUser());
    world.events.clear();
    flow->signedInMemberDidChange(*LRVAccountManager::currentSession());
    EXPECT_EQ(world.events, (Events{"load populars", "reload", "loaded", "signed out"}));
}

TEST_F(PublicFlowTest, ADeletedPostLeavesThePopularTab) {
    World world;
    const auto kept = popularPost(1, 2);
    const auto deleted = popularPost(3, 4);
    world.populars = {kept, deleted};
    auto flow = flowIn(world);
    flow->select(1, true);
    world.events.clear();
    flow->postDeleted(deleted);
    // Only the deleted post goes, and the one kept is the same object as before. The post is
    // removed from the port before the table is redrawn, so the redraw no longer finds it.
    EXPECT_EQ(flow->popularPosts(), PublicFlow::Posts{kept});
    EXPECT_EQ(world.events, (Events{"remove post", "reload"}));
}

// A follow the service answered on another screen (the profile, the news, find friends): the
// official row of the user shows it with the service's count; other users' rows stay.
TEST_F(PublicFlowTest, FollowsMadeElsewhere) {
    struct Case {
        const char* name;
        MemberRelation relation;
        Events events;
        bool shopFollows;
        bool rankedFollows;
        std::int64_t rankedCount;
    } cases[] = {
        {"a follow of a ranking user",
         {.identifier = 8, .follow = true, .block = std::nullopt, .followersCount = 31},
         {"reload"},
         false,
         true,
         31},
        {"an unfollow without a count",
         {.identifier = 8, .follow = false, .block = std::nullopt, .followersCount = std::nullopt},
         {"reload"},
         false,
         false,
         5},
        {"a follow of a shop user",
         {.identifier = 7, .follow = true, .block = std::nullopt, .followersCount = std::nullopt},
         {"reload"},
         true,
         true,
         5},
        {"a user the tab does not show",
         {.identifier = 99, .follow = true, .block = std::nullopt, .followersCount = std::nullopt},
         {},
         false,
         true,
         5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        const auto shop = user(7);
        // Starts as followed with a count of 5, so each case shows what the relation changes and
        // what it leaves. A relation without a count keeps the 5, and one about user 7 or 99
        // leaves this user's follow as it is. In the first case the follow was already true, so
        // only the count moves, from 5 to 31, and the table is still redrawn.
        const auto ranked = user(8, true);
        ranked->setFollowersCount(5);
        world.shops = {shop};
        world.ranking = {ranked};
        auto flow = flowIn(world);
        flow->start();
        flow->select(0, true);
        world.events.clear();
        // Publishes straight to the hub, with no follow sent by this flow, as happens when another
        // screen made the change.
        world.relations.publish(c.relation);
        EXPECT_EQ(world.events, c.events);
        EXPECT_EQ(shop->follow().value_or(false), c.shopFollows);
        EXPECT_EQ(ranked->follow().value_or(false), c.rankedFollows);
        EXPECT_EQ(ranked->followersCount().value_or(0), c.rankedCount);
    }
}

TEST_F(PublicFlowTest, ASignificantEventIsCountedOnlyFromTheNews) {
    for (bool fromNews : {false, true}) {
        World world;
        auto flow = flowIn(world);
        // Set before the tab is chosen, because choosing it is what may count the event. The log
        // is searched rather than compared whole, since the tab's own events are in it too.
        flow->setIsFromNotificationView(fromNews);
        flow->select(2, true);
        const bool counted = std::find(world.events.begin(), world.events.end(),
                                       "significant event") != world.events.end();
        EXPECT_EQ(counted, fromNews);
    }
}

}  // namespace
