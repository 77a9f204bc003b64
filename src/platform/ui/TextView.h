#pragma once

#include <memory>
#include <string>
#include <vector>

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
    // Whether the view shows its lines whole (a growing field a few lines high): it scrolls by
    // whole lines, the top of the container's first line at its top inset, and draws no part of
    // a line that the container's height (the view less its insets) would cut.
    bool showsWholeLines() const { return wholeLines_; }
    void setShowsWholeLines(bool whole) {
        wholeLines_ = whole;
        setNeedsDisplay();
    }
    // The part of the content drawn (in the view's own coordinates, which the content offset
    // moves): the whole bounds, or with showsWholeLines the lines that the container holds whole
    // from its top (at least the first one).
    Rect shownContent() const;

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
    // Where each line lies, in the content's coordinates (the container's inset included).
    std::vector<Rect> lineBands() const;
    // The content offset that shows whole lines with the caret's line at `caret` in view.
    double wholeLineOffset(const Rect& caret) const;
    // The text the way it is drawn: styled or plain, wrapped by word, aligned.
    graphics::AttributedString laidOutText() const;

    std::weak_ptr<TextViewDelegate> delegate_;
    bool editable_ = true;
    bool selectable_ = true;
    bool scrollEnabled_ = true;
    bool wholeLines_ = false;
    EdgeInsets contentInset_;
    EdgeInsets textContainerInset_{8, 0, 8, 0};
};

}  // namespace ui
