// Which page of the official notices is asked for next, as tables.

#include "app/news/OfficialNewsPages.h"

#include <gtest/gtest.h>

namespace {

TEST(OfficialNewsPages, TheNextPageIsTheNumberOfWholePagesHeld) {
    const struct {
        long held;
        long next;
    } cases[] = {{0, 0}, {5, 0}, {19, 0}, {20, 1}, {21, 1}, {39, 1}, {40, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.held);
        OfficialNewsPages pages;
        pages.firstPageHeld(c.held);
        EXPECT_EQ(pages.beginNext(), c.next);
    }
}

TEST(OfficialNewsPages, OnlyAScrollPastTheEndAsks) {
    const struct {
        double offset;
        bool asks;
    } cases[] = {{0, false}, {599, false}, {600, false}, {600.5, true}, {900, true}};
    // A list 1,000 high in a frame 400 high ends at an offset of 600.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offset);
        OfficialNewsPages pages;
        EXPECT_EQ(pages.shouldLoadNext(c.offset, 1000, 400), c.asks);
    }
}

TEST(OfficialNewsPages, OnePageAtATimeUntilOneBringsNothingNew) {
    struct Step {
        const char* what;
        long before, after;  // notices held around an answer; -1 for a failure
        long asked;          // the page the next scroll asks for; -1 for none
    };
    const Step steps[] = {
        {"a page of twenty more", 20, 40, 2},
        {"a failure asks for the same page again", -1, -1, 2},
        {"a short page", 40, 45, 3},
        {"a page adding none is the last", 45, 45, -1},
    };
    OfficialNewsPages pages;
    pages.firstPageHeld(20);
    long asked = pages.beginNext();
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(pages.shouldLoadNext(900, 1000, 400));
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.before >= 0)
            pages.nextAnswered(step.before, step.after);
        pages.endLoading();
        EXPECT_FALSE(pages.isLoading());
        if (step.asked < 0) {
            EXPECT_TRUE(pages.isLimited());
            EXPECT_FALSE(pages.shouldLoadNext(900, 1000, 400));
            continue;
        }
        ASSERT_TRUE(pages.shouldLoadNext(900, 1000, 400));
        asked = pages.beginNext();
        EXPECT_EQ(asked, step.asked);
        EXPECT_TRUE(pages.isLoading());
        EXPECT_FALSE(pages.shouldLoadNext(900, 1000, 400));
    }
    // Another appearance starts again.
    pages.reset();
    EXPECT_FALSE(pages.isLimited());
    EXPECT_EQ(pages.loadedPage(), 0);
    EXPECT_TRUE(pages.shouldLoadNext(900, 1000, 400));
}

}  // namespace
