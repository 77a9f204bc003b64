// What the filter order screen decides, as tables against fakes of the library, the
// incentives and the usage log.

#include "app/filters/FilterOrderFlow.h"

#include <gtest/gtest.h>

#include <set>

#include "app/camera/EditorTestSupport.h"
#include "app/filters/LirvaneFilter.h"
#include "platform/foundation/Json.h"
#include "support/TestFixture.h"

namespace {

using editortest::FilterSpec;
using Thumbnail = FilterOrderFlow::Thumbnail;

// Only records: replaceFilters() keeps what it was handed in replaced and leaves list as it was,
// so a test can compare the flow's copy with the untouched original.
class FakeLibrary : public FiltersPorts::Library {
  public:
    FiltersPorts::FilterList list;
    std::set<std::int64_t> onDevice;
    std::vector<FiltersPorts::FilterList> replaced;
    int saves = 0;
    const FiltersPorts::FilterList& filters() override { return list; }
    bool isDownloadFilter(const LirvaneFilter& filter) override {
        return onDevice.count(filter.identifier().value_or(-1)) > 0;
    }
    void replaceFilters(FiltersPorts::FilterList filters) override {
        replaced.push_back(std::move(filters));
    }
    void save() override { ++saves; }
};

class FakeIncentives : public FiltersPorts::Incentives {
  public:
    std::set<long> unlocked;
    bool isUnlocked(long code) override { return unlocked.count(code) > 0; }
};

class FakeLog : public FiltersPorts::Log {
  public:
    std::vector<std::pair<UsageEvent, Json>> stamps;
    void stamp(UsageEvent event, const Json& attributes) override {
        stamps.emplace_back(event, attributes);
    }
};

// Five filters, the plain one in the middle: Amber on the device, Berry to download, Cloud
// a locked reward to download, Dune an unlocked one, on the device.
std::vector<FilterSpec> fiveFilters() {
    // The fourth value is the switch, so Berry alone starts switched off. The last value of Cloud
    // and Dune is the code asked of isUnlocked(): SetUp() unlocks 8 and not 7, which leaves Cloud
    // locked.
    return {{1, "Amber", 1, true},
            {2, "Berry", 1, false},
            {3, "Plain", 0, true},
            {4, "Cloud", 1, true, false, true, 7},
            {5, "Dune", 1, true, false, true, 8}};
}

// Runs a real FilterOrderFlow on the three fakes. They are shared with the flow through
// FiltersPorts, so a test can change what a fake answers, or read what it recorded, after the flow
// has been built.
class FilterOrderFlowTest : public testsupport::Fixture {
  protected:
    void SetUp() override {
        Fixture::SetUp();
        for (const auto& spec : fiveFilters())
            library->list.push_back(editortest::makeFilter(spec));
        library->onDevice = {1, 3, 5};
        incentives->unlocked = {8};
        flow = std::make_unique<FilterOrderFlow>(FiltersPorts{library, incentives, log});
        // The fakes must be filled by now, because appear() copies the library's list. The two
        // calls together leave one save, which the first test counts.
        flow->loaded();
        flow->appear();
    }
    std::vector<std::int64_t> order(const FiltersPorts::FilterList& list) const {
        std::vector<std::int64_t> ids;
        for (const auto& filter : list)
            ids.push_back(filter->identifier().value_or(-1));
        return ids;
    }

