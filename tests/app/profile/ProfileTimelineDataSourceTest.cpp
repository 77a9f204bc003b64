/*
 * Exercises the seller and legacy timeline sources of a profile by calling their table methods
 * directly, with canned feeds behind them and no profile screen. The fixture's owner gives its
 * table only to the source marked as current, so a source goes through make() before its heights
 * are asked, and a test returning to an older source marks it current again. Reloads run
 * asynchronously and are waited for before rows, cells or requests are checked.
 */
#include <gtest/gtest.h>

#include "ProfileTestSupport.h"
#include "app/profile/LRVPostViewCell.h"
#include "app/profile/LRVProfileInfoCell.h"
#include "app/profile/LRVProfileTimelineDataSource.h"
#include "app/profile/LRVProfileTimelineLegacyDataSource.h"
#include "app/profile/LRVUsersProfileDataManager.h"
#include "app/profile/ProfilePorts.h"
#include "app/service/LRVAccountTestSupport.h"
#include "app/service/Post.h"
#include "app/service/User.h"
#include "app/shell/ProfilePortAdapters.h"
#include "app/social/LRVProfileTableViewDataSourceOwner.h"
#include "app/social/MoreLoadCell.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "support/StandInService.h"
#include "support/TestFixture.h"

namespace {

using testsupport::CannedResponse;
using namespace profiletest;

// Answers null to a source other than `current`, which lets a test see how a source behaves once
// it has lost its table. `current` is a plain pointer that is compared and not dereferenced, so it
// keeps nothing alive.
struct TimelineOwner : LRVProfileTableViewDataSourceOwner {
    const LRVBaseProfileTableViewDataSource* current = nullptr;
    std::shared_ptr<ui::ViewController> screen = std::make_shared<ui::ViewController>();
    std::shared_ptr<ui::TableView> table =
        std::make_shared<ui::TableView>(ui::Rect(0, 0, 320, 480), ui::TableViewStyle::Plain);
    std::shared_ptr<ui::ViewController> viewControllerForDataSource(
        const LRVBaseProfileTableViewDataSource* d) override {
        return d == current ? screen : nullptr;
    }
    std::shared_ptr<ui::TableView> tableViewForDataSource(
        const LRVBaseProfileTableViewDataSource* d) override {
        return d == current ? table : nullptr;
    }
};

class ProfileTimelineDataSourceTest : public testsupport::Fixture {
  protected:
    testsupport::StandInService service;
    std::shared_ptr<TimelineOwner> owner = std::make_shared<TimelineOwner>();
    std::shared_ptr<User> user = User::initWithDictionary(userJSON(42, "Ann"));
    int done = 0;

