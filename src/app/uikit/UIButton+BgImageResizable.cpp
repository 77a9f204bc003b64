/*
 * Fits a button to its title. The title is measured on one line, padded with the title insets,
 * clamped to the bounds and written back as the frame, and then the normal background is made
 * resizable. The shorter overload fixes the left edge and sets a maximum of 9999 each way.
 */
#include "app/uikit/UIButton+BgImageResizable.h"

#include "platform/graphics/TextLayout.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace BgImageResizable {

namespace {

double clamp(double value, double minimum, double maximum) {
    if (value < minimum)
        return minimum;
    if (value > maximum)
        return maximum;
    return value;
}

}  // namespace

void setTitle(ui::Button& button, const std::string& title, unsigned forState,
              const graphics::EdgeInsets& insets, graphics::Size minimumSize,
              graphics::Size maximumSize, long alignment) {
    button.titleLabel()->setAdjustsFontSizeToFitWidth(true);
    button.setTitle(title, forState);
    // Measured at the label's own font size; a title too wide for maximumSize relies on the font
    // shrinking switched on above.
    graphics::Size text = graphics::TextLayout::sizeOfLine(title, button.titleLabel()->font());
    graphics::EdgeInsets titleInsets = button.titleEdgeInsets();
    double width = clamp(text.width + titleInsets.left + titleInsets.right, minimumSize.width,
                         maximumSize.width);
    double height = clamp(text.height + titleInsets.top + titleInsets.bottom, minimumSize.height,
                          maximumSize.height);
    graphics::Rect frame = button.frame();
    // A button at x 50 growing from 100 to 140 wide has a change of 40: x becomes 30 for alignment
    // 1, 10 for alignment 2, and stays 50 otherwise.
    double change = width - frame.width();
    double x = frame.x();
    if (alignment == 1)
        x -= change / 2;
    else if (alignment == 2)
        x -= change;
    button.setFrame({x, frame.y(), width, height});
    graphics::Image background = button.backgroundImageForState(ui::ControlStateNormal);
    if (!background.empty())
        button.setBackgroundImage(background.resizableImage(insets), ui::ControlStateNormal);
}

void setTitle(ui::Button& button, const std::string& title, unsigned forState,
              const graphics::EdgeInsets& insets, graphics::Size minimumSize) {
    setTitle(button, title, forState, insets, minimumSize, {9999, 9999}, 0);
}

}  // namespace BgImageResizable
