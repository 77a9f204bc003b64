/*
 * Types into the reply field through the shared keyboard and checks its mentions, its sent form,
 * its height and its drawing. A query such as "@an" is read at the cursor; a pick replaces it with
 * the name and a blank and keeps a record of the name's range. These records decide what is
 * coloured and where markers stand in the sent text, and later edits move or drop them. Cursors
 * and ranges count UTF-16 units, not bytes. The static functions tested further down need no
 * field.
 */
#include "app/social/ReplyTextView.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "app/service/User.h"
#include "app/social/ReplyTextViewDelegate.h"
#include "app/social/ReplyTextViewInternal.h"
#include "app/social/ReplyUserInfo.h"
#include "app/uikit/UIColor+LirvaneColor.h"
#include "app/uikit/UikitTestSupport.h"
#include "platform/display/Screenshot.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Utf16.h"
#include "platform/ui/Keyboard.h"

namespace {

// Counts the changes and collects the heights that the field reports, so tests can compare numbers
// before and after an edit.
struct ReplyWatcher : ReplyTextViewDelegate {
    int changes = 0;
    std::vector<double> willHeights;
    std::vector<double> didHeights;
    // True lets each edit through, so what the tests see is the field's own handling.
    bool replyTextView(ReplyTextView&, foundation::Range, const std::string&) override {
        return true;
    }
    void replyTextViewDidChange(ReplyTextView&) override { ++changes; }
    void replyTextViewWillChangeHeight(ReplyTextView&, double h) override {
        willHeights.push_back(h);
    }
    void replyTextViewDidChangeHeight(ReplyTextView&, double h) override {
        didHeights.push_back(h);
    }
};

Json replyUserDictionary(std::int64_t identifier, const std::string& name) {
    return {{"identifier", identifier},
            {"displayName", name},
            {"lirvaneId", "l" + name},
            {"iconFile", "http://127.0.0.1/i.png"}};
}

class ReplyTextViewTest : public uikittest::WindowFixture {
  protected:
    std::shared_ptr<ReplyTextView> input;
    std::shared_ptr<ReplyWatcher> watcher = std::make_shared<ReplyWatcher>();

