#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/BarStyle.h"
#include "platform/ui/TextField.h"

namespace ui {

class SearchBar;

class SearchBarDelegate {
  public:
    virtual ~SearchBarDelegate() = default;
    virtual bool searchBarShouldBeginEditing(SearchBar& searchBar) { return true; }
    virtual void searchBarTextDidBeginEditing(SearchBar& searchBar) {}
    virtual bool searchBarShouldEndEditing(SearchBar& searchBar) { return true; }
    virtual void searchBarTextDidEndEditing(SearchBar& searchBar) {}
    // After each edit the user makes (not after text set in code).
    virtual void searchBar(SearchBar& searchBar, const std::string& textDidChange) {}
    virtual bool searchBar(SearchBar& searchBar, foundation::Range shouldChangeTextInRange,
                           const std::string& replacementText) {
        return true;
    }
    virtual void searchBarSearchButtonClicked(SearchBar& searchBar) {}
    virtual void searchBarCancelButtonClicked(SearchBar& searchBar) {}
};

// A search field in a bar, with an optional cancel button. The field is an ordinary
// text field among the bar's subviews (screens reach it for the caret); the bar is its
// delegate and passes its events on as search bar events.
class SearchBar : public View {
  public:
    static constexpr double kHeight = 44;
    static constexpr double kCancelButtonWidth = 60;

    SearchBar();
    explicit SearchBar(const Rect& frame);
    ~SearchBar() override;

    std::shared_ptr<SearchBarDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<SearchBarDelegate>& delegate) { delegate_ = delegate; }

    // The inner field.
    const std::shared_ptr<TextField>& searchField() const { return field_; }

    std::string text() const { return field_->text(); }
    void setText(const std::optional<std::string>& text) { field_->setText(text); }
    std::optional<std::string> placeholder() const { return field_->placeholder(); }
    void setPlaceholder(const std::optional<std::string>& placeholder) {
        field_->setPlaceholder(placeholder);
    }
    TextAutocapitalizationType autocapitalizationType() const {
        return field_->autocapitalizationType();
    }
    void setAutocapitalizationType(TextAutocapitalizationType type) {
        field_->setAutocapitalizationType(type);
    }
    TextAutocorrectionType autocorrectionType() const { return field_->autocorrectionType(); }
    void setAutocorrectionType(TextAutocorrectionType type) { field_->setAutocorrectionType(type); }
    KeyboardType keyboardType() const { return field_->keyboardType(); }
    void setKeyboardType(KeyboardType type) { field_->setKeyboardType(type); }
    KeyboardAppearance keyboardAppearance() const { return field_->keyboardAppearance(); }
    void setKeyboardAppearance(KeyboardAppearance appearance) {
        field_->setKeyboardAppearance(appearance);
    }
    BarStyle barStyle() const { return barStyle_; }
    void setBarStyle(BarStyle style) {
        barStyle_ = style;
        setNeedsDisplay();
    }

    bool showsCancelButton() const { return showsCancelButton_; }
    void setShowsCancelButton(bool shows, bool animated = false);
    // A press of the cancel button (while it shows).
    bool pressCancelButton();

    bool canBecomeFirstResponder() const override { return field_->canBecomeFirstResponder(); }
    bool becomeFirstResponder() override { return field_->becomeFirstResponder(); }
    bool resignFirstResponder() override { return field_->resignFirstResponder(); }
    bool isFirstResponder() const override { return field_->isFirstResponder(); }

    void layoutSubviews() override;
    // The bar's ground: light grey (dark for the black style) with a hairline below.
    void drawRect(const Rect& rect) override;
    Size sizeThatFits(Size size) override { return {size.width, kHeight}; }

  private:
    class FieldDelegate;
    void setUp();

    std::weak_ptr<SearchBarDelegate> delegate_;
    std::shared_ptr<TextField> field_;
    std::shared_ptr<FieldDelegate> fieldDelegate_;
    std::shared_ptr<SearchBar*> alive_;
    BarStyle barStyle_ = BarStyle::Default;
    bool showsCancelButton_ = false;
};

}  // namespace ui
