/*
 * Types into a search bar through the shared keyboard and checks what its delegate is told. The
 * bar holds a text field as a subview and passes the focus on to it; what the user does in that
 * field comes back out as search bar calls. The recording delegate keeps those calls in order, so
 * a test can compare the whole list and also catch a call that should not have been made.
 */
#include "platform/ui/SearchBar.h"

#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "platform/ui/Keyboard.h"

namespace {

class RecordingSearchDelegate : public ui::SearchBarDelegate {
  public:
    std::vector<std::string> calls;
    // Answering true lets the editing begin, which the typing in the tests depends on.
    bool searchBarShouldBeginEditing(ui::SearchBar&) override {
        calls.push_back("shouldBegin");
        return true;
    }
    void searchBar(ui::SearchBar&, const std::string& text) override {
        calls.push_back("text " + text);
    }
    void searchBarSearchButtonClicked(ui::SearchBar&) override { calls.push_back("search"); }
    void searchBarCancelButtonClicked(ui::SearchBar&) override { calls.push_back("cancel"); }
};

class SearchBarTest : public uitest::UiFixture {};

TEST_F(SearchBarTest, FieldEventsBecomeSearchBarEvents) {
    auto bar = std::make_shared<ui::SearchBar>();
    auto delegate = std::make_shared<RecordingSearchDelegate>();
    bar->setDelegate(delegate);
    bar->setPlaceholder("Search");
    bar->setAutocapitalizationType(ui::TextAutocapitalizationType::None);
    EXPECT_EQ(bar->searchField()->placeholder(), std::optional<std::string>("Search"));
    EXPECT_EQ(bar->searchField()->autocapitalizationType(), ui::TextAutocapitalizationType::None);

    ASSERT_TRUE(bar->becomeFirstResponder());
    EXPECT_TRUE(bar->isFirstResponder());
    // The keyboard talks to the inner field, while the bar also answers that it is first
    // responder.
    EXPECT_EQ(ui::Keyboard::shared().firstResponder(), bar->searchField());
    ui::Keyboard::shared().insertText("ab");
    ui::Keyboard::shared().pressReturn();
    // Text set in code is not reported.
    bar->setText("x");
    bar->setShowsCancelButton(true);
    EXPECT_TRUE(bar->pressCancelButton());
    // The whole list is compared, so an entry for the "x" set in code would fail here. The two
    // letters went in with one insertText and make one entry.
    const std::vector<std::string> expected = {"shouldBegin", "text ab", "search", "cancel"};
    EXPECT_EQ(delegate->calls, expected);
    EXPECT_TRUE(bar->resignFirstResponder());
    EXPECT_FALSE(ui::Keyboard::shared().isVisible());
}

TEST_F(SearchBarTest, InnerFieldIsASubviewForCaretRestore) {
    auto bar = std::make_shared<ui::SearchBar>();
    std::shared_ptr<ui::TextField> found;
    // Looks at the bar's direct subviews only, so the field has to stay one of them and not move
    // into a nested view.
    for (const auto& sub : bar->subviews())
        if (auto f = std::dynamic_pointer_cast<ui::TextField>(sub))
            found = f;
    ASSERT_EQ(found, bar->searchField());
    bar->setText("hello");
    auto start = found->positionFromPosition(found->beginningOfDocument(), 2);
    ASSERT_TRUE(start.has_value());
    // The same position at both ends makes an empty range, which is a caret: location 2, length 0.
    found->setSelectedTextRange(found->textRangeFromPosition(*start, *start));
    EXPECT_EQ(found->selectedTextRange(), (foundation::Range{2, 0}));
}

TEST_F(SearchBarTest, CancelButtonOnlyWhileShown) {
    auto bar = std::make_shared<ui::SearchBar>();
    // The button was never shown, so the press is refused.
    EXPECT_FALSE(bar->pressCancelButton());
}

}  // namespace

namespace {

TEST_F(SearchBarTest, FieldOutlivingTheBarStillEdits) {
    std::shared_ptr<ui::TextField> field;
    // Outlives the bar, so an empty list at the end means that nothing was sent, not that nobody
    // was there to receive it.
    auto delegate = std::make_shared<RecordingSearchDelegate>();
    {
        auto bar = std::make_shared<ui::SearchBar>();
        bar->setDelegate(delegate);
        // Once the block ends the bar is gone and the field lives on through this pointer. Its
        // editing must then work without reaching for the bar.
        field = bar->searchField();
    }
    ASSERT_TRUE(field->becomeFirstResponder());
    EXPECT_TRUE(field->insertText("a"));
    EXPECT_TRUE(delegate->calls.empty());
}

}  // namespace
