/*
 * Runs TimelineFlow against fakes of its ports and compares what it asked of them, step by step.
 * The fakes of a test share one HomeWorld by reference: it holds the answers they give and records
 * calls and usage stamps in order, so it has to outlive the flow. homeFlowIn builds and starts a
 * flow and then clears the recorded calls, which lets a test see only what its own steps cause.
 * Answers arrive within the call unless a test sets Pending, in which case the store's answer is
 * kept for the test to run later.
 */
#include "app/timeline/TimelineFlow.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/service/LRVAccountManager.h"
#include "app/service/LRVAccountTestSupport.h"
#include "app/service/LRVUserAccount.h"
#include "app/service/MemberSession.h"
#include "app/service/Post.h"
#include "app/service/SignedInMember.h"
#include "app/service/User.h"
#include "app/support/ConfigurationPort.h"
#include "app/timeline/TimelineDataManager.h"
#include "app/usage/UsageLogPort.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Json.h"
#include "support/SharedPortFakes.h"
#include "support/TestFixture.h"

namespace {

using HomeEvents = std::vector<std::string>;
using HomePosts = TimelineFlow::Posts;

// How an asynchronous answer of a fake ends.
enum class HomeAnswer { Done, Failed, Pending };

// The fake member is 42, so a post by 42 counts as an own post and one by 7 as another's; this
// decides between deleting and reporting in the menu.
constexpr std::int64_t kHomeMember = 42;
constexpr std::int64_t kHomeOther = 7;

// Post `identifier` by `author`, with a shown photo unless `photo` is false.
std::shared_ptr<Post> homePost(std::int64_t identifier, std::int64_t author = kHomeOther,
                               bool photo = true) {
    Json json = {{"identifier", identifier},
                 {"user", {{"identifier", author}, {"displayName", "someone"}}}};
    // The photo's address carries the post's identifier, so a prefetch of photo/82 can be traced
    // back to post 82.
    if (photo)
        json["photos"] = Json::array({"small", "photo/" + std::to_string(identifier)});
    return Post::initWithDictionary(json);
}

// `count` posts numbered down from `first`.
HomePosts homePosts(std::size_t count, std::int64_t first) {
    HomePosts posts;
    for (std::size_t i = 0; i < count; ++i)
        posts.push_back(homePost(first - static_cast<std::int64_t>(i)));
    return posts;
}

foundation::Error homeRefused() {
    return foundation::Error("test", 500, {});
}

// Everything the fakes hold, see and do, in order.
struct HomeWorld {
    // Port calls and usage stamps are recorded apart. A test therefore checks the order within
    // each list, but not how the two interleave.
    HomeEvents events;
    HomeEvents stamps;
    // A first page puts a new list in this pointer's place, while a further page grows the same
    // list. A flow that kept only the old pointer would miss a refresh.
    std::shared_ptr<HomePosts> posts = std::make_shared<HomePosts>();
    // The next page the store is answered with.
    HomePosts page;
    HomeAnswer answer = HomeAnswer::Done;
    // Holds one answer of the store. A second pending load overwrites it, so a test with two loads
    // in flight has to take the first one out before starting the second.
    std::function<void()> pending;
    bool member = true;
    bool afterShooting = false;
    double offset = 0;
    // The member confirms what is asked; the tweet is sent; the service's answer.
    bool confirms = true;
    bool tweetSent = true;
    HomeAnswer service = HomeAnswer::Done;
    // What the screen does once loading finished: it looks whether to load more.
    std::function<void()> finished;

