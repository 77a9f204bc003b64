/*
 * Changes the look of existing buttons and supplies a stretchable background for follow buttons.
 * setTouchedColorsAnimated derives the highlighted look from what the normal state holds at that
 * moment, so set the normal colour and pictures first and call it again after changing them.
 */
#include "app/uikit/UIButton+LRVUtilities.h"

#include "app/uikit/UIColor+LirvaneColor.h"
#include "app/uikit/UIImage+LRVUtilities.h"
#include "platform/ui/Button.h"

namespace LRVUtilities {

void adjustInsetsWithContentInsets(ui::Button& button, const graphics::EdgeInsets& insets) {
    graphics::EdgeInsets title = button.titleEdgeInsets();
    graphics::EdgeInsets content = insets;
    // With title insets of 8 left and 2 right, a right content inset of 10 becomes 16.
    content.right += title.left - title.right;
    button.setContentEdgeInsets(content);
    button.setTitleEdgeInsets(title);
}

void setTouchedColorsAnimated(ui::Button& button, bool animated) {
    // Whatever the normal state lacks is skipped, leaving its highlighted counterpart untouched.
    if (auto color = button.titleColorForState(ui::ControlStateNormal))
        button.setTitleColor(LirvaneColor::touchedColor(*color), ui::ControlStateHighlighted);
    graphics::Image image = button.imageForState(ui::ControlStateNormal);
    if (!image.empty())
        button.setImage(touchedImage(image), ui::ControlStateHighlighted);
    graphics::Image background = button.backgroundImageForState(ui::ControlStateNormal);
    if (!background.empty())
        button.setBackgroundImage(touchedImage(background), ui::ControlStateHighlighted);
    if (animated)
        animateTransition(button);
}

graphics::Image followButtonBackground(const std::string& name) {
    // These caps keep their size when the picture is resized; the area between them stretches.
    constexpr double kEnd = 6;
    constexpr double kEdge = 5;
    return graphics::Image::named(name).resizableImage({kEdge, kEnd, kEdge, kEnd},
                                                       graphics::ResizingMode::Stretch);
}

void animateTransition(ui::Button& button) {
    ui::Transition fade;
    fade.type = ui::TransitionType::Fade;
    fade.duration = 0.15;
    fade.timingFunction = ui::MediaTimingFunction::EaseIn;
    button.layer().addAnimation(fade, "");
}

}  // namespace LRVUtilities
