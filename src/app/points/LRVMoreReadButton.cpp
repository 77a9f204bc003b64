/*
 * Builds a control that resizes itself around a localized title. Setting the open state swaps the
 * arrow image and the title, then forces a layout pass, which measures the title and resizes both
 * the control and its inner button. The subviews are held weakly, so code that uses them checks
 * first that they still exist.
 */
#include "app/points/LRVMoreReadButton.h"

#include <cmath>

#include "platform/foundation/Localization.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace {
constexpr double kArrowSize = 10;
constexpr double kArrowInset = 14;
}  // namespace

LRVMoreReadButton::LRVMoreReadButton(const ui::Rect& frame) : ui::Control(frame) {
    auto inner = std::make_shared<ui::Button>(ui::Rect(0, 0, frame.width(), frame.height()));
    inner->titleLabel()->setFont(graphics::Font::systemFont(12));
    inner->setTitleColor(graphics::Color::rgb255(143, 143, 148), ui::ControlStateNormal);
    // The left inset reserves 14 points for the 10-point arrow, leaving a gap of 4 before the
    // title.
    inner->setContentEdgeInsets({0, kArrowInset, 0, 0});
    addSubview(inner);
    button_ = inner;
    auto arrow = std::make_shared<ui::ImageView>(
        ui::Rect(0, (frame.height() - kArrowSize) / 2, kArrowSize, kArrowSize));
    // The arrow lies over the button, so it must let touches through to reach the targets
    // registered there.
    arrow->setUserInteractionEnabled(false);
    addSubview(arrow);
    arrowImageView_ = arrow;
    // Runs last because it fills in both subviews: it gives them their first image and title and
    // shrinks the control to fit.
    setIsOpen(false);
}

void LRVMoreReadButton::setIsOpen(bool open) {
    isOpen_ = open;
    if (auto arrow = arrowImageView())
        arrow->setImage(graphics::Image::named(open ? "s_limited_pointList_icon_close.png"
                                                    : "s_limited_pointList_icon_open.png"));
    if (auto inner = button()) {
        inner->setTitle(foundation::localizedString(open ? "REWARD_POINTGET_CELL_BUTTON_CLOSE"
                                                         : "REWARD_POINTGET_CELL_BUTTON_OPEN"),
                        ui::ControlStateNormal);
        inner->setAccessibilityLabel(open ? "Close the description" : "Open the description");
    }
    // The two titles can differ in width, so the layout is redone at once rather than on a later
    // pass.
    setNeedsLayout();
    layoutIfNeeded();
}

void LRVMoreReadButton::layoutSubviews() {
    ui::Control::layoutSubviews();
    auto inner = button();
    if (!inner)
        return;
    const ui::Rect innerFrame = inner->frame();
    const ui::EdgeInsets insets = inner->contentEdgeInsets();
    const std::string title = inner->titleForState(ui::ControlStateNormal).value_or("");
    // The huge width limit keeps the title from being wrapped or cut while it is measured.
    const double titleWidth = graphics::TextLayout::sizeOfText(title, inner->titleLabel()->font(),
                                                               {1e6, innerFrame.height()},
                                                               inner->titleLabel()->lineBreakMode())
                                  .width;
    // Rounded up so that the title is not clipped: a title 45.3 wide plus the inset of 14 gives
    // 60. A control at x 200 with an inner width of 100 then moves to x 240, and its right edge
    // stays at 300.
    const double width = std::ceil(titleWidth + insets.left + insets.right);
    // Stops here once the sizes agree, so repeated layout passes do not move the control again.
    if (width == innerFrame.width() && frame().width() == width)
        return;
    ui::Rect frame = this->frame();
    // The right edge stays where the layout put it.
    frame.origin.x = frame.x() + innerFrame.width() - width;
    frame.size = {width, innerFrame.height()};
    setFrame(frame);
    inner->setFrame({0, innerFrame.y(), width, innerFrame.height()});
    if (auto arrow = arrowImageView())
        arrow->setFrame(
            {0, innerFrame.y() + (innerFrame.height() - kArrowSize) / 2, kArrowSize, kArrowSize});
}
