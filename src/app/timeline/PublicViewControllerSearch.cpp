// The popular screen's latest tab: the hashtag search bar over the history and suggestions.
// What is looked up and what a search opens are PublicFlow's.

#include <algorithm>

#include "app/timeline/PublicViewController.h"
#include "platform/foundation/Utf16.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

// Places the hashtag search bar above the table and passes its input to the flow. Showing the bar
// lowers the table's top by the bar's height and hiding it raises it again; both compare the
// current top first, so repeated calls do not shift the table twice. Each edit goes to the flow,
// which may hand back a hashtag to put in place of the typed text, and the caret is then set
// again.
void PublicViewController::showSearchBar(bool shown) {
    auto table = tableView();
    // Keeps the bottom edge fixed: a table from 60 to 500 moved to 104 shrinks from 440 to 396.
    auto moveTable = [&table](double top) {
        const ui::Rect frame = table->frame();
        table->setFrame({frame.x(), top, frame.width(), frame.maxY() - top});
    };
    if (!shown) {
        if (table && table->frame().y() == kTableTop + kSearchBarHeight)
            moveTable(kTableTop);
        if (auto bar = searchBar())
            bar->removeFromSuperview();
        return;
    }
    if (!searchBar()) {
        // Takes the table's current top, so the bar has to be made before the table moves down.
        auto bar = std::make_shared<ui::SearchBar>(
            ui::Rect(0, table->frame().y(), table->frame().width(), kSearchBarHeight));
        bar->setAutocapitalizationType(ui::TextAutocapitalizationType::Words);
        bar->setDelegate(self<PublicViewController>());
        if (auto placeholder = flow_->searchPlaceholder())
            bar->setPlaceholder(*placeholder);
        bar->setAccessibilityLabel(std::string("Search hashtags"));
        bar->searchField()->setAccessibilityLabel(std::string("Search hashtags"));
        view()->addSubview(bar);
        searchBar_ = bar;
    }
    if (table->frame().y() == kTableTop)
        moveTable(kTableTop + kSearchBarHeight);
}

// Searches a child's own subviews before going on to the next child; null makes the caller skip
// the caret.
std::shared_ptr<ui::TextField> PublicViewController::textFieldInSearchBar(
    ui::SearchBar& searchBar) {
    for (const auto& child : searchBar.subviews()) {
        if (auto field = std::dynamic_pointer_cast<ui::TextField>(child))
            return field;
        for (const auto& grandchild : child->subviews()) {
            if (auto field = std::dynamic_pointer_cast<ui::TextField>(grandchild))
                return field;
        }
    }
    return nullptr;
}

void PublicViewController::searchBar(ui::SearchBar& bar, const std::string& textDidChange) {
    auto field = textFieldInSearchBar(bar);
    // Read before the text is replaced, as the old caret position is needed below.
    const foundation::Range caret = field ? field->selectedTextRange() : foundation::Range{0, 0};
    const long oldLength = static_cast<long>(foundation::utf16::length(textDidChange));
    if (auto hashtag = flow_->searchTextChanged(textDidChange))
        bar.setText(*hashtag);
    tableView()->reloadData();
    bar.becomeFirstResponder();
    if (!field)
        return;
    // Lengths are in UTF-16 units. With the caret at 5 of 5 and a new length of 3, it lands at 3;
    // at 2 of 10, the sum is -5 and becomes 0.
    const long newLength = static_cast<long>(foundation::utf16::length(bar.text()));
    // The hashtag can be much shorter than what was typed: the caret stays inside it.
    const long position =
        std::clamp(static_cast<long>(caret.location) + newLength - oldLength, 0L, newLength);
    field->setSelectedTextRange({static_cast<std::size_t>(position), 0});
}

void PublicViewController::searchBarSearchButtonClicked(ui::SearchBar& bar) {
    flow_->searchButtonClicked(bar.text());
    setIgnoreReload(true);
}