    void SetUp() override {
        WindowFixture::SetUp();
        input = ReplyTextView::create(ui::Rect(10, 100, 280, 32));
        input->setDelegate(watcher);
        input->textView()->setAccessibilityLabel("Comment");
        root->view()->addSubview(input);
        // Keyboard input goes to the first responder, so without this tap the typing in the tests
        // would not reach the field.
        window->tap(centreOf(*input->textView()));
        ASSERT_TRUE(input->textView()->isFirstResponder());
    }
    static bool type(const std::string& text) { return ui::Keyboard::shared().insertText(text); }
    static bool backspace() { return ui::Keyboard::shared().deleteBackward(); }
    void moveCursor(std::size_t location) { input->textView()->setSelectedRange({location, 0}); }
    // Types `query` and picks the user for it, as the suggestion list does.
    void mention(std::int64_t identifier, const std::string& name, const std::string& query) {
        ASSERT_TRUE(type(query));
        // The query is checked first because a pick is ignored unless its query still stands at
        // the cursor.
        const auto asked = input->getLastReplyStringForInput(input->text());
        ASSERT_EQ(asked, query);
        input->addUserInfo(replyUserDictionary(identifier, name), query);
    }
};

TEST_F(ReplyTextViewTest, QueryStandsOnlyAfterAStartBlankBarOrLineFeedAndEndsAtTheCursor) {
    struct Case {
        std::string text;
        std::optional<std::size_t> cursor;  // the end when absent
        std::optional<std::string> query;
    };
    // After a bar the query includes the bar itself, while a blank or line feed before the "@" is
    // left out. The "@" needs at least one and at most 15 units after it, and a blank ends the
    // query.
    const std::vector<Case> cases = {
        {"@ab", {}, "@ab"},
        {"hi @ab", {}, "@ab"},
        {"hi\n@ab", {}, "@ab"},
        {"hi|@ab", {}, "|@ab"},
        {"hi@ab", {}, std::nullopt},
        {"hi @abcd", 4, std::nullopt},                 // the cursor between the "@" and its word
        {"@abcdefghijklmno", {}, "@abcdefghijklmno"},  // 15 after the "@"
        {"@abcdefghijklmnop", {}, std::nullopt},       // 16
        {"@", {}, std::nullopt},
        {"hi @ab ", {}, std::nullopt},
        {"@\xF0\x9F\x98\x80x", {}, "@\xF0\x9F\x98\x80x"},  // an emoji counts its two units
        {"", {}, std::nullopt},
    };
    for (const auto& c : cases) {
        input->setText(c.text);
        // The end is counted in UTF-16 units: the emoji case is six bytes long but its end is at
        // 4.
        moveCursor(c.cursor.value_or(foundation::utf16::length(c.text)));
        EXPECT_EQ(input->getLastReplyStringForInput(c.text), c.query) << c.text;
    }
}

TEST_F(ReplyTextViewTest, APickReplacesTheQueryColoursTheNameAndWritesTheMarker) {
    ASSERT_TRUE(type("hi {x} "));
    mention(42, "Ann Lee", "@an");
    EXPECT_EQ(input->text(), "hi {x} Ann Lee ");
    EXPECT_EQ(input->textView()->selectedRange().location, 15u);
    ASSERT_EQ(input->usersData().size(), 1u);
    // "hi {x} " takes places 0 to 6, so the name starts at 7 and is 7 long. With the blank after
    // it the cursor stands at 15.
    EXPECT_EQ(input->usersData()[0]->userRange(), (foundation::Range{7, 7}));
    const auto shown = input->textView()->attributedText();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->colorAt(8), LirvaneColor::lirvaneColorForBrandPinkColor());
    EXPECT_NE(shown->colorAt(2), LirvaneColor::lirvaneColorForBrandPinkColor());

    ASSERT_TRUE(type("and "));
    mention(42, "Ann Lee", "@ann");
    // A blank goes before each typed brace, so "{x}" is sent as " {x }" and typed text cannot form
    // the double braces of a marker. The member is mentioned twice and gets two markers, but is
    // listed once in the JSON.
    EXPECT_EQ(input->getMustacheString(), "hi  {x } <-{{->id42<-}}-> and <-{{->id42<-}}-> ");
    EXPECT_EQ(input->getMentionUserListJSONString(), R"({"mentionUsers":[{"identifier":42}]})");
}

TEST_F(ReplyTextViewTest, WireFormOfPlainAndEmptyTexts) {
    EXPECT_EQ(input->getMustacheString(), "");
    EXPECT_EQ(input->getMentionUserListJSONString(), R"({"mentionUsers":[]})");
    ASSERT_TRUE(type("a{{b}}c"));
    // Each of the four braces gets its own blank, so no two of them stay side by side.
    EXPECT_EQ(input->getMustacheString(), "a { {b } }c");
}

TEST_F(ReplyTextViewTest, BackspaceAtANameEndTurnsItBackIntoAQuery) {
    mention(7, "Bob", "@bo");
    ASSERT_TRUE(backspace());  // the blank after the name
    // Taken between the two backspaces, so the rise below must come from the one that breaks up
    // the name.
    const int before = watcher->changes;
    ASSERT_TRUE(backspace());
    // The last letter goes and an "@" is put before the rest: "Bob" becomes "@Bo". The record is
    // gone, and the text is a query again that can be picked anew.
    EXPECT_EQ(input->text(), "@Bo");
    EXPECT_TRUE(input->usersData().empty());
    EXPECT_GT(watcher->changes, before);
    EXPECT_EQ(input->getLastReplyStringForInput(input->text()), "@Bo");
}

