/*
 * Drives the flow through its public calls and compares everything the fakes recorded, so the
 * order of calls is part of each expectation and an extra call fails too. It covers choosing and
 * loading the two lists, queued pushes, appearances, the questionnaire, identity changes and
 * cleared data. The tables run their rows on one flow, so a row clears the events before it acts
 * and, where it queued a push, takes that push back before the next row.
 */
#include "app/news/NotificationFlow.h"

#include <gtest/gtest.h>

#include "app/news/NotificationFlowFakes.h"

namespace newsflowtest {

// Selecting a segment, pulling and the answers of the two lists.
TEST_F(NotificationFlowTest, ListsAndBadges) {
    // The fake answers inside the load, so the update that ends the pull comes before the "list
    // rows top" of the selection itself. A failed load ends the pull without reloading rows and
    // leaves the badges alone.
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
        // Set before the segment is selected, as the answer already runs during that call.
        world.loadsFail = c.fails;
        flow->selectSegment(c.segment);
        EXPECT_EQ(world.events, c.events);
        EXPECT_EQ(stampCodes(), c.stamps);
        EXPECT_EQ(flow->selectedIndex(), c.segment);
    }
}

TEST_F(NotificationFlowTest, AnAnswerForTheHiddenListReloadsNoRowsAndLoadingLastsWhileEitherIsOut) {
    // Both loads stay out: the following news is the first waiting answer and the own news the
    // second.
    world.loadsWait = true;
    flow->selectSegment(NewsFlow::kFollowingNews);
    flow->reloadTableViewDataSource();
    EXPECT_TRUE(flow->isLoading());
    ASSERT_EQ(world.waitingLoads.size(), 2u);
    world.events.clear();
    // The own news answers while the following news is shown. Its badges are cleared and the pull
    // ends, but "rows" is missing because the visible rows did not change.
    world.waitingLoads[1]();
    EXPECT_EQ(world.events, (Events{"icon badge 0", "list end tab badge 0"}));
    // One answer is still out, so the flow counts as loading until the other has run too.
    EXPECT_TRUE(flow->isLoading());
    world.waitingLoads[0]();
    EXPECT_FALSE(flow->isLoading());
    // The pull loads the shown list.
    world.events.clear();
    // Loads still wait, so only the request is recorded and no answer follows it.
    flow->refresh();
    EXPECT_EQ(world.events, (Events{"load following"}));
}

// What a queued push opens 0.5 s after the screen next appears.
TEST_F(NotificationFlowTest, PushActions) {
    // Identifiers are dropped once something was opened. Wallpaper 0 and the unknown kind
    // "notification" open nothing: the progress is dismissed and the identifier stays. Wallpaper 3
    // fetches the groups first, which shows progress a second time, and opens after the dismissal.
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
        // The reload is skipped, so no load mixes its events into those of the push.
        EXPECT_TRUE(flow->viewWillAppear(true));
        world.events.clear();
        world.stamps.clear();
        flow->viewDidAppear();
        EXPECT_EQ(world.events, Events{"progress"});
        // Stops 0.01 short of the delay, where just the progress may be showing; the next step
        // covers the rest and the push is carried out.
        advance(NewsFlow::kPushDelay - 0.01);
        EXPECT_EQ(world.events, Events{"progress"});
        advance(0.01);
        EXPECT_EQ(world.events, c.events);
        EXPECT_FALSE(flow->pushHandlingStr());
        EXPECT_EQ(flow->pushParam_identifier().has_value(), c.identifierKept);
        EXPECT_EQ(world.stamps, Events{code(UsageEvent::NewsShown)});
        // Two rows leave their identifier behind. A push of no known kind without an identifier,
        // carried out at once, clears that before the next row.
        flow->pushHandling("none", std::nullopt);
        flow->performPushHandling();
    }
}

TEST_F(NotificationFlowTest, PushWithACommentKeepsBothIdentifiersAndTheLastWins) {
    // A comment push carries the post and the comment: 500 is the first identifier and 900 the
    // second.
    flow->pushHandling("comment", 500, 900);
    EXPECT_EQ(flow->pushParam_identifier2(), 900);
    // Queued before the first was carried out, this push replaces its kind and identifier instead
    // of waiting behind it.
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
    // The pending row also skips the reload, so its "segment own" can only come from the push; the
    // row before it, without a push, shows the list update alone.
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
        // The device-only row expects false and no events at all: the flow stops before it touches
        // the list.
        world.rom = c.rom;
        if (c.pending)
            flow->pushHandling("user", 7);
        world.events.clear();
        EXPECT_EQ(flow->viewWillAppear(c.ignoreReload), c.shown);
        EXPECT_EQ(world.events, c.events);
        // The push was never carried out, as the screen did not get to viewDidAppear, so it must
        // be replaced before the next row.
        if (c.pending)
            flow->pushHandling("none", std::nullopt);
    }
}

// The questionnaire's invitation: once, for Japanese-speaking members who are no celebrity.
TEST_F(NotificationFlowTest, Questionnaire) {
    struct Case {
        const char* name;
        // In order: visible, member, celebrity, language, message, address. Each refused row
        // differs from the first in one fact, so that fact alone decides.
        NewsFlow::Questionnaire::Facts facts;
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
        // Set anew for each row, because a shown invitation clears the visible flag in the World.
        world.questionnaire = c.facts;
        world.events.clear();
        world.stamps.clear();
        flow->viewDidAppear();
        // The invitation comes first and is marked as shown after it. The stamp for the news being
        // shown is expected in either case.
        const Events shown{"questionnaire 'Help us' https://q.test", "questionnaire shown"};
        EXPECT_EQ(world.events, c.shown ? shown : Events{});
        EXPECT_EQ(world.stamps, Events{code(UsageEvent::NewsShown)});
        // Once only.
        world.events.clear();
        flow->viewDidAppear();
        EXPECT_EQ(world.events, Events{});
    }
    // A device-only user leaves no stamp when the screen appears.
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
    // With the following news in front, the own news loads while hidden, which is why the events
    // say "list end" without rows.
    flow->selectSegment(NewsFlow::kFollowingNews);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rom);
        world.rom = c.rom;
        world.events.clear();
        world.stamps.clear();
        // The session passed in does not depend on world.rom; the flow learns from its member port
        // whether to leave. The own news is loaded in both cases, and the pop to the root comes
        // after it.
        flow->signedInMemberDidChange(*LRVAccountManager::currentSession());
        EXPECT_EQ(world.events, c.events);
        EXPECT_EQ(world.stamps, Events{code(UsageEvent::NewsRefreshed)});
    }
}

TEST_F(NotificationFlowTest, ClearedDataEmptiesTheLists) {
    // Swaps in a new list instead of emptying the old one, so the flow must ask for the list again
    // and not go on with the pointer it had.
    world.own = std::make_shared<NewsFlow::Notifications>();
    flow->commonDataManagerDidClearAllData(NotificationDataManager::sharedManager());
    EXPECT_TRUE(flow->notifications().empty());
    // The following list was not swapped, so its six rows from the fixture are still there.
    EXPECT_EQ(flow->followNotifications().size(), 6u);
    EXPECT_EQ(world.events, Events{"list rows"});
}

}  // namespace newsflowtest
