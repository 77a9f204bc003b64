/*
 * Checks how profile data sources are shared, how they reach their owner and when they are freed.
 * cachedDataSourceWithUser makes a data source of the requested class for a table view, or hands
 * back the one already made for that pair. A data source asks the owner for its table and screen,
 * and the owner answers only the one it holds as current. The classes below are the smallest data
 * sources and owner that let these rules be seen from outside.
 */
#include "app/social/LRVBaseProfileTableViewDataSource.h"

#include <gtest/gtest.h>

#include "app/service/User.h"
#include "app/social/LRVProfileTableViewDataSourceOwner.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/ViewController.h"
#include "support/TestFixture.h"

namespace {

// Fills in the base class's methods with fixed answers, since the tests look at identity and
// lifetime and not at rows. The using declarations at the end make the base's two owner lookups
// callable from the tests.
class RowsDataSource : public LRVBaseProfileTableViewDataSource {
  public:
    long tableViewNumberOfRowsInSection(ui::TableView&, long) override { return 1; }
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView&, const ui::IndexPath&) override {
        return std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "row");
    }
    // Completes before returning, so nothing stays pending when a test ends; the failure callback
    // is not used.
    void reloadDataAsynchronouslyWithCompletion(Completion completion, Failure) override {
        completion();
    }
    bool isLoadingData() const override { return false; }
    void clearCell(ui::TableViewCell&) override {}
    void tableViewDidScroll() override {}
    double heightForCellAtIndex(unsigned long) override { return 44; }
    void profileInfoDidSelectHashtag(const std::string&) override {}

    using LRVBaseProfileTableViewDataSource::tableView;
    using LRVBaseProfileTableViewDataSource::viewController;
};
// Adds nothing but a type of its own, which is enough to get a second instance for the same table.
class OtherRowsDataSource : public RowsDataSource {};
class RefusingDataSource : public RowsDataSource {
  public:
    // Static, because a refused request gives the caller no object to ask. It counts over the
    // whole process and is not set back here.
    static inline int attempts = 0;
    // Refuses without calling the base initialiser, which makes the cached request return null.
    bool initWithUser(const std::shared_ptr<User>& user,
                      const std::shared_ptr<LRVProfileTableViewDataSourceOwner>& owner,
                      ui::TableView& table) override {
        ++attempts;
        return false;
    }
};

// Compares bare addresses to decide who gets an answer. While current is null, as at the start, a
// real data source gets neither screen nor table. The pointer does not own the data source, so it
// adds nothing to its lifetime.
struct Owner : LRVProfileTableViewDataSourceOwner {
    const LRVBaseProfileTableViewDataSource* current = nullptr;
    std::shared_ptr<ui::ViewController> screen = std::make_shared<ui::ViewController>();
    std::shared_ptr<ui::TableView> table = std::make_shared<ui::TableView>();
    std::shared_ptr<ui::ViewController> viewControllerForDataSource(
        const LRVBaseProfileTableViewDataSource* dataSource) override {
        return dataSource == current ? screen : nullptr;
    }
    std::shared_ptr<ui::TableView> tableViewForDataSource(
        const LRVBaseProfileTableViewDataSource* dataSource) override {
        return dataSource == current ? table : nullptr;
    }
};

class LRVBaseProfileTableViewDataSourceTest : public testsupport::Fixture {};

TEST_F(LRVBaseProfileTableViewDataSourceTest, OneInstancePerClassAndTableView) {
    auto owner = std::make_shared<Owner>();
    auto ann = User::initWithDictionary({{"identifier", 1}});
    auto bob = User::initWithDictionary({{"identifier", 2}});
    auto first = LRVBaseProfileTableViewDataSource::cachedDataSourceWithUser<RowsDataSource>(
        ann, owner, *owner->table);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->user(), ann);
    // Same class and table: the same object, still with the earlier user.
    auto again = LRVBaseProfileTableViewDataSource::cachedDataSourceWithUser<RowsDataSource>(
        bob, owner, *owner->table);
    // The request passes bob, but an existing entry is returned without being initialised again,
    // so the user stays ann. A caller that wants another user shown has to call updateUser, and
    // the change is seen through each pointer to the shared instance.
    EXPECT_EQ(again, first);
    EXPECT_EQ(again->user(), ann);
    again->updateUser(bob);
    EXPECT_EQ(first->user(), bob);
    // A subclass, or another table: separate instances.
    auto other = LRVBaseProfileTableViewDataSource::cachedDataSourceWithUser<OtherRowsDataSource>(
        ann, owner, *owner->table);
    // The casts reduce both pointers to plain addresses, so the check is about the objects and not
    // their differing types.
    EXPECT_NE(static_cast<void*>(other.get()), static_cast<void*>(first.get()));
    ui::TableView otherTable;
    EXPECT_NE(LRVBaseProfileTableViewDataSource::cachedDataSourceWithUser<RowsDataSource>(
                  ann, owner, otherTable),
              first);
    // An initialiser that refuses leaves no entry: the next request tries again.
    EXPECT_FALSE(LRVBaseProfileTableViewDataSource::cachedDataSourceWithUser<RefusingDataSource>(
        ann, owner, *owner->table));
    LRVBaseProfileTableViewDataSource::cachedDataSourceWithUser<RefusingDataSource>(ann, owner,
                                                                                    *owner->table);
    // Two requests ran the initialiser twice. Had the refusal been remembered, the second request
    // would have stopped at the cache and left the count at 1.
    EXPECT_EQ(RefusingDataSource::attempts, 2);
}

TEST_F(LRVBaseProfileTableViewDataSourceTest, OnlyTheCurrentDataSourceReachesTheOwner) {
    auto owner = std::make_shared<Owner>();
    auto user = User::initWithDictionary({{"identifier", 1}});
    auto shown = LRVBaseProfileTableViewDataSource::cachedDataSourceWithUser<RowsDataSource>(
        user, owner, *owner->table);
    // A different class is needed here: asking for RowsDataSource again on this table would return
    // the shown instance itself.
    auto hidden = LRVBaseProfileTableViewDataSource::cachedDataSourceWithUser<OtherRowsDataSource>(
        user, owner, *owner->table);
    owner->current = shown.get();
    EXPECT_EQ(shown->tableView(), owner->table);
    EXPECT_EQ(shown->viewController(), owner->screen);
    // The hidden data source has the same owner and table, yet gets null for both, so it cannot
    // touch a table that currently shows another's rows.
    EXPECT_FALSE(hidden->tableView());
    EXPECT_FALSE(hidden->viewController());
}

// The owner holds the table, the table is given the source, and the source can reach the owner. If
// that last link were a strong one, the three would keep each other alive and neither weak pointer
// would expire after the block. The cache, too, must not hold the source beyond the life of its
// table.
TEST_F(LRVBaseProfileTableViewDataSourceTest, ScreenTableAndDataSourcesEndTogether) {
    std::weak_ptr<RowsDataSource> weakSource;
    std::weak_ptr<Owner> weakOwner;
    {
        auto owner = std::make_shared<Owner>();
        weakOwner = owner;
        auto source = LRVBaseProfileTableViewDataSource::cachedDataSourceWithUser<RowsDataSource>(
            User::initWithDictionary({{"identifier", 1}}), owner, *owner->table);
        owner->table->setDataSource(source);
        weakSource = source;
    }
    EXPECT_TRUE(weakOwner.expired());
    EXPECT_TRUE(weakSource.expired());
}

}  // namespace