TEST_F(ReplyTextViewTest, EditsInsideBeforeAndAfterANameKeepRecordsOnTheirNames) {
    struct Case {
        const char* name;
        std::size_t cursor;
        std::string typed;
        std::optional<foundation::Range> expected;  // absent: dropped
    };
    // The text is "yo Bob ", with the name at places 3 to 5. Three units typed at 0 move the
    // record to 6. Place 4 lies inside the name, so the record is dropped whatever the length
    // typed. Place 6 is just behind the name, so the record keeps its range.
    const std::vector<Case> cases = {
        {"typing before moves it", 0, "xy ", foundation::Range{6, 3}},
        {"typing inside drops it", 4, "z", std::nullopt},
        {"pasting inside drops it", 4, "a long pasted text", std::nullopt},
        {"typing right after keeps it", 6, "s", foundation::Range{3, 3}},
    };
    for (const auto& c : cases) {
        // Empties the text and the records, so each case starts from the same "yo Bob ".
        input->clearAll();
        ASSERT_TRUE(type("yo "));
        mention(7, "Bob", "@b");
        moveCursor(c.cursor);
        ASSERT_TRUE(type(c.typed)) << c.name;
        input->attachAttributedText();
        if (c.expected) {
            ASSERT_EQ(input->usersData().size(), 1u) << c.name;
            EXPECT_EQ(input->usersData()[0]->userRange(), *c.expected) << c.name;
        } else {
            EXPECT_TRUE(input->usersData().empty()) << c.name;
        }
    }
}

TEST_F(ReplyTextViewTest, AReplacedSelectionRunningIntoANameDropsIt) {
    mention(7, "Bob", "@b");
    // The selection covers "ob" of "Bob ", so the new text runs into the name. What remains of it
    // is sent as plain text without a marker.
    input->textView()->setSelectedRange({1, 2});
    ASSERT_TRUE(type("xyzw"));
    EXPECT_TRUE(input->usersData().empty());
    EXPECT_EQ(input->getMustacheString(), "Bxyzw ");
}

TEST_F(ReplyTextViewTest, APickWhoseQueryLeftTheCursorIsIgnored) {
    ASSERT_TRUE(type("@bo"));
    // The cursor now stands right behind the "@", so "@bo" no longer ends at it, and the pick
    // changes neither the text nor the records.
    moveCursor(1);
    input->addUserInfo(replyUserDictionary(7, "Bob"), "@bo");
    EXPECT_EQ(input->text(), "@bo");
    EXPECT_TRUE(input->usersData().empty());
}

TEST_F(ReplyTextViewTest, MarkedTextWaitsForItsCommitBeforeColouring) {
    mention(7, "Bob", "@b");
    // A colouring pass reports a change of its own after the edit's report.
    int before = watcher->changes;
    ASSERT_TRUE(ui::Keyboard::shared().setMarkedText("か", 1, 0));
    ASSERT_TRUE(input->textView()->markedTextRange());
    // One report while the text is marked: the edit's own, with no colouring pass yet.
    EXPECT_EQ(watcher->changes, before + 1);
    before = watcher->changes;
    ASSERT_TRUE(ui::Keyboard::shared().unmarkText());
    // The commit brings two reports, one for the edit and one for the colouring that had waited
    // for it.
    EXPECT_EQ(watcher->changes, before + 2);
    EXPECT_EQ(input->textView()->attributedText()->colorAt(0),
              LirvaneColor::lirvaneColorForBrandPinkColor());
    EXPECT_EQ(input->getMustacheString(), "<-{{->id7<-}}-> か");
}

