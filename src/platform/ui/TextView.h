#pragma once

#include <memory>
#include <string>

#include "platform/ui/TextInput.h"

namespace ui {

class TextView;

class TextViewDelegate {
  public:
    virtual ~TextViewDelegate() = default;
    virtual bool textViewShouldBeginEditing(TextView& textView) { return true; }
    virtual void textViewDidBeginEditing(TextView& textView) {}
    virtual bool textViewShouldEndEditing(TextView& textView) { return true; }
    virtual void textViewDidEndEditing(TextView& textView) {}
    // Asked before every edit, the return key's line break included.
    virtual bool textView(TextView& textView, foundation::Range shouldChangeTextInRange,
                          const std::string& replacementText) {
        return true;
    }
    virtual void textViewDidChange(TextView& textView) {}
    virtual void textViewDidChangeSelection(TextView& textView) {}
};

// A multi-line text input that scrolls its own content. Setting the text in code calls
// no delegate method.
class TextView : public TextInput {
  public:
    // Space around the text inside the view, and at each end of a line.
    static constexpr double kLineFragmentPadding = 5;

    TextView();
    explicit TextView(const Rect& frame);

    std::shared_ptr<TextViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<TextViewDelegate>& delegate) { delegate_ = delegate; }

    bool isEditable() const { return editable_; }
    bool editable() const { return editable_; }
    void setEditable(bool editable);
    bool isSelectable() const { return selectable_; }
    void setSelectable(bool selectable) { selectable_ = selectable; }

    // Scrolling of the text.
    bool isScrollEnabled() const { return scrollEnabled_; }
    bool scrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool enabled) { scrollEnabled_ = enabled; }
    EdgeInsets contentInset() const { return contentInset_; }
    void setContentInset(const EdgeInsets& inset) { contentInset_ = inset; }
    EdgeInsets textContainerInset() const { return textContainerInset_; }
    void setTextContainerInset(const EdgeInsets& inset) {
        textContainerInset_ = inset;
        setNeedsDisplay();
    }
    Point contentOffset() const { return bounds().origin; }
    void setContentOffset(Point offset, bool animated = false);
    // The text's size at the view's width, with the container inset.
    Size contentSize() const;
    // Scrolls the least needed to show a range (the caret after typing).
    void scrollRangeToVisible(foundation::Range range);

    Rect caretRectForPosition(TextPosition position) const override;
    TextPosition closestPositionToPoint(Point point) const override;
    Size sizeThatFits(Size size) override;
    // Draws the text inside the text container, wrapped at its width; the renderer has
    // already moved the drawing by the content offset.
    void drawRect(const Rect& rect) override;

    bool canBecomeFirstResponder() const override;
    bool pressReturn() override;

  protected:
    bool askShouldBeginEditing() override;
    void notifyDidBeginEditing() override;
    bool askShouldEndEditing() override;
    void notifyDidEndEditing() override;
    bool askShouldChange(foundation::Range range, const std::string& replacement) override;
    void notifyDidChange() override;
    void notifyDidChangeSelection() override;
    bool isMultiline() const override { return true; }
    void caretDidMove() override;

  private:
    double textWidth(double viewWidth) const;
    // The text the way it is drawn: styled or plain, wrapped by word, aligned.
    graphics::AttributedString laidOutText() const;

    std::weak_ptr<TextViewDelegate> delegate_;
    bool editable_ = true;
    bool selectable_ = true;
    bool scrollEnabled_ = true;
    EdgeInsets contentInset_;
    EdgeInsets textContainerInset_{8, 0, 8, 0};
};

}  // namespace ui
