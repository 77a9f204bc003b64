/*
 * Records edits straight into an undo history and reads back what it kept, first against its
 * limits on steps and bytes, then for which edits merge into one step. The history is handed
 * ranges and strings directly, with no text field behind it. What was kept shows by undoing: a
 * test moves steps over to redo until none is left and counts them, or looks at the oldest one it
 * reached.
 */
#include "platform/ui/TextEditHistory.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using foundation::Range;
using EditKind = ui::TextEditHistory::Kind;

TEST(TextEditHistoryTest, HoldsAtMostItsStepsAndBytesDroppingTheOldest) {
    ui::TextEditHistory history;
    // One step past the number kept: the first goes.
    for (std::size_t i = 0; i <= ui::TextEditHistory::kMaximumSteps; ++i)
        history.record(EditKind::Other, {i, 0}, "", std::to_string(i), {i, 0});
    std::size_t steps = 0;
    std::optional<ui::TextEditHistory::Step> oldest;
    // Undo goes newest first, so the last step seen is the oldest kept. didUndo moves it across to
    // redo; without that call the loop would not end.
    while (auto step = history.nextUndo()) {
        oldest = step;
        history.didUndo();
        ++steps;
    }
    EXPECT_EQ(steps, 100u);
    ASSERT_TRUE(oldest.has_value());
    EXPECT_EQ(oldest->inserted, "1");

    // Bytes: a paste as large as the cap itself is kept, one byte more is not.
    for (const std::size_t size : {std::size_t(4 << 20), std::size_t((4 << 20) + 1)}) {
        SCOPED_TRACE(size);
        history.clear();
        history.record(EditKind::Other, {0, 0}, "", std::string(size, 'x'), {0, 0});
        EXPECT_EQ(history.canUndo(), size == std::size_t(4 << 20));
    }
    // A large step pushes the older ones out to stay within the cap.
    history.clear();
    history.record(EditKind::Other, {0, 0}, "", "small", {0, 0});
    // This text fills the whole cap by itself, so "small" has to go and one undo empties the undo
    // side.
    history.record(EditKind::Other, {5, 0}, "", std::string(4 << 20, 'x'), {5, 0});
    history.didUndo();
    EXPECT_FALSE(history.canUndo());
    EXPECT_TRUE(history.canRedo());
}

TEST(TextEditHistoryTest, RunsCoalesceOnlyWhileTheyGoOnWhereTheyEnded) {
    struct Case {
        const char* name;
        EditKind kind;
        // Ranges in the text as it stands before each edit. "ab" typed at 0 ends at 2, so {2, 0}
        // goes on with the run and {1, 1} replaces its "b".
        Range first, second;
        std::string removed, inserted;  // of the second
        bool endRunBetween;
        std::size_t steps;
    };
    // The first edit of each: "ab" typed at 0 (Typing), or "c" deleted before 3 (backward) or
    // at 2 (forward).
    const std::vector<Case> cases = {
        {"typing on at the run's end", EditKind::Typing, {0, 0}, {2, 0}, "", "c", false, 1},
        {"typing elsewhere", EditKind::Typing, {0, 0}, {5, 0}, "", "c", false, 2},
        {"typing on after the caret moved", EditKind::Typing, {0, 0}, {2, 0}, "", "c", true, 2},
        {"composing inside the run", EditKind::Typing, {0, 0}, {1, 1}, "b", "k", false, 1},
        {"a backspace before the last",
         EditKind::DeletingBackward,
         {2, 1},
         {1, 1},
         "b",
         "",
         false,
         1},
        {"a backspace elsewhere", EditKind::DeletingBackward, {2, 1}, {0, 1}, "a", "", false, 2},
        {"a delete at the same place",
         EditKind::DeletingForward,
         {2, 1},
         {2, 1},
         "d",
         "",
         false,
         1},
        {"a delete elsewhere", EditKind::DeletingForward, {2, 1}, {3, 1}, "e", "", false, 2},
        {"a paste never coalesces", EditKind::Other, {0, 0}, {2, 0}, "", "c", false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui::TextEditHistory history;
        if (c.kind == EditKind::Typing || c.kind == EditKind::Other)
            history.record(c.kind, c.first, "", "ab", c.first);
        else
            history.record(c.kind, c.first, "c", "", c.first);
        if (c.endRunBetween)
            history.endRun();
        // A backspace over {2, 1} is continued by one that ends at 2, as {1, 1} does; {0, 1} ends
        // at 1 and makes a second step.
        history.record(c.kind, c.second, c.removed, c.inserted, c.second);
        std::size_t steps = 0;
        for (; history.canUndo(); ++steps)
            history.didUndo();
        EXPECT_EQ(steps, c.steps);
    }
}

}  // namespace
