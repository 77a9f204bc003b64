/*
 * Exercises a text view of several lines: its editing callbacks, where the caret stands, how it
 * wraps and scrolls, and what it draws. An edit asks the delegate first, then changes the text,
 * then reports the change, and the recorded calls show that order. Layout is checked by comparing
 * caret rectangles and offsets with each other, so little depends on the size of the font. The
 * drawing tests render the view by itself and count rows or pixels by colour.
 */
#include "platform/ui/TextView.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "platform/graphics/Context.h"

namespace {

using foundation::Range;

class RecordingViewDelegate : public ui::TextViewDelegate {
  public:
    std::vector<std::string> calls;
    // Turns down a change whose text is exactly a line break and lets all others through.
    bool refuseNewline = false;

    bool textViewShouldBeginEditing(ui::TextView&) override {
        calls.push_back("shouldBegin");
        return true;
    }
    void textViewDidBeginEditing(ui::TextView&) override { calls.push_back("didBegin"); }
    bool textViewShouldEndEditing(ui::TextView&) override {
        calls.push_back("shouldEnd");
        return true;
    }
    void textViewDidEndEditing(ui::TextView&) override { calls.push_back("didEnd"); }
    bool textView(ui::TextView&, Range range, const std::string& text) override {
        calls.push_back("change " + std::to_string(range.location) + "," +
                        std::to_string(range.length));
        return !(refuseNewline && text == "\n");
    }
    void textViewDidChange(ui::TextView& view) override {
        // Stores the text with the call, which proves that the view had already changed when it
        // reported.
        calls.push_back("didChange " + view.text());
    }
};

class TextViewTest : public uitest::UiFixture {
  protected:
    void SetUp() override {
        UiFixture::SetUp();
        view = std::make_shared<ui::TextView>(ui::Rect(0, 0, 200, 100));
        delegate = std::make_shared<RecordingViewDelegate>();
        view->setDelegate(delegate);
    }
    std::shared_ptr<ui::TextView> view;
    std::shared_ptr<RecordingViewDelegate> delegate;
};

TEST_F(TextViewTest, EditingCallbacksInOrder) {
    ASSERT_TRUE(view->becomeFirstResponder());
    view->insertText("a");
    // Return takes the same path as a typed letter: a change is asked for at 1, then the text with
    // its line break is reported.
    view->pressReturn();
    ASSERT_TRUE(view->resignFirstResponder());
    const std::vector<std::string> expected = {"shouldBegin", "didBegin",   "change 0,0",
                                               "didChange a", "change 1,0", "didChange a\n",
                                               "shouldEnd",   "didEnd"};
    EXPECT_EQ(delegate->calls, expected);
}

TEST_F(TextViewTest, DelegateCanRefuseTheReturnKey) {
    delegate->refuseNewline = true;
    ASSERT_TRUE(view->becomeFirstResponder());
    // The refusal reaches the caller as false, and no line break goes in.
    EXPECT_FALSE(view->pressReturn());
    EXPECT_EQ(view->text(), "");
}

TEST_F(TextViewTest, TextSetInCodeWithTheDelegateCutCallsNothing) {
    // The delegate is away while the text is set and comes back after it, so attaching it again
    // must not report the earlier change either.
    view->setDelegate(nullptr);
    view->setText("abc");
    view->setDelegate(delegate);
    EXPECT_TRUE(delegate->calls.empty());
    EXPECT_EQ(view->selectedRange(), (Range{3, 0}));
}

TEST_F(TextViewTest, NotEditableCannotBecomeFirstResponder) {
    view->setEditable(false);
    EXPECT_FALSE(view->becomeFirstResponder());
}

TEST_F(TextViewTest, CaretRectIsFiniteAndMovesDownWithLines) {
    view->setText("first line\nsecond");
    const ui::Rect start = view->caretRectForPosition(0);
    // "first line" is 10 units long with the line break at 10, so 11 is the start of the second
    // line.
    const ui::Rect second = view->caretRectForPosition(11);
    const ui::Rect end = view->caretRectForPosition(view->length());
    for (const auto& r : {start, second, end}) {
        EXPECT_TRUE(std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.height()));
        EXPECT_GT(r.height(), 0);
    }
    EXPECT_GT(second.y(), start.y());
    EXPECT_DOUBLE_EQ(second.x(), start.x());
    EXPECT_GT(end.x(), second.x());
    // Past the end is the end.
    EXPECT_EQ(view->caretRectForPosition(1000), end);
}

