/*
 * Checks how the shared filter manager gets, keeps and changes its list. The list is loaded at the
 * first question about it, from the archive if that can be read and otherwise from the built-in
 * list in the bundle, so archives, bundle paths and observers have to be in place before that
 * first call. Other tests set the list directly, follow the positions reported to observers, or
 * carry an old order from the user defaults over to the new list. A save followed by a fresh
 * manager stands for a restart.
 */
#include <gtest/gtest.h>

#include "FiltersTestSupport.h"
#include "app/filters/FiltersManagerObserver.h"
#include "app/support/UserDefaultManager.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/KeyedArchive.h"
#include "platform/foundation/Shared.h"
#include "support/TestFixture.h"

namespace {

using filterstest::identifiers;
using filterstest::makeFilter;
using foundation::ArchiveValue;

class FiltersManagerListTest : public testsupport::Fixture {
  protected:
    FiltersManager& manager() { return FiltersManager::sharedManager(); }
    // A new manager, as at the next start of the program.
    FiltersManager& restarted() {
        // Without the reset sharedManager() would return the manager that still has its list in
        // memory, and nothing would be read from the archive.
        foundation::Shared<FiltersManager>::reset();
        return FiltersManager::sharedManager();
    }
};

// The built-in list: the plain filter, the project's own looks, a downloadable one.
std::vector<std::int64_t> builtInIdentifiers() {
    return {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 101};
}

struct RecordingObserver : FiltersManagerObserver {
    int replaced = 0;
    std::vector<std::pair<FiltersChange, std::size_t>> changes;
    void filtersManagerDidReplaceFilters(FiltersManager&) override { ++replaced; }
    void filtersManagerDidChangeFilters(FiltersManager&, FiltersChange change,
                                        std::size_t index) override {
        changes.emplace_back(change, index);
    }
};

TEST_F(FiltersManagerListTest, WithoutAnArchiveTheBuiltInListIsUsed) {
    auto observer = std::make_shared<RecordingObserver>();
    // The observer is registered before the first filters(), which does the loading; added later
    // it could not show that loading is silent.
    manager().addFiltersObserver(observer);
    const auto& list = manager().filters();
    EXPECT_EQ(identifiers(list), builtInIdentifiers());
    for (const auto& filter : list)
        EXPECT_TRUE(filter->on());
    EXPECT_EQ(manager().indexOfOriginalFilterWithinVisibleFilters(), 0);
    auto resolutions = UserDefaultManager::sharedManager().getArrayForKey("download_resolution");
    ASSERT_TRUE(resolutions);
    EXPECT_EQ(resolutions->size(), 2u);
    EXPECT_EQ(observer->replaced, 0);  // loading tells nobody
}

TEST_F(FiltersManagerListTest, TheArchiveWinsAndThePlainFilterIsSwitchedOn) {
    auto a = makeFilter({.identifier = 7, .on = false});
    auto plain = makeFilter({.identifier = 8, .plain = true, .on = false});
    ASSERT_TRUE(foundation::KeyedArchiver::archiveRootObject(
        ArchiveValue(FiltersManager::FilterList{a, plain}), FiltersManager::filePath()));
    const auto& list = manager().filters();
    EXPECT_EQ(identifiers(list), (std::vector<std::int64_t>{7, 8}));
    EXPECT_FALSE(list[0]->on());
    EXPECT_TRUE(list[1]->on());
    // The index counts only filters that are on: 7 is off, so the plain one is at 0 among the
    // visible ones, though it is at 1 in the list.
    EXPECT_EQ(manager().indexOfOriginalFilterWithinVisibleFilters(), 0);
}

TEST_F(FiltersManagerListTest, ADamagedArchiveFallsBackAndIsReplacedAtTheNextSave) {
    foundation::FileManager::writeToFile(std::string_view("not an archive"),
                                         FiltersManager::filePath(), true);
    EXPECT_EQ(manager().countOfFilters(), builtInIdentifiers().size());
    EXPECT_TRUE(manager().save());
    EXPECT_EQ(identifiers(restarted().filters()), builtInIdentifiers());
}

TEST_F(FiltersManagerListTest, AnUnreadableBuiltInListGivesAnEmptyList) {
    // Bundle::main() is shared by the whole program, so the path is put back at the end; later
    // tests would otherwise look for their resources in this sandbox.
    const auto resources = foundation::Bundle::main().resourcePath();
    foundation::Bundle::main().setResourcePath(sandbox());
    EXPECT_EQ(manager().countOfFilters(), 0u);
    EXPECT_EQ(manager().indexOfOriginalFilterWithinVisibleFilters(), 0);
    foundation::Bundle::main().setResourcePath(resources);
}

TEST_F(FiltersManagerListTest, SaveNeedsALoadedListAndKeepsTheOrder) {
    // Nothing has asked for the list yet, so save() refuses and writes no file. An archive on the
    // disk is thus not overwritten by a list that was never loaded.
    EXPECT_FALSE(manager().save());
    EXPECT_FALSE(foundation::FileManager::fileExistsAtPath(FiltersManager::filePath()));
    manager().setFilters({makeFilter({.identifier = 3}), makeFilter({.identifier = 1, .on = false}),
                          makeFilter({.identifier = 2, .plain = true})});
    EXPECT_TRUE(manager().save());
    const auto& back = restarted().filters();
    EXPECT_EQ(identifiers(back), (std::vector<std::int64_t>{3, 1, 2}));
    EXPECT_FALSE(back[1]->on());
}

TEST_F(FiltersManagerListTest, ThePlainFilterAmongTheVisibleOnes) {
    using filterstest::Spec;
    struct Case {
        const char* label;
        std::vector<Spec> list;
        long visible;
        long original;
    };
    // The visible index counts the filters that are on before the first plain one; originalIndex()
    // is the list position of the last plain one. Plain filters at 1 and 3 therefore give 1 and 3.
    // Without a plain filter the count runs to the end, here 2 of the three, while originalIndex()
    // is 0.
    const std::vector<Case> cases = {
        {"A on, B off, plain, C on",
         {{.identifier = 1},
          {.identifier = 2, .on = false},
          {.identifier = 3, .plain = true},
          {.identifier = 4}},
         1,
         2},
        {"no plain filter",
         {{.identifier = 1}, {.identifier = 2, .on = false}, {.identifier = 3}},
         2,
         0},
        {"plain first and switched off",
         {{.identifier = 1, .plain = true, .on = false}, {.identifier = 2}},
         0,
         0},
        {"two plain filters",
         {{.identifier = 1},
          {.identifier = 2, .plain = true},
          {.identifier = 3},
          {.identifier = 4, .plain = true, .on = false}},
         1,
         3},
        {"empty", {}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        FiltersManager::FilterList list;
        for (const auto& spec : c.list)
            list.push_back(makeFilter(spec));
        manager().setFilters(list);
        EXPECT_EQ(manager().indexOfOriginalFilterWithinVisibleFilters(), c.visible);
        EXPECT_EQ(manager().originalIndex(), c.original);
        for (const auto& filter : list) {
            // A plain filter is one without recipes. The check goes through the caller's own list,
            // so the manager switches plain filters on in the very objects it was given.
            if (filter->recipes().empty()) {
                EXPECT_TRUE(filter->on());
            }
        }
    }
}

TEST_F(FiltersManagerListTest, ObserversHearOfReplacementsAndOfEachPosition) {
    auto observer = std::make_shared<RecordingObserver>();
    manager().addFiltersObserver(observer);
    manager().setFilters({makeFilter({.identifier = 1}), makeFilter({.identifier = 2})});
    // The list goes from 1, 2 to 1, 3, 2, then to 4, 3, 2 and last to 4, 3. The setFilters()
    // before counts as one replacement and leaves no entry in changes.
    manager().insertObject(makeFilter({.identifier = 3}), 1);
    manager().replaceObjectInFiltersAtIndex(0, makeFilter({.identifier = 4}));
    manager().removeObjectFromFiltersAtIndex(2);
    manager().removeObjectFromFiltersAtIndex(9);  // out of range: nothing
    EXPECT_EQ(observer->replaced, 1);
    const std::vector<std::pair<FiltersChange, std::size_t>> expected = {
        {FiltersChange::Insertion, 1},
        {FiltersChange::Replacement, 0},
        {FiltersChange::Removal, 2}};
    EXPECT_EQ(observer->changes, expected);
    EXPECT_EQ(identifiers(manager().filters()), (std::vector<std::int64_t>{4, 3}));
    EXPECT_EQ(manager().objectInFiltersAtIndex(1)->identifier(), 3);
    EXPECT_FALSE(manager().objectInFiltersAtIndex(2));

    manager().removeFiltersObserver(observer.get());
    manager().setFilters({});
    EXPECT_EQ(observer->replaced, 1);
}

// Builds an order the way it lies under filterOrder: one dictionary for each filter, with its key
// under keyStr.
ArchiveValue::Array order(std::initializer_list<const char*> keys) {
    ArchiveValue::Array entries;
    for (const char* key : keys)
        entries.emplace_back(ArchiveValue::Dictionary{{"keyStr", ArchiveValue(key)}});
    return entries;
}

TEST_F(FiltersManagerListTest, ALegacyOrderAwayFromTheOldDefaultMustBeMigrated) {
    // Despite its name checkSameOrder() answers true when the stored order differs from the old
    // default, be it by a missing entry, a swap or an empty list. No stored order at all gives
    // false, since there is nothing to carry over.
    EXPECT_FALSE(manager().checkSameOrder(std::nullopt));
    EXPECT_FALSE(manager().checkSameOrder(order({"original", "bright", "warm", "mono"})));
    EXPECT_TRUE(manager().checkSameOrder(order({"original", "bright", "warm"})));
    EXPECT_TRUE(manager().checkSameOrder(order({"original", "warm", "bright", "mono"})));
    EXPECT_TRUE(manager().checkSameOrder(order({})));
}

TEST_F(FiltersManagerListTest, MigrationKeepsTheStoredOrderAndSwitches) {
    auto& defaults = UserDefaultManager::sharedManager();
    defaults.setArrayValue(order({"k3", "k1", "gone"}), "filterOrder");
    defaults.setArrayValue(
        {ArchiveValue(ArchiveValue::Dictionary{{"keyStr", ArchiveValue("k1")},
                                               {"flag", ArchiveValue::boolean(false)}})},
        "switchArray");
    FiltersManager::FilterList remote = {makeFilter({.identifier = 1, .keyStr = "k1"}),
                                         makeFilter({.identifier = 2, .keyStr = "k2"}),
                                         makeFilter({.identifier = 3, .keyStr = "k3"})};
    // The stored order picks from the remote filters: "gone" has no remote filter and k2 no place
    // in the stored order, so both are left out. k3 has no entry in switchArray and stays on.
    manager().migrateLegacyOrder(remote);
    EXPECT_TRUE(manager().isChanged());
    const auto& list = manager().filters();
    EXPECT_EQ(identifiers(list), (std::vector<std::int64_t>{3, 1}));
    EXPECT_TRUE(list[0]->on());
    EXPECT_FALSE(list[1]->on());
}

}  // namespace