TEST_F(ReplyTextViewTest, ReplyMentionAppendsTheNameAndABlank) {
    ASSERT_TRUE(type("ok "));
    auto user = User::initWithDictionary(replyUserDictionary(9, "Cy"));
    // Needs no query: the name and a blank go behind "ok ", and the record is made just as for a
    // pick.
    input->addUserInfoForBlank(user);
    EXPECT_EQ(input->text(), "ok Cy ");
    EXPECT_EQ(input->getMustacheString(), "ok <-{{->id9<-}}-> ");
    // Member 9 is already mentioned and is taken out of the list, which leaves 10.
    EXPECT_EQ(input->removeAleadyUserWithArray(
                  Json::array({replyUserDictionary(9, "Cy"), replyUserDictionary(10, "Di")})),
              Json::array({replyUserDictionary(10, "Di")}));
    input->removeUserInfo(replyUserDictionary(9, "Cy"));
    EXPECT_TRUE(input->usersData().empty());
}

TEST_F(ReplyTextViewTest, GrowsLineByLineToTheMaximumThenScrollsAndShrinksWhenEmptied) {
    const int minHeight = input->minHeight();
    ASSERT_GT(input->maxHeight(), minHeight);
    ASSERT_TRUE(type("one"));
    EXPECT_EQ(input->frame().height(), minHeight);
    ASSERT_TRUE(type("\ntwo"));
    // The height follows a moment after the edit, so the run loop is advanced before the frame is
    // read.
    foundation::RunLoop::main().advance(0.1);
    const double two = input->frame().height();
    EXPECT_GT(two, minHeight);
    ASSERT_TRUE(type("\nthree\nfour\nfive"));
    foundation::RunLoop::main().advance(0.1);
    // Five lines need more than the maximum, so the height stops there and scrolling is switched
    // on to reach the rest.
    EXPECT_EQ(input->frame().height(), input->maxHeight());
    EXPECT_TRUE(input->textView()->isScrollEnabled());
    EXPECT_EQ(watcher->didHeights.back(), input->maxHeight());
    // Selecting everything makes one backspace empty the field, so it has to go from its maximum
    // straight back to its minimum, stop scrolling and show its placeholder again.
    input->textView()->setSelectedRange({0, foundation::utf16::length(input->text())});
    ASSERT_TRUE(backspace());
    foundation::RunLoop::main().advance(0.1);
    EXPECT_EQ(input->frame().height(), minHeight);
    EXPECT_FALSE(input->textView()->isScrollEnabled());
    EXPECT_TRUE(input->textView()->displayPlaceHolder());

    ASSERT_TRUE(type("a\nb"));
    foundation::RunLoop::main().advance(0.1);
    const double grown = input->frame().height();
    input->clearAll();
    EXPECT_EQ(input->frame().height(), grown);  // clearAll does not resize
}

