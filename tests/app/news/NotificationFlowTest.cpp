#include "app/news/NotificationFlow.h"

#include <gtest/gtest.h>

#include "app/news/NewsPorts.h"
#include "app/news/Notification.h"
#include "app/news/NotificationDataManager.h"
#include "app/news/NotificationUser.h"
#include "app/service/LRVAccountManager.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Json.h"
#include "support/TestFixture.h"

namespace {

using Events = std::vector<std::string>;
using NewsFlow = NotificationFlow;
using Kind = NewsFlow::Destination::Kind;

// Everything the fakes see and do, in order; stamps apart, as their event codes.
struct World {
    Events events;
    Events stamps;
    std::shared_ptr<NewsFlow::Notifications> own = std::make_shared<NewsFlow::Notifications>();
    std::shared_ptr<NewsFlow::Notifications> following =
        std::make_shared<NewsFlow::Notifications>();
    // How the fakes answer.
    bool loadsFail = false;
    bool loadsWait = false;
    std::vector<std::function<void()>> waitingLoads;
    bool followFails = false;
    bool followRefused = false;
    bool wallpapersFail = false;
    bool rom = false;
    bool wallpaperTabThere = true;
    NewsFlow::Questionnaire questionnaire;

    void record(std::string event) { events.push_back(std::move(event)); }
};

std::string segmentName(long segment) {
    return segment == NewsFlow::kOwnNews ? "own" : "following";
}

struct FakeNews final : NewsFlow::News {
    World& world;
    explicit FakeNews(World& w) : world(w) {}
    std::shared_ptr<NewsFlow::Notifications> managedNews(long segment) override {
        return segment == NewsFlow::kOwnNews ? world.own : world.following;
    }
    void load(long segment, std::function<void()> done,
              std::function<void(const foundation::Error&)> failed) override {
        world.record("load " + segmentName(segment));
        auto answer = [this, done, failed] {
            if (world.loadsFail)
                failed(foundation::Error("test", 500, {}));
            else
                done();
        };
        if (world.loadsWait)
            world.waitingLoads.push_back(answer);
        else
            answer();
    }
    void saveArchive() override { world.record("save"); }
    void addObserver(const std::shared_ptr<CommonDataManagerObserver>&) override {
        world.record("observe news");
    }
    void removeObserver(const CommonDataManagerObserver*) override {}
};

struct FakeFollows final : NewsFlow::Follows {
    World& world;
    explicit FakeFollows(World& w) : world(w) {}
    void sendFollow(bool follow, const NotificationUser& user, std::function<void(bool)> done,
                    std::function<void(const foundation::Error&)> failed) override {
        world.record((follow ? "follow " : "unfollow ") +
                     std::to_string(user.identifier().value_or(0)));
        if (world.followFails)
            failed(foundation::Error("test", 500, {}));
        else
            done(world.followRefused ? !follow : follow);
    }
};

struct FakeWallpapers final : NewsFlow::Wallpapers {
    World& world;
    explicit FakeWallpapers(World& w) : world(w) {}
    void fetch(std::function<void()> done,
               std::function<void(const foundation::Error&)> failed) override {
        world.record("wallpapers");
        if (world.wallpapersFail)
            failed(foundation::Error("test", 500, {}));
        else
            done();
    }
};

struct FakeMember final : NewsFlow::Member {
    World& world;
    explicit FakeMember(World& w) : world(w) {}
    bool isROMUser() override { return world.rom; }
    NewsFlow::Questionnaire questionnaire() override { return world.questionnaire; }
    void questionnaireShown() override {
        world.questionnaire.visible = false;
        world.record("questionnaire shown");
    }
    void addObserver(const std::shared_ptr<LRVUserAccountObserver>&) override {
        world.record("observe account");
    }
    void removeObserver(const LRVUserAccountObserver*) override {}
};

struct FakeOverlay final : NewsFlow::Overlay {
    World& world;
    explicit FakeOverlay(World& w) : world(w) {}
    void showProgress() override { world.record("progress"); }
    void dismissProgress() override { world.record("dismiss"); }
    void showError(const foundation::Error& error) override {
        world.record("error " + std::to_string(error.code));
    }
    void showQuestionnaire(const std::optional<std::string>& message,
                           const std::optional<std::string>& url) override {
        world.record("questionnaire '" + message.value_or("") + "' " + url.value_or("none"));
    }
};

struct FakeBadges final : NewsFlow::Badges {
    World& world;
    explicit FakeBadges(World& w) : world(w) {}
    void clearApplicationBadge() override { world.record("icon badge 0"); }
};

struct FakeLog final : NewsFlow::Log {
    World& world;
    explicit FakeLog(World& w) : world(w) {}
    void stamp(UsageEvent event, const Json& attributes) override {
        world.stamps.push_back(usageEventCode(event) +
                               (attributes.is_null() ? "" : " " + attributes.dump()));
    }
};

std::string kindName(Kind kind) {
    switch (kind) {
        case Kind::Profile:
            return "profile";
        case Kind::Post:
            return "post";
        case Kind::Likes:
            return "likes";
        case Kind::Comments:
            return "comments";
        case Kind::CommentLikes:
            return "comment likes";
        case Kind::PopularTab:
            return "popular";
        case Kind::Wallpapers:
            return "wallpaper group";
    }
    return "?";
}

struct FakeScreen final : NewsFlow::Screen {
    World& world;
    explicit FakeScreen(World& w) : world(w) {}
    bool open(const NewsFlow::Destination& destination) override {
        std::string event = "open " + kindName(destination.kind);
        if (destination.kind == Kind::PopularTab)
            event += destination.fromNews ? " from news" : " from push";
        else
            event += " " + std::to_string(destination.identifier);
        world.record(event);
        return destination.kind != Kind::Wallpapers || world.wallpaperTabThere;
    }
    void showSegment(long segment) override { world.record("segment " + segmentName(segment)); }
    void updateList(const NewsFlow::ListUpdate& update) override {
        std::string event = "list";
        if (update.reloadRows)
            event += " rows";
        if (update.scrollToTop)
            event += " top";
        if (update.endRefresh)
            event += " end";
        if (update.clearTabBadge)
            event += " tab badge 0";
        world.record(event);
    }
    void showFollowAt(long row, bool followed) override {
        world.record("row " + std::to_string(row) + (followed ? " following" : " not following"));
    }
    void popToRoot() override { world.record("pop to root"); }
};

struct FakeFollowButton final : NewsFlow::FollowButton {
    World& world;
    explicit FakeFollowButton(World& w) : world(w) {}
    void show(bool followed) override {
        world.record(followed ? "button following" : "button not following");
    }
    void setEnabled(bool enabled) override { world.record(enabled ? "button on" : "button off"); }
};

Json member(int identifier, int follow) {
    return {{"identifier", identifier}, {"displayName", "M"}, {"follow", follow}};
}

Json posts(int count) {
    Json list = Json::array();
    for (int i = 0; i < count; ++i)
        list.push_back({{"identifier", 500 + i}, {"commentIdentifier", 900 + i}});
    return list;
}

// The rows both lists hold: a follow (0) and another follow of the same member, a like of
// five posts (12), a comment by three members (13), a post made popular (8), a granted
// incentive without posts (6).
NewsFlow::Notifications rows() {
    const Json items[] = {
        {{"action", 0}, {"user", member(7, 0)}, {"targetUser", member(42, 0)}},
        {{"action", 12},
         {"otherUsersCount", 0},
         {"postsCount", 5},
         {"user", member(8, 1)},
         {"targetUser", member(11, 0)},
         {"targetPosts", posts(5)}},
        {{"action", 13},
         {"otherUsersCount", 2},
         {"postsCount", 1},
         {"user", member(9, 1)},
         {"targetPosts", posts(1)}},
        {{"action", 8}, {"targetPosts", posts(1)}},
        {{"action", 6}, {"incentive", {{"identifier", 8}, {"incentiveType", 0}}}},
        {{"action", 4}, {"user", member(7, 0)}},
    };
    NewsFlow::Notifications list;
    for (const auto& item : items)
        list.push_back(Notification::initWithDictionary(item));
    return list;
}

std::string code(UsageEvent event) {
    return usageEventCode(event);
}

class NotificationFlowTest : public testsupport::Fixture {
  protected:
    World world;
    std::shared_ptr<FakeScreen> screen = std::make_shared<FakeScreen>(world);
    std::shared_ptr<NewsFlow> flow;