    std::shared_ptr<FakeLibrary> library = std::make_shared<FakeLibrary>();
    std::shared_ptr<FakeIncentives> incentives = std::make_shared<FakeIncentives>();
    std::shared_ptr<FakeLog> log = std::make_shared<FakeLog>();
    std::unique_ptr<FilterOrderFlow> flow;
};

TEST_F(FilterOrderFlowTest, TheLibraryIsSavedOnLoadAndCopiedOnAppearance) {
    EXPECT_EQ(library->saves, 1);
    EXPECT_EQ(order(flow->list()), order(library->list));
    // The identifiers are the same but the objects differ: the flow edits copies, so leaving
    // without Done changes nothing in the library.
    EXPECT_NE(flow->list()[0], library->list[0]);
    EXPECT_EQ(flow->indexOfNormalFilter(), 2);
}

TEST_F(FilterOrderFlowTest, EachRowsPicture) {
    // Row 3 is Cloud, whose code 7 is not unlocked; the lock wins over the missing download. Row 4
    // is Dune, unlocked and on the device. Rows -1 and 5 lie outside the list and get the plain
    // picture.
    const struct {
        long row;
        Thumbnail thumbnail;
    } cases[] = {{0, Thumbnail::OnDevice}, {1, Thumbnail::Present},  {2, Thumbnail::Plain},
                 {3, Thumbnail::Locked},   {4, Thumbnail::OnDevice}, {5, Thumbnail::Plain},
                 {-1, Thumbnail::Plain}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(flow->thumbnailAt(c.row), c.thumbnail);
    }
    // A reward unlocked but not on the device shows the present.
    library->onDevice.erase(5);
    // Only the library's answer has changed since the table, so thumbnailAt() must ask it anew
    // instead of remembering the first answer.
    EXPECT_EQ(flow->thumbnailAt(4), Thumbnail::Present);
}

TEST_F(FilterOrderFlowTest, MovesAreStampedWithPlacesCountedFromThePlainFilter) {
    // The cases build on each other: each starts from the order the one before left. A place is
    // the plain filter's index minus the row, taken before the move and again after it. For 0 to 4
    // the plain filter is at 2, which gives 2 - 0 = 2; then it has slid to 1, which gives 1 - 4 =
    // -3.
    const struct {
        long from, to;
        bool moved;
        std::vector<std::int64_t> order;
        const char* before;
        const char* after;
    } cases[] = {
        {0, 4, true, {2, 3, 4, 5, 1}, "2", "-3"},
        {4, 0, true, {1, 2, 3, 4, 5}, "-3", "2"},
        {3, 1, true, {1, 4, 2, 3, 5}, "-1", "2"},
        {1, 1, true, {1, 4, 2, 3, 5}, "2", "2"},
        // Rows outside the list, at either edge: nothing moves and nothing is stamped.
        {-1, 0, false, {1, 4, 2, 3, 5}, nullptr, nullptr},
        {0, 5, false, {1, 4, 2, 3, 5}, nullptr, nullptr},
        {5, 0, false, {1, 4, 2, 3, 5}, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
        log->stamps.clear();
        // The filter is taken before the move, because afterwards its old row may hold another
        // one, and only for accepted moves, as a refused row such as -1 cannot index the list.
        const auto moved = c.moved ? flow->list()[static_cast<std::size_t>(c.from)] : nullptr;
        EXPECT_EQ(flow->move(c.from, c.to), c.moved);
        EXPECT_EQ(order(flow->list()), c.order);
        if (!c.moved) {
            EXPECT_TRUE(log->stamps.empty());
            continue;
        }
        ASSERT_EQ(log->stamps.size(), 1u);
        EXPECT_EQ(log->stamps[0].first, UsageEvent::FilterMoved);
        EXPECT_EQ(log->stamps[0].second, (Json{{"filter_type", moved->displayName().value_or("")},
                                               {"before_place", c.before},
                                               {"after_place", c.after}}));
    }
    EXPECT_TRUE(library->replaced.empty());
}

TEST_F(FilterOrderFlowTest, TheSwitchesOfEveryRowButThePlainOne) {
    // Row 2 is the plain filter, which refuses the switch; -1 and 5 are outside the list. The
    // event of a refused row is not looked at.
    const struct {
        long row;
        bool on;
        bool taken;
        UsageEvent event;
    } cases[] = {
        {0, false, true, UsageEvent::FilterHiddenFromStrip},
        {1, true, true, UsageEvent::FilterShownInStrip},
        {2, false, false, UsageEvent::FilterHiddenFromStrip},
        {-1, true, false, UsageEvent::FilterShownInStrip},
        {5, true, false, UsageEvent::FilterShownInStrip},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        log->stamps.clear();
        EXPECT_EQ(flow->setOn(c.row, c.on), c.taken);
        if (!c.taken) {
            EXPECT_TRUE(log->stamps.empty());
            continue;
        }
        EXPECT_EQ(flow->list()[static_cast<std::size_t>(c.row)]->on(), c.on);
        ASSERT_EQ(log->stamps.size(), 1u);
        EXPECT_EQ(log->stamps[0].first, c.event);
        EXPECT_EQ(
            log->stamps[0].second,
            (Json{{"filter_type",
                   flow->list()[static_cast<std::size_t>(c.row)]->displayName().value_or("")}}));
    }
    // The library's own filters are untouched before Done.
    EXPECT_TRUE(library->list[0]->on());
    EXPECT_FALSE(library->list[1]->on());
}

TEST_F(FilterOrderFlowTest, DoneHandsTheListOnlyWhenSomethingChanged) {
    const struct {
        const char* name;
        std::function<void(FilterOrderFlow&)> change;
        bool handed;
    } cases[] = {
        {"nothing", [](FilterOrderFlow&) {}, false},
        {"a refused switch", [](FilterOrderFlow& f) { f.setOn(2, false); }, false},
        {"a refused move", [](FilterOrderFlow& f) { f.move(0, 5); }, false},
        {"a switch", [](FilterOrderFlow& f) { f.setOn(0, false); }, true},
        {"a move", [](FilterOrderFlow& f) { f.move(0, 1); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a new flow, since isChanged() stays true after a change, even once
        // done() has handed the list over.
        FilterOrderFlow fresh(FiltersPorts{library, incentives, log});
        fresh.appear();
        library->replaced.clear();
        c.change(fresh);
        // A switch or a move stamps an event of its own, so the log is cleared here to leave just
        // what done() stamps.
        log->stamps.clear();
        EXPECT_EQ(fresh.done(), c.handed);
        EXPECT_EQ(fresh.isChanged(), c.handed);
        if (!c.handed) {
            EXPECT_TRUE(library->replaced.empty());
            EXPECT_TRUE(log->stamps.empty());
            continue;
        }
        ASSERT_EQ(library->replaced.size(), 1u);
        // The comparison is by pointer: the library receives the flow's own filter objects, not
        // another copy of them.
        EXPECT_EQ(library->replaced[0], fresh.list());
        ASSERT_EQ(log->stamps.size(), 1u);
        EXPECT_EQ(log->stamps[0].first, UsageEvent::FilterOrderTapped);
        EXPECT_TRUE(log->stamps[0].second.is_null());
    }
}

TEST(FilterOrderPlaces, SignedPlaces) {
    EXPECT_EQ(FilterOrderFlow::placeText(0), "0");
    EXPECT_EQ(FilterOrderFlow::placeText(3), "3");
    EXPECT_EQ(FilterOrderFlow::placeText(-3), "-3");
}

}  // namespace