// A comment of one to five lines in the field of three: it shows whole lines, the caret's line
// among them, and no part of a line in its margins above and below them; the caret moved above
// the lines shown scrolls back by whole lines.
TEST_F(ReplyTextViewTest, TheGrowingFieldShowsWholeLinesTheCaretsAmongThem) {
    auto inner = input->textView();
    // White, as the comment bar has it.
    input->setBackgroundColor(graphics::Color::white());
    ASSERT_EQ(input->maxNumberOfLines(), 3);
    // Searches the bytes for line feeds but returns UTF-16 offsets, since these are used as caret
    // positions. "one\ntwo" gives 0 and 4.
    const auto lineStarts = [&] {
        std::vector<std::size_t> starts{0};
        const std::string text = input->text();
        for (std::size_t i = 0; i < text.size(); ++i)
            if (text[i] == '\n')
                starts.push_back(foundation::utf16::length(text.substr(0, i + 1)));
        return starts;
    };
    // The lines the field shows, by number, each checked whole; and no ink in its margins.
    const auto linesShown = [&](std::size_t caretLine) {
        foundation::RunLoop::main().advance(0.2);  // the field's growth
        window->layoutIfNeeded();
        const ui::Rect shown = inner->shownContent();
        const ui::Rect b = inner->bounds();
        const ui::EdgeInsets margins = inner->textContainerInset();
        // The hundredth allowed here and below takes up rounding in the layout.
        EXPECT_GE(shown.y(), b.y() + margins.top - 0.01);
        EXPECT_LE(shown.maxY(), b.maxY() - margins.bottom + 0.01);
        std::vector<std::size_t> lines;
        const auto starts = lineStarts();
        for (std::size_t k = 0; k < starts.size(); ++k) {
            const ui::Rect line = inner->caretRectForPosition(starts[k]);
            const bool within = line.y() >= shown.y() - 0.01 && line.maxY() <= shown.maxY() + 0.01;
            const bool outside = line.maxY() <= shown.y() + 0.01 || line.y() >= shown.maxY() - 0.01;
            EXPECT_TRUE(within || outside) << "line " << k << " is cut";
            if (within)
                lines.push_back(k);
        }
        EXPECT_NE(std::find(lines.begin(), lines.end(), caretLine), lines.end())
            << "the caret's line " << caretLine << " is not shown";
        // What the window shows: no dark ink in the margins above and below the lines.
        const graphics::Image shot = display::Screenshot::capture(*window, 2);
        const ui::Rect box = inner->convertRectToView(inner->bounds(), nullptr);
        // Rows and columns are pixels of a picture taken at scale 2, hence the doubling. Rounding
        // the first row up and the last one down keeps to rows that lie wholly in the margin, so a
        // row shared with a line of text is not counted. Ink means that all three colour parts are
        // below 150, which the white background is not.
        const auto inkInRows = [&](double from, double to) {
            for (int y = int(std::ceil(from * 2)); y < int(std::floor(to * 2)); ++y)
                for (int x = int(box.x() * 2); x < int(box.maxX() * 2); ++x) {
                    const std::uint8_t* p = shot.pixel(x, y);
                    if (p[0] < 150 && p[1] < 150 && p[2] < 150)
                        return true;
                }
            return false;
        };
        EXPECT_FALSE(inkInRows(box.y(), box.y() + margins.top)) << "ink in the top margin";
        EXPECT_FALSE(inkInRows(box.maxY() - margins.bottom, box.maxY()))
            << "ink in the bottom margin";
        return lines;
    };
    using Lines = std::vector<std::size_t>;
    ASSERT_TRUE(type("one"));
    EXPECT_EQ(linesShown(0), (Lines{0}));
    const std::vector<Lines> shownAfter = {{0, 1}, {0, 1, 2}, {1, 2, 3}, {2, 3, 4}};
    const char* more[] = {"two", "three", "four", "five"};
    for (std::size_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(more[k]);
        ASSERT_TRUE(type(std::string("\n") + more[k]));
        EXPECT_EQ(linesShown(k + 1), shownAfter[k]);
    }
    // Up within the lines shown moves nothing; up past them scrolls a whole line at a time.
    using Key = ui::Keyboard::Key;
    const std::vector<Lines> shownUp = {{2, 3, 4}, {2, 3, 4}, {1, 2, 3}, {0, 1, 2}};
    for (std::size_t k = 0; k < 4; ++k) {
        SCOPED_TRACE("up to line " + std::to_string(3 - k));
        ASSERT_TRUE(ui::Keyboard::shared().pressKey(Key::Up));
        EXPECT_EQ(linesShown(3 - k), shownUp[k]);
    }
    // Down to the end again.
    ASSERT_TRUE(ui::Keyboard::shared().pressKey(Key::End, ui::Keyboard::kControl));
    EXPECT_EQ(linesShown(4), (Lines{2, 3, 4}));
}

