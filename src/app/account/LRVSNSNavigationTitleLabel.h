#pragma once

#include <optional>
#include <string>

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Label.h"

// The title of the social screens' navigation bars: one centred line that takes the width
// of its text up to 220 points and shrinks wider titles. Its font and colour are set for
// the whole application at launch (ui::appearance<LRVSNSNavigationTitleLabel>()).
class LRVSNSNavigationTitleLabel : public ui::Label {
  public:
    static constexpr double kMaximumWidth = 220;

    explicit LRVSNSNavigationTitleLabel(const ui::Rect& frame = {});

    graphics::Font titleFont() const { return font(); }
    void setTitleFont(const graphics::Font& font);
    graphics::Color fontColor() const { return textColor(); }
    void setFontColor(const graphics::Color& color);

    // Sets the text, then takes the measured size of it (the width at most 220 points); a
    // new font measures the text again.
    void setText(const std::optional<std::string>& text);

  private:
    void fitToText();
};