    void SetUp() override {
        Fixture::SetUp();
        service.useForAllEndpoints();
        // The signed-in member is 7 while the profile shown is 42, hence feed paths such as
        // ".../token-7/42/0".
        accounttest::becomeMember(7);
    }
    template <class Source>
    std::shared_ptr<Source> make() {
        auto source = LRVBaseProfileTableViewDataSource::cachedDataSourceWithUser<Source>(
            user, owner, *owner->table,
            [] { return std::make_shared<Source>(ProfilePortAdapters::make()); });
        // Making a second source displaces the first as current, even if the test still holds the
        // first.
        owner->current = source.get();
        owner->table->setDataSource(source);
        return source;
    }
    void reload(LRVProfileTimelineDataSource& source) {
        // Success and failure both count, so this waits for an answer and not for a good one.
        // Comparing with the count from before the call lets a test reload several times.
        const int before = done;
        source.reloadDataAsynchronouslyWithCompletion([this] { ++done; },
                                                      [this](const foundation::Error&) { ++done; });
        ASSERT_TRUE(runUntil([&] { return done > before; }));
    }
    std::size_t feedRequests() {
        std::size_t n = 0;
        for (const auto& request : service.requests())
            n += request.path.rfind("/service/timelines/", 0) == 0;
        return n;
    }
};

// The seller layout is an info row, the posts and a load-more row: 2 rows without posts, 12 with
// ten, the last at index 11. The legacy layout has no info row, so the same feed gives 1 and then
// 11 rows, the last at index 10.
TEST_F(ProfileTimelineDataSourceTest, RowsAndHeightsOfBothLayouts) {
    service.route("GET", "/service/timelines/*", CannedResponse::json(feedPage(postsJSON(10))));
    auto seller = make<LRVProfileTimelineDataSource>();
    auto& table = *owner->table;
    EXPECT_EQ(seller->tableViewNumberOfRowsInSection(table, 0), 2) << "info and load-more rows";
    reload(*seller);
    EXPECT_EQ(seller->tableViewNumberOfRowsInSection(table, 0), 12);
    EXPECT_TRUE(seller->hasNext());
    EXPECT_EQ(seller->heightForCellAtIndex(0), 130);
    // The info row takes index 0, so table row 1 shows post 0.
    EXPECT_EQ(seller->heightForCellAtIndex(1),
              LRVPostViewCell::heightForPost(*(*seller->posts())[0], 300));
    EXPECT_EQ(seller->heightForCellAtIndex(11), 44);

    auto legacy = make<LRVProfileTimelineLegacyDataSource>();
    EXPECT_FALSE(legacy->posts()) << "the legacy source does not read the cache";
    EXPECT_EQ(legacy->tableViewNumberOfRowsInSection(table, 0), 1);
    reload(*legacy);
    EXPECT_EQ(legacy->tableViewNumberOfRowsInSection(table, 0), 11);
    EXPECT_EQ(legacy->heightForCellAtIndex(10), 44);
    // A data source that is not current has no table: every height is 0.
    EXPECT_EQ(seller->heightForCellAtIndex(3), 0);
    // The seller source made again starts from the cached posts.
    ui::TableView other;
    // Built without make(), so the owner's current source and its table stay as they are. No
    // reload follows, so the ten posts can only come from the cache.
    auto fresh =
        LRVBaseProfileTableViewDataSource::cachedDataSourceWithUser<LRVProfileTimelineDataSource>(
            user, owner, other, [] {
                return std::make_shared<LRVProfileTimelineDataSource>(ProfilePortAdapters::make());
            });
    ASSERT_TRUE(fresh->posts());
    EXPECT_EQ(fresh->posts()->size(), 10u);
    // A banner makes the info row taller.
    user->setBannerImage("http://127.0.0.1/banner.png");
    user->setUserType(2);
    // Without this the legacy source would still be current, and the height would be 0 whatever
    // the banner.
    owner->current = seller.get();
    EXPECT_EQ(seller->heightForCellAtIndex(0), 200);
}

TEST_F(ProfileTimelineDataSourceTest, ATimelineWithoutPostsSaysSoOnceLoaded) {
    auto& table = *owner->table;
    // The seller first: its source starts from the posts the other one left in the cache.
    for (bool legacyLayout : {false, true}) {
        SCOPED_TRACE(legacyLayout ? "member" : "seller");
        // Set again in each pass, because the previous pass ended with a feed of two posts on the
        // same route.
        service.route("GET", "/service/timelines/*", CannedResponse::json(feedPage(postsJSON(0))));
        // One pointer type serves both layouts, since the legacy source derives from the seller
        // one.
        std::shared_ptr<LRVProfileTimelineDataSource> source;
        if (legacyLayout)
            source = make<LRVProfileTimelineLegacyDataSource>();
        else
            source = make<LRVProfileTimelineDataSource>();
        // Looks the last row up anew on each call, as it moves with the posts: for the seller it
        // is row 1 when empty and row 3 with two posts. A cell of another class yields its own
        // text, so it can't pass for an empty label.
        auto lastRowText = [&] {
            const long last = source->tableViewNumberOfRowsInSection(table, 0) - 1;
            auto cell = std::dynamic_pointer_cast<MoreLoadCell>(
                source->tableViewCellForRowAtIndexPath(table, {0, last}));
            return cell ? cell->textLabel()->text().value_or("") : "(no load-more row)";
        };
        EXPECT_EQ(lastRowText(), "") << "not yet loaded";
        reload(*source);
        EXPECT_EQ(lastRowText(), "No photos yet");
        // With posts, the row is the load-more row again.
        service.route("GET", "/service/timelines/*", CannedResponse::json(feedPage(postsJSON(2))));
        reload(*source);
        EXPECT_EQ(lastRowText(), "");
    }
}

TEST_F(ProfileTimelineDataSourceTest, TheLoadMoreRowPagesOnlyWhenItMay) {
    // The last path segment says where a page starts: 0 for the first, then the identifier of the
    // last post received. The first page ends at 1000 - 9 = 991, so the second is asked for with
    // 991 and brings 990 down to 982.
    service.route("GET", "/service/timelines/getUserFeed/v2/token-7/42/0",
                  CannedResponse::json(feedPage(postsJSON(10, 1000))));
    service.route("GET", "/service/timelines/getUserFeed/v2/token-7/42/991",
                  CannedResponse::json(feedPage(postsJSON(9, 990))));
    auto source = make<LRVProfileTimelineLegacyDataSource>();
    auto& table = *owner->table;
    // Before any answer nothing may follow: no request, no turning indicator.
    auto more = std::dynamic_pointer_cast<MoreLoadCell>(
        source->tableViewCellForRowAtIndexPath(table, {0, 0}));
    ASSERT_TRUE(more);
    EXPECT_TRUE(more->indicator()->isHidden());
    // While the profile loads, the row asks for nothing.
    LRVUsersProfileDataManager::sharedManager().setIsUserLoading(true);
    reload(*source);
    EXPECT_EQ(feedRequests(), 1u);
    // Asking for the load-more cell is what triggers paging, so the returned cell is ignored.
    // After ten posts that cell is row 10.
    source->tableViewCellForRowAtIndexPath(table, {0, 10});
    EXPECT_EQ(feedRequests(), 1u);
    LRVUsersProfileDataManager::sharedManager().setIsUserLoading(false);
    more = std::dynamic_pointer_cast<MoreLoadCell>(
        source->tableViewCellForRowAtIndexPath(table, {0, 10}));
    EXPECT_FALSE(more->indicator()->isHidden());
    // The request leaves asynchronously, so its arrival is awaited before its path is read.
    ASSERT_TRUE(runUntil([&] { return feedRequests() == 2; }));
    EXPECT_EQ(service.lastRequest()->path, "/service/timelines/getUserFeed/v2/token-7/42/991");
    ASSERT_TRUE(runUntil([&] { return source->posts()->size() == 19; }));
    // Ten posts plus nine make 19, and the nine-post page ends the list. The load-more row, now at
    // index 19, still exists but must not send a third request.
    EXPECT_FALSE(source->hasNext());
    EXPECT_FALSE(source->canLoadNext());
    source->tableViewCellForRowAtIndexPath(table, {0, 19});
    EXPECT_EQ(feedRequests(), 2u);
}

TEST_F(ProfileTimelineDataSourceTest, CellsGetTheirModelsAndTheSourceAsDelegate) {
    service.route("GET", "/service/timelines/*", CannedResponse::json(feedPage(postsJSON(2))));
    auto source = make<LRVProfileTimelineDataSource>();
    reload(*source);
    auto& table = *owner->table;
    auto info = std::dynamic_pointer_cast<LRVProfileInfoCell>(
        source->tableViewCellForRowAtIndexPath(table, {0, 0}));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->user(), user);
    EXPECT_EQ(info->reuseIdentifier(), "LRVProfileInfoCellForUser");
    auto post = std::dynamic_pointer_cast<LRVPostViewCell>(
        source->tableViewCellForRowAtIndexPath(table, {0, 1}));
    ASSERT_TRUE(post);
    // Compares pointers: the cell shows the very model object the source holds, not an equal copy.
    EXPECT_EQ(post->post(), (*source->posts())[0]);
    EXPECT_EQ(post->delegate(), std::dynamic_pointer_cast<LRVPostViewCellDelegate>(source));
    // Clearing works by cell kind: a post cell loses its post and its delegate, an info cell its
    // user.
    source->clearCell(*post);
    EXPECT_FALSE(post->post());
    EXPECT_FALSE(post->delegate());
    source->clearCell(*info);
    EXPECT_FALSE(info->user());
}

TEST_F(ProfileTimelineDataSourceTest, FirstPageFailureLeavesTheRows) {
    service.route("GET", "/service/timelines/*", CannedResponse::json(feedPage(postsJSON(3))));
    auto source = make<LRVProfileTimelineLegacyDataSource>();
    reload(*source);
    service.route("GET", "/service/timelines/*", CannedResponse::json({{"status", 0}}, 500));
    std::optional<foundation::Error> failed;
    // Called directly because reload() treats success and failure alike. With no success callback
    // given, the wait can end only through the failure, after which the three posts of the first
    // load must still be there.
    source->reloadDataAsynchronouslyWithCompletion(
        nullptr, [&](const foundation::Error& error) { failed = error; });
    ASSERT_TRUE(runUntil([&] { return failed.has_value(); }));
    EXPECT_EQ(source->posts()->size(), 3u);
}

}  // namespace
