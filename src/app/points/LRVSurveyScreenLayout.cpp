/*
 * Helpers for screens laid out in code: one makes the root view, the others fit a label to its
 * text and place a view under another. Both placing steps read current frames, so callers must
 * work from top to bottom.
 */
#include "app/points/LRVSurveyScreenLayout.h"

#include "app/uikit/UILabel+LRVUtilities.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"

std::shared_ptr<ui::View> LRVSurveyScreenLayout::makeRootView(
    ui::ViewController& controller, const std::optional<graphics::Color>& background) {
    auto root = std::make_shared<ui::View>(ui::Rect{0, 0, 320, 568});
    root->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth |
                              ui::ViewAutoresizingFlexibleHeight);
    root->setBackgroundColor(background);
    controller.setView(root);
    return root;
}

void LRVSurveyScreenLayout::placeBelow(ui::View& view, const ui::View& above, double gap,
                                       std::optional<double> height) {
    const ui::Rect f = view.frame();
    // Only the vertical position changes, and the height if one is given: under a view ending at
    // 60, a gap of 20 gives y 80.
    view.setFrame({f.x(), above.frame().maxY() + gap, f.width(), height.value_or(f.height())});
}

void LRVSurveyScreenLayout::fitTextHeight(ui::Label& label) {
    const ui::Rect f = label.frame();
    label.setFrame({f.x(), f.y(), f.width(), LRVUtilities::sizeForText(label).height});
}