TEST_F(TextViewTest, LongTextWrapsAndScrollsToTheCaret) {
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += "word ";
    view->setText(text);
    const ui::Rect end = view->caretRectForPosition(view->length());
    // 40 times "word " is 200 characters, more than the width holds, so the end has to be some
    // lines below the start.
    EXPECT_GT(end.y(), view->caretRectForPosition(0).y() + 30);
    EXPECT_LE(end.x(), 200);
    EXPECT_GT(view->contentSize().height, 100);
    ASSERT_TRUE(view->becomeFirstResponder());
    view->insertText("x");
    // The caret was already at the end, below what the view shows; typing there scrolls it into
    // view.
    EXPECT_GT(view->contentOffset().y, 0);
    // Without scrolling the content stays put.
    view->setContentOffset({0, 0});
    view->setScrollEnabled(false);
    view->insertText("y");
    EXPECT_DOUBLE_EQ(view->contentOffset().y, 0);
}

// A view that shows its lines whole scrolls by whole lines, the caret's line in view and the
// top of the first line shown at the container's top inset, and draws only the lines its
// container holds whole.
TEST_F(TextViewTest, WholeLinesScrollByLinesAndShowNoPartOfOne) {
    view->setShowsWholeLines(true);
    view->setText(std::string("1\n2\n3\n4\n5"));
    const ui::EdgeInsets margins = view->textContainerInset();
    // Where each line starts (its caret's top): the lines are all of one height here.
    std::vector<double> tops;
    // Each line is one digit and its line break, two units, so line k starts at 2 * k.
    for (std::size_t k = 0; k < 5; ++k)
        tops.push_back(view->caretRectForPosition(2 * k).y());
    const double line = tops[1] - tops[0];
    ASSERT_GT(line, 0);
    // Room for three lines and a half.
    view->setFrame({0, 0, 200, margins.top + margins.bottom + 3.5 * line});
    ASSERT_TRUE(view->becomeFirstResponder());
    const struct {
        const char* what;
        std::size_t caret;
        std::size_t firstShown;
    } cases[] = {
        {"the caret on the last line: the three lines above it", 9, 2},
        {"up on a line shown: no scroll", 5, 2},
        {"up past the first line shown: that line first", 3, 1},
        {"the first line", 0, 0},
        {"down on a line shown", 4, 0},
        {"down past the last line shown: it comes up as the last", 6, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        view->setSelectedRange({c.caret, 0});
        view->scrollRangeToVisible({c.caret, 0});
        // The tops already include the upper inset, so it is taken off again to get the offset
        // that puts a line right below it.
        EXPECT_NEAR(view->contentOffset().y, tops[c.firstShown] - margins.top, 1e-6);
        const ui::Rect shown = view->shownContent();
        EXPECT_NEAR(shown.y(), tops[c.firstShown], 1e-6);
        EXPECT_NEAR(shown.height(), 3 * line, 1e-6) << "half a line shows";
    }
    // A plain view draws whatever its bounds hold.
    view->setShowsWholeLines(false);
    EXPECT_EQ(view->shownContent(), view->bounds());
}

TEST_F(TextViewTest, MarkedJapaneseTextCommits) {
    ASSERT_TRUE(view->becomeFirstResponder());
    view->setMarkedText("かん", {2, 0});
    view->setMarkedText("漢字", {2, 0});
    // The two kanji took the place of the two kana, so the mark still starts at 0.
    EXPECT_EQ(view->markedTextRange(), (Range{0, 2}));
    view->unmarkText();
    view->insertText("😀");
    EXPECT_EQ(view->text(), "漢字😀");
    EXPECT_EQ(view->selectedRange(), (Range{4, 0}));
    // Takes both units of the emoji, from 4 back to 2.
    view->deleteBackward();
    EXPECT_EQ(view->text(), "漢字");
}

TEST_F(TextViewTest, SizeThatFitsGrowsWithLines) {
    view->setText("one");
    const double one = view->sizeThatFits({200, 0}).height;
    view->setText("one\ntwo\nthree");
    // The insets count once in either height, so three lines need not be three times as high as
    // one; more than twice is enough to show growth.
    EXPECT_GT(view->sizeThatFits({200, 0}).height, one * 2);
}

}  // namespace

