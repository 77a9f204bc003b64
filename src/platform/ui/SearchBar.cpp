/*
 * Builds a bar around one text field and turns what happens in that field into calls on the bar's
 * own delegate. Two routes lead out of the field: a nested delegate passes on permission questions
 * and begin, end and return events, while an editing-changed handler reports the new text. Both
 * routes lead back to the bar, so the destructor cuts both in case the field lives longer. Layout
 * resizes the field whenever the cancel button's space comes or goes.
 */
#include "platform/ui/SearchBar.h"

#include "platform/graphics/Context.h"

namespace ui {

// Turns the inner field's delegate calls into the bar's.
class SearchBar::FieldDelegate : public TextFieldDelegate {
  public:
    explicit FieldDelegate(SearchBar& bar) : bar_(bar) {}

    // With no bar delegate set, or one already destroyed, the answer is yes, so a bar works
    // without a delegate. The other permission questions follow the same rule.
    bool textFieldShouldBeginEditing(TextField&) override {
        auto d = bar_.delegate();
        return !d || d->searchBarShouldBeginEditing(bar_);
    }
    void textFieldDidBeginEditing(TextField&) override {
        if (auto d = bar_.delegate())
            d->searchBarTextDidBeginEditing(bar_);
    }
    bool textFieldShouldEndEditing(TextField&) override {
        auto d = bar_.delegate();
        return !d || d->searchBarShouldEndEditing(bar_);
    }
    void textFieldDidEndEditing(TextField&) override {
        if (auto d = bar_.delegate())
            d->searchBarTextDidEndEditing(bar_);
    }
    bool textField(TextField&, foundation::Range range, const std::string& replacement) override {
        auto d = bar_.delegate();
        return !d || d->searchBar(bar_, range, replacement);
    }
    bool textFieldShouldReturn(TextField&) override {
        if (auto d = bar_.delegate())
            d->searchBarSearchButtonClicked(bar_);
        return true;
    }
    bool textFieldShouldClear(TextField&) override { return true; }

  private:
    SearchBar& bar_;
};

SearchBar::SearchBar() : View(Rect(0, 0, 320, kHeight)) {
    setUp();
}
SearchBar::SearchBar(const Rect& frame) : View(frame) {
    setUp();
}
SearchBar::~SearchBar() {
    // The field may outlive the bar (a screen may hold it).
    *alive_ = nullptr;
    // FieldDelegate holds a plain reference to the bar, which would dangle if the field went on
    // calling it.
    field_->setDelegate(nullptr);
}

void SearchBar::setUp() {
    field_ = std::make_shared<TextField>(Rect(8, 8, bounds().width() - 16, bounds().height() - 16));
    field_->setBorderStyle(TextBorderStyle::RoundedRect);
    field_->setFont(graphics::Font::systemFont(14));
    field_->setClearButtonMode(TextFieldViewMode::WhileEditing);
    field_->setReturnKeyType(ReturnKeyType::Search);
    field_->setEnablesReturnKeyAutomatically(true);
    fieldDelegate_ = std::make_shared<FieldDelegate>(*this);
    field_->setDelegate(fieldDelegate_);
    // The handler below copies this shared cell, not the bar's address, so it can outlive the bar
    // and then finds null in the cell.
    alive_ = std::make_shared<SearchBar*>(this);
    field_->addEventHandler(
        [alive = alive_](Control&) {
            SearchBar* bar = *alive;
            if (!bar)
                return;
            if (auto d = bar->delegate())
                d->searchBar(*bar, bar->field_->text());
        },
        ControlEventEditingChanged);
    addSubview(field_);
}

void SearchBar::drawRect(const Rect&) {
    graphics::Context* context = graphics::Context::current();
    if (!context)
        return;
    const Rect b = bounds();
    const bool black = barStyle_ == BarStyle::Black;
    context->setFillColor(black ? graphics::Color::rgb255(40, 40, 44)
                                : graphics::Color::rgb255(201, 201, 206));
    context->fillRect(b);
    context->setFillColor(black ? graphics::Color::black()
                                : graphics::Color::rgb255(178, 178, 184));
    context->fillRect({b.x(), b.y() + b.height() - 1, b.width(), 1});
}

void SearchBar::setShowsCancelButton(bool shows, bool animated) {
    showsCancelButton_ = shows;
    setNeedsLayout();
}

// False means the button is hidden and nothing was sent; true means the press counted, even if no
// delegate was there to hear it.
bool SearchBar::pressCancelButton() {
    if (!showsCancelButton_)
        return false;
    if (auto d = delegate())
        d->searchBarCancelButtonClicked(*this);
    return true;
}

void SearchBar::layoutSubviews() {
    View::layoutSubviews();
    const Rect b = bounds();
    // At 320 by 44 the field is 304 by 28, or 244 wide with the cancel button shown. The floor at
    // zero stops a very small bar from giving a negative size.
    const double cancel = showsCancelButton_ ? kCancelButtonWidth : 0;
    field_->setFrame(
        Rect(8, 8, std::max(0.0, b.width() - 16 - cancel), std::max(0.0, b.height() - 16)));
}

}  // namespace ui
