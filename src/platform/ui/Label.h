#pragma once

#include <optional>
#include <string>

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/TextStyle.h"
#include "platform/ui/View.h"

namespace ui {

using LineBreakMode = graphics::LineBreakMode;
using TextAlignment = graphics::TextAlignment;

enum class BaselineAdjustment { AlignBaselines, AlignCenters, None };

// Read-only text. Measuring (sizeThatFits) goes through the graphics text layout, so
// sizes are the same on every machine.
class Label : public View {
  public:
    Label();
    explicit Label(const Rect& frame);

    const std::optional<std::string>& text() const { return text_; }
    void setText(const std::optional<std::string>& text);
    const std::optional<graphics::AttributedString>& attributedText() const {
        return attributedText_;
    }
    void setAttributedText(const std::optional<graphics::AttributedString>& text);

    const graphics::Font& font() const { return font_; }
    void setFont(const graphics::Font& font);
    const graphics::Color& textColor() const { return textColor_; }
    void setTextColor(const graphics::Color& color);
    const std::optional<graphics::Color>& highlightedTextColor() const {
        return highlightedTextColor_;
    }
    void setHighlightedTextColor(const std::optional<graphics::Color>& color) {
        highlightedTextColor_ = color;
    }
    const std::optional<graphics::Color>& shadowColor() const { return shadowColor_; }
    void setShadowColor(const std::optional<graphics::Color>& color);
    Size shadowOffset() const { return shadowOffset_; }
    void setShadowOffset(Size offset);
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment alignment);
    long numberOfLines() const { return numberOfLines_; }
    void setNumberOfLines(long lines);
    LineBreakMode lineBreakMode() const { return lineBreakMode_; }
    void setLineBreakMode(LineBreakMode mode);
    bool adjustsFontSizeToFitWidth() const { return adjustsFontSizeToFitWidth_; }
    void setAdjustsFontSizeToFitWidth(bool on) {
        adjustsFontSizeToFitWidth_ = on;
        setNeedsDisplay();
    }
    double minimumScaleFactor() const { return minimumScaleFactor_; }
    void setMinimumScaleFactor(double factor) {
        minimumScaleFactor_ = factor;
        setNeedsDisplay();
    }
    // The older form: the smallest font size the text may shrink to.
    double minimumFontSize() const { return minimumScaleFactor_ * font_.pointSize(); }
    void setMinimumFontSize(double size);
    BaselineAdjustment baselineAdjustment() const { return baselineAdjustment_; }
    void setBaselineAdjustment(BaselineAdjustment b) { baselineAdjustment_ = b; }
    bool isEnabled() const { return enabled_; }
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled) {
        enabled_ = enabled;
        setNeedsDisplay();
    }
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted) {
        highlighted_ = highlighted;
        setNeedsDisplay();
    }
    double preferredMaxLayoutWidth() const { return preferredMaxLayoutWidth_; }
    void setPreferredMaxLayoutWidth(double w) { preferredMaxLayoutWidth_ = w; }

    // The font size the text is drawn at within the current width: the label's size,
    // or smaller (down to the minimum scale) when it shrinks to fit.
    double fittingFontSize() const;
    // The size of the text within `bounds`, limited to the number of lines.
    virtual Rect textRectForBounds(const Rect& bounds, long limitedToNumberOfLines) const;

    Size sizeThatFits(Size size) override;
    std::optional<std::string> accessibilityLabel() const override;
    // The bounds, and below them room for a line that is taller than they are (its text is
    // drawn from the top).
    Rect drawingExtent() const override;

  private:
    std::optional<std::string> text_;
    std::optional<graphics::AttributedString> attributedText_;
    graphics::Font font_ = graphics::Font::systemFont(17);
    graphics::Color textColor_ = graphics::Color::black();
    std::optional<graphics::Color> highlightedTextColor_;
    std::optional<graphics::Color> shadowColor_;
    Size shadowOffset_{0, -1};
    TextAlignment alignment_ = TextAlignment::Left;
    long numberOfLines_ = 1;
    LineBreakMode lineBreakMode_ = LineBreakMode::TruncateTail;
    bool adjustsFontSizeToFitWidth_ = false;
    double minimumScaleFactor_ = 0;
    BaselineAdjustment baselineAdjustment_ = BaselineAdjustment::AlignBaselines;
    bool enabled_ = true;
    bool highlighted_ = false;
    double preferredMaxLayoutWidth_ = 0;
};

}  // namespace ui
