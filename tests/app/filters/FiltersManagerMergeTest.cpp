/*
 * Checks how a remote filter list is merged into the local one. mergedFilters() takes both lists
 * and a flag for an order changed by the user: without it the remote order rules, with it the
 * local order stays and new filters go to the front or the end. The result is made of the objects
 * handed in, which lets the table tell where each came from. syncFilterData() runs on the shared
 * manager, where the merged list replaces the old one and is saved; the old stored order goes only
 * once that save has worked.
 */
#include <gtest/gtest.h>

#include "FiltersTestSupport.h"
#include "app/support/UserDefaultManager.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Sandbox.h"
#include "support/TestFixture.h"

namespace {

using filterstest::identifiers;
using filterstest::makeFilter;
using filterstest::Spec;

class FiltersManagerMergeTest : public testsupport::Fixture {};

// Which object of a result came from where.
enum class From { Local, Remote };

struct MergeCase {
    const char* label;
    bool changed;
    std::vector<Spec> local;
    std::vector<Spec> remote;
    std::vector<std::int64_t> order;
    std::vector<From> from;
    std::vector<bool> on{};  // empty: every filter on
};

TEST_F(FiltersManagerMergeTest, EdgeCases) {
    // A local filter with a thumbnail stays if the remote version is the same; otherwise the
    // remote copy takes over with its own switch. Under the user order the plain filter, which has
    // no recipes, stays even without a thumbnail. Duplicates are an exception: 1 stands twice
    // locally, and the one entry left is the remote copy. In the case with addLeft, local 2, 1, 3
    // loses 3, then 4 and 5 go in front and 6 to the end: 4, 5, 2, 1, 6.
    const std::vector<MergeCase> cases = {
        {"remote order: newer remote replaces, missing local goes",
         false,
         {{.identifier = 1, .version = 1}, {.identifier = 2, .version = 1}},
         {{.identifier = 2, .version = 2}, {.identifier = 3, .version = 1}},
         {2, 3},
         {From::Remote, From::Remote}},
        {"remote order: same version, local without thumbnail is replaced",
         false,
         {{.identifier = 1, .on = false, .version = 3}},
         {{.identifier = 1, .version = 3}},
         {1},
         {From::Remote},
         {true}},
        {"remote order: same version, local with thumbnail stays as it is",
         false,
         {{.identifier = 1, .on = false, .version = 3, .thumbnail = true}},
         {{.identifier = 1, .version = 3, .thumbnail = true}},
         {1},
         {From::Local},
         {false}},
        {"remote order: the plain filter is replaced",
         false,
         {{.identifier = 9, .plain = true, .version = 1}},
         {{.identifier = 9, .plain = true, .version = 1}},
         {9},
         {From::Remote}},
        {"user order: missing go, addLeft to the front in remote order, others to the end",
         true,
         {{.identifier = 2, .thumbnail = true},
          {.identifier = 1, .thumbnail = true},
          {.identifier = 3, .thumbnail = true}},
         {{.identifier = 1, .thumbnail = true},
          {.identifier = 2, .thumbnail = true},
          {.identifier = 4, .addLeft = true},
          {.identifier = 5, .addLeft = true},
          {.identifier = 6}},
         {4, 5, 2, 1, 6},
         {From::Remote, From::Remote, From::Local, From::Local, From::Remote}},
        {"user order: a newer version replaces in place and is on again",
         true,
         {{.identifier = 7, .thumbnail = true},
          {.identifier = 1, .on = false, .version = 1, .thumbnail = true}},
         {{.identifier = 1, .version = 2, .thumbnail = true}, {.identifier = 7, .thumbnail = true}},
         {7, 1},
         {From::Local, From::Remote},
         {true, true}},
        {"user order: same version, no thumbnail but recipes: replaced",
         true,
         {{.identifier = 1, .on = false}},
         {{.identifier = 1}},
         {1},
         {From::Remote},
         {true}},
        {"user order: the plain filter stays",
         true,
         {{.identifier = 9, .plain = true, .version = 1}},
         {{.identifier = 9, .plain = true, .version = 1}},
         {9},
         {From::Local}},
        {"user order: duplicates collapse where the first stood",
         true,
         {{.identifier = 5, .thumbnail = true},
          {.identifier = 1, .thumbnail = true},
          {.identifier = 1, .thumbnail = true}},
         {{.identifier = 1, .thumbnail = true}, {.identifier = 5, .thumbnail = true}},
         {5, 1},
         {From::Local, From::Remote}},
        {"filters without identifier never match",
         false,
         {{.identifier = 0}},
         {{.identifier = 0}},
         {0},
         {From::Remote}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        FiltersManager::FilterList local;
        FiltersManager::FilterList remote;
        for (auto spec : c.local) {
            local.push_back(makeFilter(spec));
            // In the table 0 stands for no identifier: it is cleared here once the filter is made,
            // and value_or(0) below turns it back into 0 for the comparison.
            if (spec.identifier == 0)
                local.back()->setIdentifier(std::nullopt);
        }
        for (auto spec : c.remote) {
            remote.push_back(makeFilter(spec));
            if (spec.identifier == 0)
                remote.back()->setIdentifier(std::nullopt);
        }
        auto result = FiltersManager::mergedFilters(local, remote, c.changed);
        std::vector<std::int64_t> ids;
        for (const auto& f : result)
            ids.push_back(f->identifier().value_or(0));
        EXPECT_EQ(ids, c.order);
        // This has to be an ASSERT, because the loop indexes c.from with positions of the result
        // and would run past its end if the result were longer.
        ASSERT_EQ(result.size(), c.from.size());
        for (std::size_t i = 0; i < result.size(); ++i) {
            // The search compares pointers, not identifiers, since both lists may hold a filter
            // with the same identifier.
            const auto& pool = c.from[i] == From::Local ? local : remote;
            EXPECT_TRUE(std::find(pool.begin(), pool.end(), result[i]) != pool.end())
                << "position " << i;
            const bool on = c.on.empty() ? true : c.on[i];
            EXPECT_EQ(result[i]->on(), on) << "position " << i;
        }
    }
}

TEST_F(FiltersManagerMergeTest, NewFlagComesWithTheRemoteCopyAndStaysWithTheLocalOne) {
    auto local = makeFilter({.identifier = 1, .version = 1, .thumbnail = true});
    local->setNewFlag(false);
    auto remote = makeFilter({.identifier = 1, .version = 1, .thumbnail = true});
    remote->setNewFlag(true);
    // Equal versions and a thumbnail keep the local object with its cleared flag; version 2 below
    // makes the remote one win, and its flag comes along.
    EXPECT_FALSE(FiltersManager::mergedFilters({local}, {remote}, false)[0]->newFlag());
    remote->setFilterVersion(2);
    EXPECT_TRUE(FiltersManager::mergedFilters({local}, {remote}, false)[0]->newFlag());
}

TEST_F(FiltersManagerMergeTest, SyncReplacesSavesAndClearsTheLegacyOrderOnlyAfterASave) {
    auto& manager = FiltersManager::sharedManager();
    auto& defaults = UserDefaultManager::sharedManager();
    defaults.setArrayValue({foundation::ArchiveValue(foundation::ArchiveValue::Dictionary{
                               {"keyStr", foundation::ArchiveValue("x")}})},
                           "filterOrder");
    manager.setFilters(
        {makeFilter({.identifier = 1}), makeFilter({.identifier = 2, .plain = true})});
    manager.syncFilterData({makeFilter({.identifier = 3}),
                            makeFilter({.identifier = 2, .plain = true}),
                            makeFilter({.identifier = 1, .on = false})});
    // The user has reordered nothing, so the remote order is taken; under the local order 3 would
    // have come last. The plain filter's index below is 1 because 3, which is on, stands before
    // it.
    EXPECT_EQ(identifiers(manager.filters()), (std::vector<std::int64_t>{3, 2, 1}));
    EXPECT_EQ(manager.indexOfOriginalFilterWithinVisibleFilters(), 1);
    EXPECT_TRUE(foundation::FileManager::fileExistsAtPath(FiltersManager::filePath()));
    EXPECT_FALSE(defaults.getArrayForKey("filterOrder"));

    // A save that fails keeps the legacy order for the next run.
    defaults.setArrayValue({}, "filterOrder");
    foundation::FileManager::removeItemAtPath(FiltersManager::filePath());
    // A directory at the archive's path, with a file in it so that it is not empty, keeps the save
    // from writing there. The archive of the first sync had to be removed to make room for it.
    foundation::FileManager::createDirectoryAtPath(FiltersManager::filePath(), false);
    foundation::FileManager::writeToFile(std::string_view("x"),
                                         FiltersManager::filePath() / "blocker", false);
    manager.syncFilterData({makeFilter({.identifier = 4})});
    // The new list is in memory although the save failed. For filterOrder only its presence
    // counts: an empty array is still a stored value.
    EXPECT_EQ(identifiers(manager.filters()), (std::vector<std::int64_t>{4}));
    EXPECT_TRUE(defaults.getArrayForKey("filterOrder"));
}

TEST_F(FiltersManagerMergeTest, AnEmptyLocalListIsOnlySaved) {
    auto& manager = FiltersManager::sharedManager();
    // An empty list that was set counts as loaded, so the save goes through, and the remote filter
    // is not merged in.
    manager.setFilters({});
    manager.syncFilterData({makeFilter({.identifier = 1})});
    EXPECT_TRUE(manager.filters().empty());
    EXPECT_TRUE(foundation::FileManager::fileExistsAtPath(FiltersManager::filePath()));
}

}  // namespace