    void SetUp() override {
        Fixture::SetUp();
        *world.own = rows();
        *world.following = rows();
        NewsPorts ports;
        ports.news = std::make_shared<FakeNews>(world);
        ports.follows = std::make_shared<FakeFollows>(world);
        ports.wallpapers = std::make_shared<FakeWallpapers>(world);
        ports.member = std::make_shared<FakeMember>(world);
        ports.overlay = std::make_shared<FakeOverlay>(world);
        ports.badges = std::make_shared<FakeBadges>(world);
        ports.log = std::make_shared<FakeLog>(world);
        flow = std::make_shared<NewsFlow>(ports);
        flow->start(screen);
        flow->reloadDataManagers();
        world.events.clear();
    }
    void TearDown() override {
        flow.reset();
        Fixture::TearDown();
    }
    // The stamps' codes alone.
    Events stampCodes() const {
        Events codes;
        for (const auto& stamp : world.stamps)
            codes.push_back(stamp.substr(0, stamp.find(' ')));
        return codes;
    }
};

TEST_F(NotificationFlowTest, StartObservesTheAccountAndTheManagers) {
    World fresh;
    NewsPorts ports;
    ports.news = std::make_shared<FakeNews>(fresh);
    ports.member = std::make_shared<FakeMember>(fresh);
    auto other = std::make_shared<NewsFlow>(ports);
    other->start(std::make_shared<FakeScreen>(fresh));
    EXPECT_EQ(fresh.events, (Events{"observe account", "observe news"}));
    EXPECT_EQ(other->selectedIndex(), NewsFlow::kOwnNews);
    EXPECT_TRUE(other->notifications().empty());
    EXPECT_EQ(other->itemAt(0), nullptr);
}

// What a tap inside a row opens and which stamp it sends, by segment.
struct TapCase {
    const char* name;
    long segment;
    enum { User, TargetPost, Thumbnail, Link } tap;
    long row;
    // The thumbnail's index or the link.
    long index;
    const char* url;
    Events events;
    Events stamps;
};

const TapCase kTaps[] = {
    {"icon of a follow row, own news",
     NewsFlow::kOwnNews,
     TapCase::User,
     0,
     0,
     "",
     {"open profile 7"},
     {code(UsageEvent::NewsFollowedYouTapped)}},
    {"icon of a follow row, following news",
     NewsFlow::kFollowingNews,
     TapCase::User,
     0,
     0,
     "",
     {"open profile 7"},
     {code(UsageEvent::FollowingNewsFollowTapped)}},
    {"icon of a row without a member opens member 0",
     NewsFlow::kOwnNews,
     TapCase::User,
     3,
     0,
     "",
     {"open profile 0"},
     {code(UsageEvent::NewsPostMadePopularTapped)}},
    {"icon beyond the list does nothing", NewsFlow::kOwnNews, TapCase::User, 6, 0, "", {}, {}},
    {"icon at a negative row does nothing", NewsFlow::kOwnNews, TapCase::User, -1, 0, "", {}, {}},
    {"post picture of a like row opens its first post",
     NewsFlow::kFollowingNews,
     TapCase::TargetPost,
     1,
     0,
     "",
     {"open post 500"},
     {code(UsageEvent::FollowingNewsLikesMoreTapped)}},
    {"post picture of a comment row",
     NewsFlow::kOwnNews,
     TapCase::TargetPost,
     2,
     0,
     "",
     {"open post 500"},
     {code(UsageEvent::NewsCommentOnPostUsersTapped)}},
    {"post picture of a popular row opens the popular tab",
     NewsFlow::kOwnNews,
     TapCase::TargetPost,
     3,
     0,
     "",
     {"open popular from news"},
     {code(UsageEvent::NewsPostMadePopularTapped)}},
    {"post picture of a row without posts does nothing",
     NewsFlow::kOwnNews,
     TapCase::TargetPost,
     4,
     0,
     "",
     {},
     {}},
    {"thumbnail of a like row, following news",
     NewsFlow::kFollowingNews,
     TapCase::Thumbnail,
     1,
     3,
     "",
     {"open post 503"},
     {code(UsageEvent::FollowingNewsLikesMoreTapped)}},
    {"thumbnail in the own news sends no stamp",
     NewsFlow::kOwnNews,
     TapCase::Thumbnail,
     1,
     4,
     "",
     {"open post 504"},
     {}},
    {"thumbnail at the count of posts does nothing",
     NewsFlow::kOwnNews,
     TapCase::Thumbnail,
     1,
     5,
     "",
     {},
     {}},
    {"thumbnail at a negative index does nothing",
     NewsFlow::kOwnNews,
     TapCase::Thumbnail,
     1,
     -1,
     "",
     {},
     {}},
    {"name link",
     NewsFlow::kOwnNews,
     TapCase::Link,
     0,
     0,
     "user:7:7:42:0:0:0:1:0",
     {"open profile 7"},
     {code(UsageEvent::NewsFollowedYouTapped)}},
    {"likes link",
     NewsFlow::kFollowingNews,
     TapCase::Link,
     1,
     0,
     "postLike:500:8:11:12:1:1:3:500",
     {"open likes 500"},
     {code(UsageEvent::FollowingNewsLikeUsersTapped)}},
    {"comments link",
     NewsFlow::kOwnNews,
     TapCase::Link,
     2,
     0,
     "postComment:500",
     {"open comments 500"},
     {code(UsageEvent::NewsCommentOnPostUsersTapped)}},
    {"comment likes link",
     NewsFlow::kOwnNews,
     TapCase::Link,
     2,
     0,
     "postCommentLike:900",
     {"open comment likes 900"},
     {}},
    {"a link naming identifier 0 opens nothing",
     NewsFlow::kOwnNews,
     TapCase::Link,
     0,
     0,
     "user:0:7:42:0:0:0:1:0",
     {},
     {code(UsageEvent::NewsFollowedYouTapped)}},
    {"a link naming no number opens nothing",
     NewsFlow::kOwnNews,
     TapCase::Link,
     0,
     0,
     "user:x",
     {},
     {}},
    {"an unknown link opens nothing",
     NewsFlow::kOwnNews,
     TapCase::Link,
     0,
     0,
     "hashtag:12",
     {},
     {}},
    {"a link beyond the list does nothing",
     NewsFlow::kOwnNews,
     TapCase::Link,
     6,
     0,
     "user:7:7:42:0:0:0:1:0",
     {},
     {}},
    {"celebrity link opens its wallpaper group",
     NewsFlow::kOwnNews,
     TapCase::Link,
     4,
     0,
     "celeb_3_1",
     {"progress", "wallpapers", "dismiss", "open wallpaper group 3"},
     {code(UsageEvent::NewsCelebrityTapped)}},
    {"celebrity link of group 0 does nothing",
     NewsFlow::kOwnNews,
     TapCase::Link,
     4,
     0,
     "celeb_0_1",
     {},
     {}},
    {"celebrity link without its third part does nothing",
     NewsFlow::kOwnNews,
     TapCase::Link,
     4,
     0,
     "celeb_3",
     {},
     {}},
};

TEST_F(NotificationFlowTest, Taps) {
    for (const auto& c : kTaps) {
        SCOPED_TRACE(c.name);
        world.events.clear();
        world.stamps.clear();
        flow->selectSegment(c.segment);
        world.events.clear();
        world.stamps.clear();
        switch (c.tap) {
            case TapCase::User:
                flow->pressUser(c.row);
                break;
            case TapCase::TargetPost:
                flow->pressTargetPost(c.row);
                break;
            case TapCase::Thumbnail:
                flow->pressPostButton(c.row, c.index);
                break;
            case TapCase::Link:
                flow->followLink(c.row, c.url);
                break;
        }
        EXPECT_EQ(world.events, c.events);
        EXPECT_EQ(stampCodes(), c.stamps);
    }
}

TEST_F(NotificationFlowTest, CelebrityLinkStampsOnlyWhenTheGroupOpens) {
    struct Case {
        const char* name;
        bool fails;
        bool tabThere;
        Events events;
        Events stamps;
    } cases[] = {
        {"the wallpapers fail: their error, nothing opens",
         true,
         true,
         {"progress", "wallpapers", "error 500"},
         {}},
        {"no other tab: nothing stamped",
         false,
         false,
         {"progress", "wallpapers", "dismiss", "open wallpaper group 5"},
         {}},
        {"opened",
         false,
         true,
         {"progress", "wallpapers", "dismiss", "open wallpaper group 5"},
         {code(UsageEvent::NewsCelebrityTapped) + " {\"news_paper_celeb_id\":\"5\"}"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        world.events.clear();
        world.stamps.clear();
        world.wallpapersFail = c.fails;
        world.wallpaperTabThere = c.tabThere;
        flow->followLink(0, "celeb_5_2");
        EXPECT_EQ(world.events, c.events);
        EXPECT_EQ(world.stamps, c.stamps);
    }
}

// A follow button: the row shows the new relation at once, every follow-type row of the
// member shows what the service confirms, the archive keeps it; a failure restores the row.
TEST_F(NotificationFlowTest, Follows) {
    struct Case {
        const char* name;
        long row;
        bool fails;
        bool refused;
        Events events;
        Events stamps;
        bool followedAfter;
    } cases[] = {
        {"follow back: both rows of member 7",
         0,
         false,
         false,
         {"button off", "button following", "follow 7", "row 0 following", "row 5 following",
          "save", "button on"},
         {code(UsageEvent::NewsFollowedYouTapped), code(UsageEvent::NewsFollowBackTapped)},
         true},
        {"the service refuses: the rows show no follow",
         0,
         false,
         true,
         {"button off", "button following", "follow 7", "row 0 not following",
          "row 5 not following", "save", "button on"},
         {code(UsageEvent::NewsFollowedYouTapped), code(UsageEvent::NewsFollowBackTapped)},
         false},
        {"the follow fails: the row is restored, the error shown",
         5,
         true,
         false,
         {"button off", "button following", "follow 7", "button not following", "button on", "save",
          "error 500"},
         {code(UsageEvent::NewsFacebookFriendJoinedTapped),
          code(UsageEvent::NewsFacebookFriendFollowTapped)},
         false},
        {"unfollow of a followed member sends no stamp",
         1,
         false,
         false,
         {"button off", "button not following", "unfollow 8", "save", "button on"},
         {},
         false},
        {"a row without a member does nothing", 3, false, false, {}, {}, false},
        {"beyond the list does nothing", 6, false, false, {}, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        *world.own = rows();
        flow->reloadDataManagers();
        world.events.clear();
        world.stamps.clear();
        world.followFails = c.fails;
        world.followRefused = c.refused;
        flow->pressFollowButton(c.row, std::make_shared<FakeFollowButton>(world));
        EXPECT_EQ(world.events, c.events);
        EXPECT_EQ(stampCodes(), c.stamps);
        auto item = flow->itemAt(c.row);
        if (item && item->user()) {
            EXPECT_EQ(item->user()->isFollowed(), c.followedAfter);
        }
    }
}

// Selecting a segment, pulling and the answers of the two lists.
TEST_F(NotificationFlowTest, ListsAndBadges) {
    struct Case {
        const char* name;
        long segment;
        bool fails;
        Events events;
        Events stamps;
    } cases[] = {
        {"own news: loaded, the badges cleared",
         NewsFlow::kOwnNews,
         false,
         {"segment own", "load own", "icon badge 0", "list rows end tab badge 0", "list rows top"},
         {code(UsageEvent::NewsRefreshed)}},
        {"following news: no badge",
         NewsFlow::kFollowingNews,
         false,
         {"segment following", "load following", "list rows end", "list rows top"},
         {}},
        {"own news fails: the error, the pull ends",
         NewsFlow::kOwnNews,
         true,
         {"segment own", "load own", "error 500", "list end", "list rows top"},
         {code(UsageEvent::NewsRefreshed)}},
        {"following news fails",
         NewsFlow::kFollowingNews,
         true,
         {"segment following", "load following", "error 500", "list end", "list rows top"},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        world.events.clear();
        world.stamps.clear();
        world.loadsFail = c.fails;
        flow->selectSegment(c.segment);
        EXPECT_EQ(world.events, c.events);
        EXPECT_EQ(stampCodes(), c.stamps);
        EXPECT_EQ(flow->selectedIndex(), c.segment);
    }
}

TEST_F(NotificationFlowTest, AnAnswerForTheHiddenListReloadsNoRowsAndLoadingLastsWhileEitherIsOut) {
    world.loadsWait = true;
    flow->selectSegment(NewsFlow::kFollowingNews);
    flow->reloadTableViewDataSource();
    EXPECT_TRUE(flow->isLoading());
    ASSERT_EQ(world.waitingLoads.size(), 2u);
    world.events.clear();
    world.waitingLoads[1]();
    EXPECT_EQ(world.events, (Events{"icon badge 0", "list end tab badge 0"}));
    EXPECT_TRUE(flow->isLoading());
    world.waitingLoads[0]();
    EXPECT_FALSE(flow->isLoading());
    // The pull loads the shown list.
    world.events.clear();
    flow->refresh();
    EXPECT_EQ(world.events, (Events{"load following"}));
}

// What a queued push opens 0.5 s after the screen next appears.
TEST_F(NotificationFlowTest, PushActions) {
    struct Case {
        const char* kind;
        std::optional<std::int64_t> identifier;
        Events events;
        bool identifierKept;
    } cases[] = {
        {"user", 7, {"progress", "open profile 7", "dismiss"}, false},
        {"post", 500, {"progress", "open post 500", "dismiss"}, false},
        {"comment", 501, {"progress", "open post 501", "dismiss"}, false},
        {"popular", std::nullopt, {"progress", "open popular from push", "dismiss"}, false},
        {"wallpaper",
         3,
         {"progress", "progress", "wallpapers", "dismiss", "open wallpaper group 3"},
         false},
        {"wallpaper", 0, {"progress", "dismiss"}, true},
        {"notification", 9, {"progress", "dismiss"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.identifier.value_or(-1)));
        flow->pushHandling(c.kind, c.identifier);
        EXPECT_TRUE(flow->viewWillAppear(true));
        world.events.clear();
        world.stamps.clear();
        flow->viewDidAppear();
        EXPECT_EQ(world.events, Events{"progress"});
        advance(NewsFlow::kPushDelay - 0.01);
        EXPECT_EQ(world.events, Events{"progress"});
        advance(0.01);
        EXPECT_EQ(world.events, c.events);
        EXPECT_FALSE(flow->pushHandlingStr());
        EXPECT_EQ(flow->pushParam_identifier().has_value(), c.identifierKept);
        EXPECT_EQ(world.stamps, Events{code(UsageEvent::NewsShown)});
        flow->pushHandling("none", std::nullopt);
        flow->performPushHandling();
    }
}

TEST_F(NotificationFlowTest, PushWithACommentKeepsBothIdentifiersAndTheLastWins) {
    flow->pushHandling("comment", 500, 900);
    EXPECT_EQ(flow->pushParam_identifier2(), 900);
    flow->pushHandling("user", 7);
    EXPECT_EQ(flow->pushHandlingStr(), "user");
    EXPECT_EQ(flow->pushParam_identifier(), 7);
    // The two-identifier form sets the second even to none.
    flow->pushHandling("post", 1, std::nullopt);
    EXPECT_FALSE(flow->pushParam_identifier2());
}

// The appearances: a device-only user is handed on; a pending push shows the own news
// without loading; otherwise the shown list loads.
TEST_F(NotificationFlowTest, Appearances) {
    struct Case {
        const char* name;
        bool rom;
        bool pending;
        bool ignoreReload;
        bool shown;
        Events events;
    } cases[] = {
        {"member",
         false,
         false,
         false,
         true,
         {"list rows", "segment own", "load own", "icon badge 0", "list rows end tab badge 0",
          "list rows top"}},
        {"member, reload skipped", false, false, true, true, {"list rows"}},
        {"pending push", false, true, true, true, {"list rows", "segment own"}},
        {"device-only user", true, false, false, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        world.rom = c.rom;
        if (c.pending)
            flow->pushHandling("user", 7);
        world.events.clear();
        EXPECT_EQ(flow->viewWillAppear(c.ignoreReload), c.shown);
        EXPECT_EQ(world.events, c.events);
        if (c.pending)
            flow->pushHandling("none", std::nullopt);
    }
}

// The questionnaire's invitation: once, for Japanese-speaking members who are no celebrity.
TEST_F(NotificationFlowTest, Questionnaire) {
    struct Case {
        const char* name;
        NewsFlow::Questionnaire facts;
        bool shown;
    } cases[] = {
        {"shown", {true, true, false, "ja", "Help us", "https://q.test"}, true},
        {"not visible", {false, true, false, "ja", "Help us", "https://q.test"}, false},
        {"no member", {true, false, false, "ja", "Help us", "https://q.test"}, false},
        {"celebrity", {true, true, true, "ja", "Help us", "https://q.test"}, false},
        {"another language", {true, true, false, "en", "Help us", "https://q.test"}, false},
        {"empty language", {true, true, false, "", "Help us", "https://q.test"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        world.questionnaire = c.facts;
        world.events.clear();
        world.stamps.clear();
        flow->viewDidAppear();
        const Events shown{"questionnaire 'Help us' https://q.test", "questionnaire shown"};
        EXPECT_EQ(world.events, c.shown ? shown : Events{});
        EXPECT_EQ(world.stamps, Events{code(UsageEvent::NewsShown)});
        // Once only.
        world.events.clear();
        flow->viewDidAppear();
        EXPECT_EQ(world.events, Events{});
    }
    world.rom = true;
    world.stamps.clear();
    flow->viewDidAppear();
    EXPECT_TRUE(world.stamps.empty());
}

TEST_F(NotificationFlowTest, IdentityChangesReloadTheOwnNewsAndADeviceOnlyUserLeaves) {
    struct Case {
        bool rom;
        Events events;
    } cases[] = {
        {false, {"load own", "icon badge 0", "list end tab badge 0"}},
        {true, {"load own", "icon badge 0", "list end tab badge 0", "pop to root"}},
    };
    flow->selectSegment(NewsFlow::kFollowingNews);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rom);
        world.rom = c.rom;
        world.events.clear();
        world.stamps.clear();
        flow->userAccountDidChangeSNSIdentity(LRVAccountManager::currentAccount());
        EXPECT_EQ(world.events, c.events);
        EXPECT_EQ(world.stamps, Events{code(UsageEvent::NewsRefreshed)});
    }
}

TEST_F(NotificationFlowTest, ClearedDataEmptiesTheLists) {
    world.own = std::make_shared<NewsFlow::Notifications>();
    flow->commonDataManagerDidClearAllData(NotificationDataManager::sharedManager());
    EXPECT_TRUE(flow->notifications().empty());
    EXPECT_EQ(flow->followNotifications().size(), 6u);
    EXPECT_EQ(world.events, Events{"list rows"});
}

TEST_F(NotificationFlowTest, LinkNumbers) {
    const std::pair<const char*, std::optional<std::int64_t>> cases[] = {
        {"12", 12},
        {"-3", -3},
        {"", std::nullopt},
        {"1x", std::nullopt},
        {"x", std::nullopt},
        {"9223372036854775807", INT64_MAX},
        {"9223372036854775808", std::nullopt}};
    for (const auto& [text, number] : cases)
        EXPECT_EQ(NewsFlow::linkNumber(text), number) << text;
}

}  // namespace
