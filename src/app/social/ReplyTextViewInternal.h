#pragma once

#include <optional>
#include <string>

#include "platform/graphics/Color.h"
#include "platform/ui/TextView.h"

// The text view inside a mention input: draws its attributed text (the coloured
// mentions and hashtags) and a placeholder while empty, and keeps its insets the way a
// growing input needs them.
class ReplyTextViewInternal : public ui::TextView {
  public:
    using ui::TextView::TextView;

    bool displayPlaceHolder() const { return displayPlaceHolder_; }
    void setDisplayPlaceHolder(bool on);
    const std::optional<std::string>& placeholder() const { return placeholder_; }
    void setPlaceholder(std::optional<std::string> text);
    const std::optional<graphics::Color>& placeholderColor() const { return placeholderColor_; }
    void setPlaceholderColor(std::optional<graphics::Color> color);

    // Setting the text scrolls for the duration of the change, then restores the setting.
    void setText(const std::optional<std::string>& text) override;
    void setAttributedText(const std::optional<graphics::AttributedString>& text) override;
    // Top always 0, bottom 0 when more than 8 is asked.
    void setContentInset(const ui::EdgeInsets& inset);
    void drawRect(const ui::Rect& rect) override;

  private:
    bool displayPlaceHolder_ = false;
    std::optional<std::string> placeholder_;
    std::optional<graphics::Color> placeholderColor_;
};