TEST(ReplyTextViewStatic, DisplayRenderingOfStoredTexts) {
    // The marker of a listed user turns into the display name. The rest stays as stored, including
    // the blank before a closing brace.
    const Json users = Json::array({{{"identifier", 42}, {"displayName", "Ann"}}});
    EXPECT_EQ(ReplyTextView::getFixedCommentString("hi <-{{->id42<-}}-> {x }", users),
              "hi Ann {x }");
    // A user missing from a filled list makes the marker vanish, leaving nothing in its place.
    EXPECT_EQ(ReplyTextView::getFixedCommentString("hi <-{{->id7<-}}->!", users), "hi !");
    // With null or an empty list nothing is replaced, and the marker stays in the text.
    EXPECT_EQ(ReplyTextView::getFixedCommentString("hi <-{{->id42<-}}->", Json()),
              "hi <-{{->id42<-}}->");
    EXPECT_EQ(ReplyTextView::getFixedCommentString("hi <-{{->id42<-}}->", Json::array()),
              "hi <-{{->id42<-}}->");
}

TEST(ReplyTextViewStatic, ReaderCountsPairsFlagsAndKeycapsOnce) {
    struct Case {
        std::string text;
        std::size_t count;
    };
    // Counts what a reader sees as one sign, not units: the flag is four UTF-16 units but one
    // sign. The cyclone, U+1F300, begins with the same unit 0xD83C as a flag letter, so the second
    // unit has to decide; it counts as one and the "x" as another.
    const std::vector<Case> cases = {
        {"abc", 3},
        {"\xF0\x9F\x98\x80", 1},                  // a surrogate pair
        {"\xF0\x9F\x87\xAF\xF0\x9F\x87\xB5", 1},  // a flag: two regional letters
        {"1\xEF\xB8\x8F\xE2\x83\xA3", 1},         // keycap: digit, U+FE0F, U+20E3
        {"\xF0\x9F\x8C\x80x", 2},                 // 0xD83C not starting a flag
        {"", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReplyTextView::actualNSStringSize(c.text), c.count) << c.text;
    // One infinite coordinate is enough, even when the other is finite.
    EXPECT_TRUE(ReplyTextView::checkPointInf({INFINITY, 0}));
    EXPECT_FALSE(ReplyTextView::checkPointInf({1, 2}));
}

}  // namespace

namespace {

// The comment field draws its text itself (with the mentions coloured): the caret still
// stands at the insertion point in the window's picture, with text and without.
TEST_F(ReplyTextViewTest, TheCaretShowsInTheWindowWithTextAndWithout) {
    auto inner = input->textView();
    // Finds the first and last column of the field that hold the caret's colour. `left` starts at
    // the picture's width and `right` at -1, so left > right means that no such pixel was found.
    // At scale 1 a pixel is a point, so the columns compare directly with the caret's frame.
    auto caretColumns = [&] {
        window->layoutIfNeeded();
        const graphics::Image shot = display::Screenshot::capture(*window, 1);
        const ui::Rect box = inner->convertRectToView(inner->bounds(), nullptr);
        int left = shot.width(), right = -1;
        for (int y = int(box.y()); y < int(box.maxY()); ++y) {
            for (int x = int(box.x()); x < int(box.maxX()); ++x) {
                const std::uint8_t* p = shot.pixel(x, y);
                // Accepts a strong blue with little red and medium green; dark text fails the test
                // for blue, and a white ground the one for red.
                if (p[2] > 200 && p[0] < 60 && p[1] > 90 && p[1] < 160) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        }
        return std::pair<int, int>{left, right};
    };
    for (const char* text : {"", "#sunset", "a longer comment"}) {
        SCOPED_TRACE(text);
        inner->setText(std::string());
        // The empty case skips the keyboard and leaves the field as cleared above.
        ASSERT_TRUE(text[0] == 0 || type(text));
        // The caret has to be on when the picture is taken, or the search would find nothing
        // whatever its place.
        ASSERT_TRUE(inner->isCaretShown());
        const ui::Rect caret = inner->convertRectToView(
            inner->caretRectForPosition(inner->selectedRange().location), nullptr);
        const auto [left, right] = caretColumns();
        ASSERT_LE(left, right) << "no caret in the picture";
        // A whole pixel column is compared with a frame that may lie between two, so one point of
        // difference is allowed.
        EXPECT_NEAR(left, caret.x(), 1);
    }
}

}  // namespace