    void record(std::string event) { events.push_back(std::move(event)); }
};

struct FakeHomeStore final : TimelineFlow::Store {
    HomeWorld& world;
    explicit FakeHomeStore(HomeWorld& w) : world(w) {}
    std::shared_ptr<HomePosts> posts() override { return world.posts; }
    void load(std::int64_t last, std::function<void()> done, TimelineFlow::Failure failed,
              std::function<bool()> stillWanted) override {
        world.record("load " + std::to_string(last));
        HomeWorld& w = world;
        // The answer captures the world rather than the store, and reads the page and the kind of
        // answer when it runs, not when the load was asked for. A pending answer thus ends well
        // unless the world says Failed by then.
        auto answer = [&w, last, done, failed, stillWanted] {
            if (w.answer == HomeAnswer::Failed) {
                failed(homeRefused());
                return;
            }
            // An unwanted page leaves the list alone, but done still runs below, as with the real
            // data manager. The flow can count on hearing the end of each successful load.
            if (stillWanted()) {
                // The first page replaces the list; a further page is appended.
                if (last == 0)
                    w.posts = std::make_shared<HomePosts>(w.page);
                else
                    w.posts->insert(w.posts->end(), w.page.begin(), w.page.end());
            }
            done();
        };
        if (world.answer == HomeAnswer::Pending)
            world.pending = answer;
        else
            answer();
    }
    void remove(const std::shared_ptr<Post>& post) override {
        world.record("remove " + std::to_string(post->identifier().value_or(0)));
        // Erases by pointer, so the flow has to pass the very object in the list; another Post
        // with the same identifier would stay.
        std::erase(*world.posts, post);
    }
    void save() override { world.record("save"); }
};

struct FakeHomeMember final : SignedInMember {
    HomeWorld& world;
    explicit FakeHomeMember(HomeWorld& w) : world(w) {}
    bool isMember() override { return world.member; }
    // The identifier stays 42 even when the world says that the user is no member; only isMember
    // tells the two apart.
    std::optional<std::int64_t> identifier() override { return kHomeMember; }
    std::optional<std::string> token() override { return std::nullopt; }
    bool isSelf(const Json& identifier) override { return identifier == kHomeMember; }
    std::shared_ptr<const MemberSession> session() override { return sessions.current(); }
    // Observers are not kept. ObservedChanges calls the flow's observer methods itself instead.
    void addObserver(const std::shared_ptr<SignedInMemberObserver>&) override {}
    void removeObserver(const SignedInMemberObserver*) override {}
    sharedfakes::SessionsFake sessions{[this] { return identifier(); }};
};

struct FakeHomeConfiguration final : ConfigurationPort {
    // Every key gets the same text, and no expectation below depends on it.
    std::string string(const std::string&, const std::string&) override { return "unit"; }
};

struct FakeHomeDevice final : TimelineFlow::Device {
    HomeWorld& world;
    explicit FakeHomeDevice(HomeWorld& w) : world(w) {}
    // Reading the mark also clears it, so a test can tell from the world whether the flow has
    // taken it.
    bool takeAfterShooting() override { return std::exchange(world.afterShooting, false); }
    void prefetch(std::vector<std::string> urls) override {
        // One call gives one event with the addresses in order. A call with no addresses would
        // still record "prefetch", so an expected empty event list means that no call was made.
        std::string event = "prefetch";
        for (const auto& url : urls)
            event += " " + url;
        world.record(event);
    }
};

struct FakeHomeObserved final : TimelineFlow::Observed {
    HomeWorld& world;
    explicit FakeHomeObserved(HomeWorld& w) : world(w) {}
    void add(const std::shared_ptr<TimelineFlow>&) override { world.record("observe"); }
    // Recorded when a flow goes away, which is why a test that resets its flow finds this event in
    // the list.
    void remove(TimelineFlow*) override { world.record("stop observing"); }
};

struct FakeHomeLog final : UsageLogPort {
    HomeWorld& world;
    explicit FakeHomeLog(HomeWorld& w) : world(w) {}
    void stamp(UsageEvent event, const Json& attributes) override {
        // The text is the event's number, followed by the attributes when there are any. homeStamp
        // builds the expected text in the same way, so the two have to change together.
        world.stamps.push_back(std::to_string(static_cast<int>(event)) +
                               (attributes.is_null() ? "" : " " + attributes.dump()));
    }
};

// Only the post's deletion and report are the timeline's.
struct FakeHomeService final : PostThread::Service {
    HomeWorld& world;
    explicit FakeHomeService(HomeWorld& w) : world(w) {}
    // Pending runs neither callback and does not keep them, so such a request stays unanswered for
    // good.
    void answer(std::function<void()> done, PostThread::Failure failed) {
        if (world.service == HomeAnswer::Done)
            done();
        else if (world.service == HomeAnswer::Failed)
            failed(homeRefused());
    }
    void deletePost(std::int64_t post, std::function<void()> done,
                    PostThread::Failure failed) override {
        world.record("delete " + std::to_string(post));
        answer(std::move(done), std::move(failed));
    }
    void reportPost(std::int64_t post, std::function<void()> done,
                    PostThread::Failure failed) override {
        world.record("report " + std::to_string(post));
        answer(std::move(done), std::move(failed));
    }
    void loadPost(std::int64_t, std::function<void(std::shared_ptr<Post>)>,
                  PostThread::Failure) override {
        // A call the timeline has no business making leaves this event, and the comparison of the
        // event lists then fails.
        world.record("unexpected");
    }
    void loadComments(std::int64_t, std::int64_t,
                      std::function<void(std::optional<PostThread::Comments>)>,
                      PostThread::Failure) override {
        world.record("unexpected");
    }
    void deleteComment(std::int64_t, std::function<void(const foundation::Error*)>) override {
        world.record("unexpected");
    }
    void reportComment(std::int64_t, std::int64_t, std::function<void()>,
                       PostThread::Failure) override {
        world.record("unexpected");
    }
    void sendComment(const std::string&, const std::string&, const std::shared_ptr<Post>&,
                     std::function<void(const foundation::Error*)>) override {
        world.record("unexpected");
    }
    void likeComment(bool, const std::shared_ptr<Post>&, std::int64_t,
                     std::function<void(bool, std::optional<std::int64_t>)>,
                     PostThread::Failure) override {
        world.record("unexpected");
    }
};

struct FakeHomeScreen final : TimelineFlow::Screen {
    HomeWorld& world;
    explicit FakeHomeScreen(HomeWorld& w) : world(w) {}
    void pushReadOnly() override { world.record("read-only"); }
    void leaveToReadOnly() override { world.record("leave"); }
    void placeNavigationBar() override { world.record("bar"); }
    double scrolledOffset() override { return world.offset; }
    void scrollToTop() override { world.record("top"); }
    void reloadTable(bool prefetch) override {
        world.record(prefetch ? "reload and prefetch" : "reload");
    }
    // The hook runs inside the flow's own call. A test can use it to scroll again from within
    // loadingFinished, as a screen with the end in sight would.
    void loadingFinished() override {
        world.record("finished");
        if (world.finished)
            world.finished();
    }
    void showProgress() override { world.record("progress"); }
    void dismissProgress() override { world.record("dismiss"); }
    void showError(const foundation::Error&) override { world.record("error"); }
    void showNotice(PostThread::Notice notice) override {
        world.record(notice == PostThread::Notice::PostDeleted ? "deleted notice"
                                                               : "reported notice");
    }
    void showMenu(bool ownPost) override { world.record(ownPost ? "own menu" : "menu"); }
    // A refusal is shown by not calling ok at all; the flow is not told of it in any other way.
    void confirm(PostThread::Confirmation confirmation, std::function<void()> ok) override {
        world.record(confirmation == PostThread::Confirmation::DeletePost ? "ask delete"
                                                                          : "ask report");
        if (world.confirms)
            ok();
    }
    void tweet(const std::shared_ptr<Post>& post, std::function<void(bool)> done) override {
        world.record("tweet " + std::to_string(post->identifier().value_or(0)));
        done(world.tweetSent);
    }
    void openProfile(std::int64_t identifier) override {
        world.record("profile " + std::to_string(identifier));
    }
    void openHashtag(const std::string& hashtag) override { world.record("hashtag " + hashtag); }
    void openWebPage(const std::string& url) override { world.record("web " + url); }
};

std::shared_ptr<TimelineFlow> homeFlowIn(HomeWorld& world) {
    // Each port gets a fake of its own, but those with state share the same world, which puts
    // calls to different ports into one sequence.
    auto flow = std::make_shared<TimelineFlow>(
        TimelineFlow::Ports{.store = std::make_shared<FakeHomeStore>(world),
                            .member = std::make_shared<FakeHomeMember>(world),
                            .configuration = std::make_shared<FakeHomeConfiguration>(),
                            .device = std::make_shared<FakeHomeDevice>(world),
                            .observed = std::make_shared<FakeHomeObserved>(world),
                            .log = std::make_shared<FakeHomeLog>(world),
                            .service = std::make_shared<FakeHomeService>(world),
                            .screen = std::make_shared<FakeHomeScreen>(world)});
    flow->start();
    // What start() caused is dropped from the events only. A stamp made there would stay and show
    // up in the tests that compare stamps.
    world.events.clear();
    return flow;
}

// Expected stamps are built from the enum's own number, so the tests don't depend on the values of
// the usage events.
std::string homeStamp(UsageEvent event, const Json& attributes = Json()) {
    return std::to_string(static_cast<int>(event)) +
           (attributes.is_null() ? "" : " " + attributes.dump());
}

class TimelineFlowTest : public testsupport::Fixture {};

TEST_F(TimelineFlowTest, Appearing) {
    const std::string refreshed = homeStamp(UsageEvent::TimelineRefreshed);
    struct Case {
        const char* name;
        bool readOnly;
        bool afterShooting;
        bool ignoreReload;
        double offset;
        std::size_t held;
        HomeEvents events;
        HomeEvents stamps;
    };
    // Two conditions together keep the place: an offset of at least kKeepPlaceOffset and a list
    // that isn't empty. Exactly at the limit only the bar is placed, one less loads, and 600 with
    // no posts loads too. With ignoreReload the table is reloaded from what is held and nothing is
    // asked of the store.
    const Case cases[] = {
        {"a device-only user gets the read-only timeline",
         true,
         false,
         false,
         0,
         3,
         {"read-only"},
         {}},
        {"the list is loaded again",
         false,
         false,
         false,
         0,
         3,
         {"bar", "load 0", "reload and prefetch", "finished"},
         {refreshed}},
        {"after a share the list goes to its top",
         false,
         true,
         false,
         0,
         3,
         {"bar", "top", "load 0", "reload and prefetch", "finished"},
         {refreshed}},
        {"back from a screen that changed nothing",
         false,
         false,
         true,
         600,
         3,
         {"bar", "reload"},
         {}},
        {"scrolled far down keeps the place",
         false,
         false,
         false,
         TimelineFlow::kKeepPlaceOffset,
         3,
         {"bar"},
         {}},
        {"just above the kept place loads",
         false,
         false,
         false,
         TimelineFlow::kKeepPlaceOffset - 1,
         3,
         {"bar", "load 0", "reload and prefetch", "finished"},
         {refreshed}},
        {"an empty list far down loads",
         false,
         false,
         false,
         600,
         0,
         {"bar", "load 0", "reload and prefetch", "finished"},
         {refreshed}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HomeWorld world;
        world.member = !c.readOnly;
        world.afterShooting = c.afterShooting;
        world.offset = c.offset;
        *world.posts = homePosts(c.held, 100);
        // Ten posts from 200 are a full page with other identifiers than the held ones, which
        // start at 100.
        world.page = homePosts(10, 200);
        auto flow = homeFlowIn(world);
        flow->appearing(c.ignoreReload);
        EXPECT_EQ(world.events, c.events);
        EXPECT_EQ(world.stamps, c.stamps);
        // Only a member's flow has to take the mark; for a device-only user it may stay set.
        EXPECT_FALSE(world.afterShooting && !c.readOnly) << "the mark is taken once";
    }
}

TEST_F(TimelineFlowTest, ShownIsStampedForMembersOnly) {
    for (const bool member : {true, false}) {
        HomeWorld world;
        world.member = member;
        auto flow = homeFlowIn(world);
        flow->appeared();
        // The stamps are compared as a whole list, so the member's case also rules out a second
        // stamp.
        EXPECT_EQ(world.stamps,
                  member ? HomeEvents{homeStamp(UsageEvent::TimelineShown)} : HomeEvents{});
    }
}

TEST_F(TimelineFlowTest, PagesAndTheEndOfTheList) {
    struct Case {
        const char* name;
        std::size_t first;
        // A further page is asked for when the first does not end the list.
        std::size_t next;
        bool limitedAfterFirst;
        bool limitedAfterNext;
        std::size_t held;
    };
    // A page is ten posts, and a shorter one ends the list. After 10 and 10 the list of 20 goes
    // on, after 10 and 9 the list of 19 has ended. In the first two rows no further page is asked
    // for, so the values after the next page equal those after the first.
    const Case cases[] = {
        {"an empty first page ends the list", 0, 0, true, true, 0},
        {"a first page under ten ends it", 9, 0, true, true, 9},
        {"a full first page goes on", 10, 10, false, false, 20},
        {"a further page of nine ends it", 10, 9, false, true, 19},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HomeWorld world;
        world.page = homePosts(c.first, 100);
        auto flow = homeFlowIn(world);
        flow->refresh();
        EXPECT_EQ(flow->isLoadLimited(), c.limitedAfterFirst);
        EXPECT_EQ(flow->posts().size(), c.first);
        // The further page goes on where the first stopped: after ten posts from 100 it starts at
        // 90.
        world.page = homePosts(c.next, 100 - static_cast<std::int64_t>(c.first));
        // The refresh recorded events of its own; without them, any event left was caused by the
        // scroll.
        world.events.clear();
        flow->scrolled(true);
        EXPECT_EQ(world.events.empty(), c.limitedAfterFirst) << "a further page is asked for";
        if (!c.limitedAfterFirst) {
            // The request names the last post held, not the next one wanted: ten posts from 100
            // end at 100 - 10 + 1 = 91.
            EXPECT_EQ(world.events.front(), "load " + std::to_string(100 - c.first + 1));
        }
        EXPECT_EQ(flow->isLoadLimited(), c.limitedAfterNext);
        EXPECT_EQ(flow->posts().size(), c.held);
        EXPECT_FALSE(flow->isLoading());
    }
}

TEST_F(TimelineFlowTest, ScrollingLoadsMoreOnlyAtTheEndOfALongerList) {
    struct Case {
        const char* name;
        std::size_t held;
        bool nearBottom;
        HomeEvents stamps;
    };
    // more_count is the number of pages held, a started one counting as whole: 10 posts give 1, 21
    // posts give 3. Nine posts are less than a page, so that list has ended and scrolling asks for
    // nothing, even with the end in sight.
    const Case cases[] = {
        {"the end in sight",
         10,
         true,
         {homeStamp(UsageEvent::TimelineMoreLoaded, {{"more_count", 1}})}},
        {"the count of pages so far",
         21,
         true,
         {homeStamp(UsageEvent::TimelineMoreLoaded, {{"more_count", 3}})}},
        {"the end not in sight", 10, false, {}},
        {"an empty list", 0, true, {}},
        {"a kept list under a page has ended", 9, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HomeWorld world;
        *world.posts = homePosts(c.held, 100);
        // The page stays on its way, which makes isLoading observable and lets the second scroll
        // meet a load in flight.
        world.answer = HomeAnswer::Pending;
        auto flow = homeFlowIn(world);
        // Back on the screen: the kept list says whether it has ended.
        flow->appearing(true);
        // appearing(true) has placed the bar and reloaded the table; dropping those events leaves
        // the scroll's load alone to be counted.
        world.events.clear();
        flow->scrolled(c.nearBottom);
        EXPECT_EQ(world.stamps, c.stamps);
        EXPECT_EQ(flow->isLoading(), !c.stamps.empty());
        EXPECT_EQ(world.events.size(), c.stamps.size()) << "a page is asked for";
        // A second scroll while the page is on its way asks nothing more.
        flow->scrolled(c.nearBottom);
        // The stamps were not cleared in between, so an unchanged count means that the second
        // scroll added none.
        EXPECT_EQ(world.stamps.size(), c.stamps.size());
    }
}

TEST_F(TimelineFlowTest, AFailedPageWaitsForTheNextScroll) {
    HomeWorld world;
    world.page = homePosts(10, 100);
    auto flow = homeFlowIn(world);
    flow->refresh();
    // The screen looks whether to load more once loading finished, with the end in sight.
    world.finished = [&] { flow->scrolled(true); };
    world.answer = HomeAnswer::Failed;
    world.events.clear();
    flow->scrolled(true);
    EXPECT_EQ(world.events, (HomeEvents{"load 91", "error", "finished"}))
        << "asked once, not again";
    EXPECT_EQ(flow->posts().size(), 10u);
    world.answer = HomeAnswer::Done;
    // The hook has to go before a load succeeds: the fake keeps serving full pages, so each
    // finished load would ask for another.
    world.finished = nullptr;
    world.events.clear();
    flow->scrolled(true);
    EXPECT_EQ(world.events.front(), "load 91") << "the member's next scroll asks again";
    // The fake serves the page from 100 once more and appends it, so this checks the number of
    // posts, not which ones they are.
    EXPECT_EQ(flow->posts().size(), 20u);
}

TEST_F(TimelineFlowTest, ARefreshDropsAFurtherPageInFlight) {
    HomeWorld world;
    world.page = homePosts(10, 100);
    auto flow = homeFlowIn(world);
    flow->refresh();
    world.answer = HomeAnswer::Pending;
    world.page = homePosts(10, 90);
    flow->scrolled(true);
    // The further page's answer is taken out here, because the refresh below stores its own answer
    // in the same place.
    auto further = std::exchange(world.pending, nullptr);
    ASSERT_TRUE(further);
    world.page = homePosts(10, 300);
    flow->refresh();
    auto first = std::exchange(world.pending, nullptr);
    // The older answer comes in first, while the refresh is still waiting. Its stillWanted has to
    // say no by now, or the list would grow to 20.
    further();
    EXPECT_EQ(flow->posts().size(), 10u) << "the further page is dropped";
    first();
    ASSERT_EQ(flow->posts().size(), 10u);
    // The list starts at 300, so it was the refresh's answer that replaced the old posts.
    EXPECT_EQ(flow->posts().front()->identifier(), 300);
    // Dropping one answer and taking the other leaves no load counted as still running.
    EXPECT_FALSE(flow->isLoading());
}

TEST_F(TimelineFlowTest, PrefetchWalksElevenRowsFromTheFirstInSight) {
    struct Case {
        const char* name;
        long section;
        long row;
        std::size_t held;
        HomeEvents events;
    };
    // Spells out photo/100 down to photo/91, the ten posts that follow the banner.
    std::string tenFromTheTop = "prefetch";
    for (int id = 100; id > 90; --id)
        tenFromTheTop += " photo/" + std::to_string(id);
    // Section 0 is the banner's single row and section 1 holds the posts. Eleven rows from the
    // banner are the banner and ten posts. Row 18 is post 100 - 18 = 82, and eleven rows reach 72.
    // Row 27 is post 73, and only 73, 72 and 71 are left of the thirty. Row 30 lies past the last
    // post, so nothing is fetched.
    const Case cases[] = {
        {"from the banner: ten posts", 0, 0, 30, {tenFromTheTop}},
        {"from a post: eleven",
         1,
         18,
         30,
         {"prefetch photo/82 photo/81 photo/80 photo/79 photo/78 photo/77 photo/76 photo/75 "
          "photo/74 photo/73 photo/72"}},
        {"up to the last post", 1, 27, 30, {"prefetch photo/73 photo/72 photo/71"}},
        {"the load-more row only", 1, 30, 30, {}},
        {"an empty list", 0, 0, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HomeWorld world;
        *world.posts = homePosts(c.held, 100);
        auto flow = homeFlowIn(world);
        flow->prefetchFrom(c.section, c.row);
        EXPECT_EQ(world.events, c.events);
    }
}

TEST_F(TimelineFlowTest, PostsWithoutAShownPhotoAreNotFetched) {
    HomeWorld world;
    *world.posts = {homePost(5, kHomeOther, false), homePost(4)};
    auto flow = homeFlowIn(world);
    // Row 0 is post 5, which has no photo. It is left out of the call, while post 4 after it is
    // still fetched.
    flow->prefetchFrom(1, 0);
    EXPECT_EQ(world.events, (HomeEvents{"prefetch photo/4"}));
}

TEST_F(TimelineFlowTest, TheMenu) {
    const Json others = {{"user_id", kHomeOther}};
    const std::string opened = homeStamp(UsageEvent::TimelinePostMenuOpened);
    struct Case {
        const char* name;
        std::int64_t author;
        long choice;
        bool confirms;
        bool tweetSent;
        HomeAnswer service;
        HomeEvents events;
        HomeEvents stamps;
        std::size_t held;
    };
    // Choice 0 tweets, 1 deletes an own post or reports another's, and 2 cancels. A success
    // replaces the progress with a notice, a refusal dismisses it and shows the error. The report
    // is stamped once it is confirmed, so the stamp is there even when the service refuses. A post
    // leaves the list only after the service has deleted it, which is why the refused and the
    // unconfirmed deletion both keep two posts.
    const Case cases[] = {
        {"a sent tweet",
         kHomeOther,
         0,
         true,
         true,
         HomeAnswer::Done,
         {"menu", "tweet 5"},
         {opened, homeStamp(UsageEvent::TimelinePostMenuTweetTapped),
          homeStamp(UsageEvent::TimelinePostMenuTweetSent,
                    {{"photo_id", 5}, {"user_id", kHomeOther}})},
         2},
        {"a tweet not sent",
         kHomeOther,
         0,
         true,
         false,
         HomeAnswer::Done,
         {"menu", "tweet 5"},
         {opened, homeStamp(UsageEvent::TimelinePostMenuTweetTapped),
          homeStamp(UsageEvent::TimelinePostMenuTweetNotSent)},
         2},
        {"an own post is deleted",
         kHomeMember,
         1,
         true,
         true,
         HomeAnswer::Done,
         {"own menu", "ask delete", "progress", "delete 5", "deleted notice", "remove 5",
          "reload and prefetch"},
         {opened},
         1},
        {"a deletion the service refuses",
         kHomeMember,
         1,
         true,
         true,
         HomeAnswer::Failed,
         {"own menu", "ask delete", "progress", "delete 5", "dismiss", "error"},
         {opened},
         2},
        {"a deletion not confirmed",
         kHomeMember,
         1,
         false,
         true,
         HomeAnswer::Done,
         {"own menu", "ask delete"},
         {opened},
         2},
        {"another's post is reported",
         kHomeOther,
         1,
         true,
         true,
         HomeAnswer::Done,
         {"menu", "ask report", "progress", "report 5", "reported notice"},
         {opened, homeStamp(UsageEvent::TimelinePostMenuReportTapped),
          homeStamp(UsageEvent::TimelinePostReported, others)},
         2},
        {"a report the service refuses",
         kHomeOther,
         1,
         true,
         true,
         HomeAnswer::Failed,
         {"menu", "ask report", "progress", "report 5", "dismiss", "error"},
         {opened, homeStamp(UsageEvent::TimelinePostMenuReportTapped),
          homeStamp(UsageEvent::TimelinePostReported, others)},
         2},
        {"a report not confirmed",
         kHomeOther,
         1,
         false,
         true,
         HomeAnswer::Done,
         {"menu", "ask report"},
         {opened, homeStamp(UsageEvent::TimelinePostMenuReportTapped)},
         2},
        {"cancelled",
         kHomeOther,
         2,
         true,
         true,
         HomeAnswer::Done,
         {"menu"},
         {opened, homeStamp(UsageEvent::TimelinePostMenuCancelled)},
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HomeWorld world;
        world.confirms = c.confirms;
        world.tweetSent = c.tweetSent;
        world.service = c.service;
        *world.posts = {homePost(6), homePost(5, c.author)};
        auto flow = homeFlowIn(world);
        // The tap decides which post the menu is for, and the choice that follows acts on that
        // post, so the order of the two calls matters.
        flow->menuTapped(1);
        flow->menuChoice(c.choice);
        EXPECT_EQ(world.events, c.events);
        EXPECT_EQ(world.stamps, c.stamps);
        EXPECT_EQ(flow->posts().size(), c.held);
        world.events.clear();
        // The first choice has used up the menu's post, so repeating it must not tweet, delete or
        // report again.
        flow->menuChoice(c.choice);
        EXPECT_TRUE(world.events.empty()) << "the menu acts once";
    }
}

TEST_F(TimelineFlowTest, TapsOutsideTheListDoNothing) {
    // Covers no row at all, a negative row, and row 2, the first one past a list of two posts.
    for (const std::optional<long> row :
         {std::optional<long>(), std::optional<long>(-1), std::optional<long>(2)}) {
        HomeWorld world;
        *world.posts = homePosts(2, 10);
        auto flow = homeFlowIn(world);
        flow->menuTapped(row);
        EXPECT_FALSE(flow->likeTapped(row));
        EXPECT_TRUE(world.events.empty());
        EXPECT_TRUE(world.stamps.empty());
    }
}

TEST_F(TimelineFlowTest, ALikeIsStampedWithTheAuthorAndThePhoto) {
    HomeWorld world;
    *world.posts = homePosts(2, 10);
    auto flow = homeFlowIn(world);
    // Row 1 of the posts 10 and 9 is post 9. The comparison is by pointer: the flow returns the
    // stored object, not a copy.
    EXPECT_EQ(flow->likeTapped(1), world.posts->at(1));
    EXPECT_EQ(world.stamps, (HomeEvents{homeStamp(UsageEvent::TimelineLikeTapped,
                                                  {{"user_id", kHomeOther}, {"photo_id", 9}})}));
}

TEST_F(TimelineFlowTest, Links) {
    // "id" followed by digits opens a profile. "id" alone or before letters opens nothing and does
    // not fall through to the web page. A hashtag may start with a plain sign, an encoded one,
    // which is decoded first, or the three-byte one, which is passed on unchanged. The remaining
    // link opens as a web page.
    const std::pair<std::string, HomeEvents> cases[] = {
        {"id123", {"profile 123"}},
        {"idabc", {}},
        {"id", {}},
        {"%23spring", {"hashtag #spring"}},
        {"#sea", {"hashtag #sea"}},
        {"\xEF\xBC\x83umi", {"hashtag \xEF\xBC\x83umi"}},
        {"https://example.org/a", {"web https://example.org/a"}},
    };
    for (const auto& [url, events] : cases) {
        SCOPED_TRACE(url);
        HomeWorld world;
        auto flow = homeFlowIn(world);
        flow->linkTapped(url);
        EXPECT_EQ(world.events, events);
    }
}

// What the hand-over of each segue says, in a few words.
std::string describeHandOver(const TimelineFlow::HandOver& handOver) {
    // get_if gives null unless the variant holds that type, so just one of the branches below can
    // apply. A missing user reads as -1, which no expected text contains.
    if (auto profile = std::get_if<ProfileHandOver>(&handOver))
        return "profile " +
               std::to_string(profile->user ? profile->user->identifier().value_or(-1) : -1) +
               " from " + std::to_string(static_cast<int>(*profile->previousControllerType)) +
               (profile->selectedTabType ? " tab " + std::to_string(*profile->selectedTabType)
                                         : "");
    // -1 would mean that no identifier was handed over, so "likers of 0" tells a zero that was set
    // from an absent value.
    if (auto users = std::get_if<UsersHandOver>(&handOver))
        return "likers of " + std::to_string(users->identifier.value_or(-1)) + " from " +
               std::to_string(static_cast<int>(*users->previousControllerType));
    // A post opened from a row is handed over as an object, one opened by its number has only the
    // identifier. The text takes the object's identifier first and adds the other parts only where
    // they are set.
    if (auto post = std::get_if<PostHandOver>(&handOver))
        return "post " +
               std::to_string(post->post ? post->post->identifier().value_or(-1)
                                         : post->identifier.value_or(-1)) +
               (post->previousActionType
                    ? " action " + std::to_string(static_cast<int>(*post->previousActionType))
                    : "") +
               (post->previousControllerType
                    ? " from " + std::to_string(static_cast<int>(*post->previousControllerType))
                    : "") +
               (post->keyboardIsOpen ? " keyboard" : "") +
               (post->isScrollToBottom ? " bottom" : "");
    // Reached when the flow hands over none of the three kinds, as for an unknown segue or a row
    // outside the list.
    return "nothing";
}

TEST_F(TimelineFlowTest, WhatEachSegueHandsOver) {
    const auto timeline = std::to_string(static_cast<int>(PreviousControllerType::Timeline));
    const auto direct = std::to_string(static_cast<int>(PreviousControllerType::DirectOpen));
    const auto action = [](PreviousActionType type) {
        return " action " + std::to_string(static_cast<int>(type));
    };
    const Json author = {{"user_id", kHomeOther}};
    struct Case {
        const char* segue;
        std::optional<long> row;
        std::optional<std::int64_t> number;
        bool commentButton;
        bool image;
        std::string handOver;
        HomeEvents stamps;
    };
    // PostDetail depends on how the post was opened. A tap on the row scrolls to the bottom, the
    // comment button opens the keyboard as well, and a tap on the picture does neither and leaves
    // no stamp. The segues opened by number use that number, not a row. Row 5 is outside the two
    // posts, so the profile segue hands over nothing and stamps nothing.
    const Case cases[] = {
        {"TimelineProfile",
         0,
         {},
         false,
         false,
         "profile 7 from " + timeline,
         {homeStamp(UsageEvent::TimelineProfileTapped, author)}},
        {"TimelineProfile", 5, {}, false, false, "nothing", {}},
        {"MentionProfile", {}, 123, false, false, "profile 123 from " + timeline, {}},
        {"DirectOpenUser", {}, 124, false, false, "profile 124 from " + direct + " tab 1", {}},
        {"PostDetail",
         0,
         {},
         false,
         false,
         "post 10" + action(PreviousActionType::Post) + " bottom",
         {homeStamp(UsageEvent::TimelineCommentsOpened, author)}},
        {"PostDetail",
         0,
         {},
         true,
         false,
         "post 10" + action(PreviousActionType::CommentButton) + " keyboard bottom",
         {homeStamp(UsageEvent::TimelineCommentTapped)}},
        {"PostDetail", 0, {}, false, true, "post 10" + action(PreviousActionType::Picture), {}},
        {"LikeList",
         1,
         {},
         false,
         false,
         "likers of 9 from " + timeline,
         {homeStamp(UsageEvent::TimelineLikersTapped, author)}},
        {"LikeList", {}, {}, false, false, "likers of 0 from " + timeline, {}},
        {"DirectOpenPost", {}, 77, false, false, "post 77 from " + direct, {}},
        {"DirectOpenLikeList", {}, 78, false, false, "likers of 78 from " + direct, {}},
        {"Elsewhere", 0, 1, false, false, "nothing", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.segue) + " " + c.handOver);
        HomeWorld world;
        *world.posts = homePosts(2, 10);
        auto flow = homeFlowIn(world);
        // The picture's tap is remembered in the flow and read by the hand-over that follows, so
        // it has to come first.
        if (c.image)
            flow->imageTapped();
        const auto handOver = flow->handOver(c.segue, c.row, c.number, c.commentButton);
        EXPECT_EQ(describeHandOver(handOver), c.handOver);
        EXPECT_EQ(world.stamps, c.stamps);
        // Only PostDetail has to clear the remembered tap, so the flag is not looked at for the
        // other segues.
        EXPECT_FALSE(flow->isPressedImageViewBtn() && std::string(c.segue) == "PostDetail")
            << "the picture's tap counts once";
    }
}

TEST_F(TimelineFlowTest, APostDeletedOnItsScreenLeavesTheList) {
    HomeWorld world;
    *world.posts = homePosts(3, 10);
    auto flow = homeFlowIn(world);
    // Row 1 of the posts 10, 9 and 8 is post 9, the one expected to be removed below.
    const auto handOver = flow->handOver("PostDetail", 1, {}, false);
    const auto& post = std::get<PostHandOver>(handOver);
    ASSERT_TRUE(post.deleteCompleteHandler);
    // The hand-over's own events are not of interest; only what the deletion handler does is
    // compared.
    world.events.clear();
    post.deleteCompleteHandler(post.post);
    EXPECT_EQ(world.events, (HomeEvents{"remove 9", "reload and prefetch"}));
    EXPECT_EQ(flow->posts().size(), 2u);
    // Once the flow has gone, the handler changes nothing.
    flow.reset();
    // Clears the "stop observing" that the flow's end has just recorded.
    world.events.clear();
    // The handler outlives the flow here, so it must not own it or use it once it is gone. Post 10
    // is still in the list, and a handler that acted would record its removal.
    post.deleteCompleteHandler(world.posts->front());
    EXPECT_EQ(world.events, (HomeEvents{}));
}

TEST_F(TimelineFlowTest, ObservedChanges) {
    HomeWorld world;
    *world.posts = homePosts(3, 10);
    world.page = homePosts(10, 100);
    auto flow = homeFlowIn(world);

    // Cleared lists: the store's new list is shown.
    world.posts = std::make_shared<HomePosts>();
    // The flow has to ask the store again, since the world now points to another list object. The
    // table is reloaded without any load from the service.
    flow->commonDataManagerDidClearAllData(TimelineDataManager::sharedManager());
    EXPECT_EQ(world.events, (HomeEvents{"reload and prefetch"}));
    EXPECT_TRUE(flow->posts().empty());

    // A device-only user: the list loads again and what the tab had opened closes.
    auto& account = LRVAccountManager::currentAccount();
    ASSERT_TRUE(account.isROMUser());
    world.events.clear();
    // The fake member reports a member in both rounds below. The extra "leave" here therefore
    // follows from the real account or the session passed in, not from world.member.
    flow->signedInMemberDidChange(*LRVAccountManager::currentSession());
    // The store answers at once, so the load has finished before the screens above the timeline
    // are closed.
    EXPECT_EQ(world.events, (HomeEvents{"load 0", "reload and prefetch", "finished", "leave"}));

    // A member: the list loads again and stays.
    accounttest::becomeMember(kHomeMember);
    world.events.clear();
    flow->signedInMemberDidChange(*LRVAccountManager::currentSession());
    EXPECT_EQ(world.events, (HomeEvents{"load 0", "reload and prefetch", "finished"}));

    world.events.clear();
    flow.reset();
    // Resetting the last pointer ends the flow at once, which also shows that none of the fakes or
    // callbacks keeps it alive.
    EXPECT_EQ(world.events, (HomeEvents{"stop observing"}));
}

}  // namespace
