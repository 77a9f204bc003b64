#pragma once

#include <memory>
#include <optional>

#include "platform/graphics/Color.h"

namespace ui {
class Label;
class View;
class ViewController;
}  // namespace ui

// What the shop application screens share in building and laying out their views: a root
// view of the phone's size that follows its window, and views stacked top to bottom that
// keep their x position and width.
class LRVSurveyScreenLayout {
  public:
    // Makes and sets the controller's root view.
    static std::shared_ptr<ui::View> makeRootView(ui::ViewController& controller,
                                                  const std::optional<graphics::Color>& background);
    // `view` at `gap` below `above`, with `height` (its own when not given).
    static void placeBelow(ui::View& view, const ui::View& above, double gap,
                           std::optional<double> height = std::nullopt);
    // The label as tall as its text at its width.
    static void fitTextHeight(ui::Label& label);
};
