/*
 * Checks what a tap on a filter tile leads to, and when and where guidance appears. One table
 * feeds FilterTapDecision::decide a tile and the current selection, then compares the action and
 * the resulting selection. A second test covers the guidance threshold and its placement along a
 * strip. The functions under test are static and are called with plain values, so no fixture or
 * device is needed.
 */
#include "app/camera/FilterTapDecision.h"

#include <gtest/gtest.h>

namespace {

using Action = FilterTapDecision::Action;

TEST(FilterTapDecisionTest, WhatATapMeans) {
    struct Case {
        const char* name;
        FilterTapDecision::Tile tile;
        FilterTapDecision::Selection selected;
        Action action;
        // Equals `selected` unless the action is Select: asking, syncing thumbnails and doing
        // nothing must leave the current filter in place.
        FilterTapDecision::Selection after;
    };
    // Tile fields: index, downloaded, incentive locked, thumbnails, variants.
    const Case cases[] = {
        {"locked incentive filter not on the device",
         {3, false, true, false, 2},
         {1, 0},
         Action::AskIncentive,
         {1, 0}},
        {"locked incentive filter, thumbnails there",
         {3, false, true, true, 2},
         {1, 1},
         Action::AskIncentive,
         {1, 1}},
        {"filter not on the device",
         {3, false, false, true, 3},
         {1, 0},
         Action::AskDownload,
         {1, 0}},
        {"the selected filter itself, not on the device",
         {1, false, false, true, 3},
         {1, 2},
         Action::AskDownload,
         {1, 2}},
        // A locked filter that is on the device was unlocked elsewhere: it is used.
        {"on the device although locked", {3, true, true, true, 2}, {1, 0}, Action::Select, {3, 0}},
        {"no thumbnails yet", {3, true, false, false, 2}, {1, 0}, Action::SyncThumbnails, {1, 0}},
        {"another filter starts at its first variant",
         {4, true, false, true, 3},
         {1, 2},
         Action::Select,
         {4, 0}},
        {"another filter without variants",
         {0, true, false, true, 0},
         {1, 1},
         Action::Select,
         {0, 0}},
        {"second tap cycles to the next variant",
         {2, true, false, true, 3},
         {2, 0},
         Action::Select,
         {2, 1}},
        {"second tap on the last variant goes back to the first",
         {2, true, false, true, 3},
         {2, 2},
         Action::Select,
         {2, 0}},
        {"second tap on a one-variant filter does nothing",
         {2, true, false, true, 1},
         {2, 0},
         Action::Nothing,
         {2, 0}},
        {"second tap on the plain filter does nothing",
         {2, true, false, true, 0},
         {2, 0},
         Action::Nothing,
         {2, 0}},
        {"a row past the variants wraps",
         {2, true, false, true, 2},
         {2, 5},
         Action::Select,
         {2, 0}},
        {"a row below zero restarts", {2, true, false, true, 2}, {2, -3}, Action::Select, {2, 0}},
    };
    // The rows also fix the order of the checks: the locked tile without thumbnails expects
    // AskIncentive, not SyncThumbnails. Out-of-range rows are covered too: with two variants, rows
    // 5 and -3 both lead to row 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto decision = FilterTapDecision::decide(c.tile, c.selected);
        EXPECT_EQ(decision.action, c.action);
        EXPECT_EQ(decision.selection.index, c.after.index);
        EXPECT_EQ(decision.selection.row, c.after.row);
    }
}

TEST(FilterTapDecisionTest, Guidance) {
    // The count must reach 2 before guidance shows, and a true first argument suppresses it even
    // at 3.
    EXPECT_TRUE(FilterTapDecision::showsGuidance(false, 2));
    EXPECT_TRUE(FilterTapDecision::showsGuidance(false, 5));
    EXPECT_FALSE(FilterTapDecision::showsGuidance(false, 1));
    EXPECT_FALSE(FilterTapDecision::showsGuidance(false, 0));
    EXPECT_FALSE(FilterTapDecision::showsGuidance(true, 3));

    // The expected type is 1 for the left third, 0 for the middle and 2 for the right. 106 lies
    // below 320 / 3 = 106.67 and gives 1, while 107 gives 0; 400 is past the strip and still
    // counts as right.
    struct Place {
        double right;
        unsigned long type;
    };
    // A 320-point strip: thirds at 106.7 and 213.3.
    const Place places[] = {{0, 1},   {76, 1},  {106, 1}, {107, 0}, {160, 0},
                            {213, 0}, {214, 2}, {320, 2}, {400, 2}};
    for (const auto& p : places) {
        SCOPED_TRACE(p.right);
        EXPECT_EQ(FilterTapDecision::guidancePlacement(p.right, 320), p.type);
    }
}

}  // namespace
