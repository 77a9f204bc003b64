/*
 * Checks the table that maps usage event codes to an action name and two flags. Chosen codes are
 * looked up through the factory and compared field by field, then a walk over the whole number
 * range counts the rows by flag. An entry can be filled repeatedly, so the last test makes sure
 * that nothing from an earlier lookup remains.
 */
#include <gtest/gtest.h>

#include "app/usage/LRVLogEventCode.h"

namespace {

TEST(LRVLogEventCode, TableHoldsEveryRow) {
    EXPECT_EQ(LRVLogEventCode::tableSize(), 396u);
}

TEST(LRVLogEventCode, RowsAndFlags) {
    struct Case {
        const char* code;
        std::int32_t integer;
        const char* name;  // nullptr: no row
        bool ab;
        bool screen;
    };
    // The last rows probe how text is read: "abc" and "" give 0, which has no row, while "4240abc"
    // is read up to its first non-digit and finds row 4240.
    const Case cases[] = {
        {"100", 100, "download_tracking", true, false},
        {"101", 101, "app_tracking", false, false},
        {"200", 200, "oth_zavi_paper_start", true, true},
        {"4240", 4240, "lrv_e_save_sta", true, false},
        {"4610", 4610, "push", false, false},
        {"3424", 3424, "oth_etc_filter_move", true, false},
        {"100000", 100000, "start", true, true},
        {"100010", 100010, "snsStart", true, false},
        {"100020", 100020, "romStart", true, false},
        {"150200", 150200, "photoDetailComment_userReplyProfBtn", false, false},
        {"404000", 404000, "point_userd_dialog_comp", true, false},
        {"500001", 500001, "hashtag_search_view_start", true, true},
        {"9010", 9010, "total_follow_act", true, false},
        // Only exact codes: no ranges, and text that is not a number reads as 0.
        {"4241", 4241, nullptr, false, false},
        {"99", 99, nullptr, false, false},
        {"abc", 0, nullptr, false, false},
        {"", 0, nullptr, false, false},
        {"4240abc", 4240, "lrv_e_save_sta", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        auto entry = LRVLogEventCode::eventCode(c.code);
        // The entry keeps the text as given, even when only its leading digits were used for the
        // lookup.
        EXPECT_EQ(entry->eventCode(), c.code);
        EXPECT_EQ(entry->eventCodeInteger(), c.integer);
        if (c.name) {
            EXPECT_EQ(entry->actionName(), c.name);
        } else {
            EXPECT_FALSE(entry->actionName());
        }
        EXPECT_EQ(entry->isABTestEvent(), c.ab);
        EXPECT_EQ(entry->isScreen(), c.screen);
    }
}

TEST(LRVLogEventCode, FlagCountsOverTheTable) {
    // Walk every code the table could hold and count the rows by flag.
    int both = 0, neither = 0, abOnly = 0, screenOnly = 0, rows = 0;
    for (int code = 0; code <= 500001; ++code) {
        // A fresh entry for each code keeps the counts independent of how reuse behaves.
        LRVLogEventCode entry;
        entry.setFromEventCode(std::to_string(code));
        if (!entry.actionName())
            continue;
        ++rows;
        if (entry.isABTestEvent() && entry.isScreen())
            ++both;
        else if (entry.isABTestEvent())
            ++abOnly;
        else if (entry.isScreen())
            ++screenOnly;
        else
            ++neither;
    }
    // Equal to tableSize, so the walk up to 500001 reaches each row once. The groups add up: 23 +
    // 71 + 302 + 0 = 396.
    EXPECT_EQ(rows, 396);
    EXPECT_EQ(both, 23);
    EXPECT_EQ(neither, 71);
    EXPECT_EQ(abOnly, 302);
    // No row is a screen without also being an AB test event.
    EXPECT_EQ(screenOnly, 0);
}

TEST(LRVLogEventCode, ReusedEntryForgetsTheEarlierRow) {
    LRVLogEventCode entry;
    entry.setFromEventCode("100000");
    // 100000 sets a name and both flags, and 7 has no row, so a failed lookup must clear all
    // three.
    entry.setFromEventCode("7");
    EXPECT_FALSE(entry.actionName());
    EXPECT_FALSE(entry.isScreen());
    EXPECT_FALSE(entry.isABTestEvent());
}

}  // namespace