namespace {

// Rows of `image` holding a pixel darker than mid grey.
std::vector<int> darkRows(const graphics::Image& image) {
    std::vector<int> rows;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const std::uint8_t* p = image.pixel(x, y);
            // The opacity is checked too, as an empty pixel has no colour and would otherwise pass
            // for black.
            if (p[3] > 128 && p[0] < 100) {
                rows.push_back(y);
                // One dark pixel settles the row, so each row is listed once and from top to
                // bottom; first and last are the edges of the ink.
                break;
            }
        }
    }
    return rows;
}

graphics::Image drawnText(ui::View& view) {
    return uitest::drawnByItself(view);
}

TEST_F(TextViewTest, DrawsItsTextInsideTheContainerAndOnlyWhatIsScrolledIntoView) {
    // Hides the fixture's view of the same name with a smaller one that has no delegate.
    auto view = std::make_shared<ui::TextView>(ui::Rect(0, 0, 120, 60));
    // An empty view has no dark rows, so those found later belong to the text.
    EXPECT_TRUE(darkRows(drawnText(*view)).empty());
    std::string text;
    for (int i = 0; i < 12; ++i)
        text += "line " + std::to_string(i) + "\n";
    view->setText(text);
    auto rows = darkRows(drawnText(*view));
    ASSERT_FALSE(rows.empty());
    EXPECT_GE(rows.front(), 8);  // below the container's top inset
    EXPECT_LT(rows.back(), 60);  // clipped at the bottom of the view

    // Twelve lines are well short of 1000 points. The offset is used as given, not pulled back to
    // the last line.
    view->setContentOffset({0, 1000});
    EXPECT_TRUE(darkRows(drawnText(*view)).empty()) << "scrolled past the text";
}

// Pixels drawn in mostly red ink (a highlighted range) and in dark ink (plain text).
std::pair<int, int> redAndDarkPixels(const graphics::Image& image) {
    return {
        uitest::countInk(image, [](int r, int g, int b) { return r > 150 && g < 100 && b < 100; }),
        uitest::countInk(image, [](int r, int g, int b) { return r < 100 && g < 100 && b < 100; })};
}

TEST_F(TextViewTest, DrawsTheColoursOfItsAttributedTextUntilAnEditReplacesIt) {
    auto view = std::make_shared<ui::TextView>(ui::Rect(0, 0, 200, 60));
    graphics::AttributedString styled("see #sunset now", view->font(), view->textColor());
    // "see " takes units 0 to 3 and "#sunset" the seven from 4, so the rest keeps the view's text
    // colour.
    styled.setColor(graphics::Color(1, 0, 0, 1), {4, 7});
    view->setAttributedText(styled);
    auto [red, dark] = redAndDarkPixels(drawnText(*view));
    EXPECT_GT(red, 20) << "the hashtag in its own colour";
    EXPECT_GT(dark, 20) << "the rest in the text colour";

    // The same letters as before, so only the colours can make the difference.
    view->setText(std::string("see #sunset now"));
    EXPECT_EQ(redAndDarkPixels(drawnText(*view)).first, 0) << "plain text has no colours";

    view->setSecureTextEntry(true);
    view->setAttributedText(styled);
    EXPECT_EQ(redAndDarkPixels(drawnText(*view)).first, 0) << "bullets hide the colours too";
}

}  // namespace
