/*
 * Builds buttons from a single name, which picks the picture, labels or titles the button and
 * forms the action it sends. The factories set up the look first and then let sendPressAction
 * connect touch-up inside to the delegate. The shorter overloads end in the coloured one with
 * white.
 */
#include "app/uikit/UIButton+Helper.h"

#include "app/uikit/PressActionTarget.h"
#include "app/uikit/UIImage+Helper.h"
#include "platform/ui/Button.h"

namespace Helper {

namespace {

void sendPressAction(ui::Button& button, const std::string& name,
                     const std::shared_ptr<PressActionTarget>& delegate) {
    if (!delegate)
        return;
    // The handler holds the delegate weakly, so a delegate that owns the button forms no ownership
    // cycle, and a press after the delegate is gone does nothing.
    std::weak_ptr<PressActionTarget> weak = delegate;
    std::string selector = pressSelector(name);
    button.addEventHandler(
        [weak, selector](ui::Control& sender) {
            auto target = weak.lock();
            auto* button = dynamic_cast<ui::Button*>(&sender);
            if (target && button)
                target->performPressAction(selector, *button);
        },
        ui::ControlEventTouchUpInside);
}

}  // namespace

std::string pressSelector(const std::string& name) {
    // "Close" gives "pressClose:", so choosing another picture name also changes the action the
    // delegate must answer.
    return "press" + name + ":";
}

std::shared_ptr<ui::Button> buttonAlphaWithName(
    const std::string& name, graphics::Size size,
    const std::shared_ptr<PressActionTarget>& delegate) {
    auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    button->setFrame({0, 0, size.width, size.height});
    button->setAccessibilityLabel(name);
    sendPressAction(*button, name, delegate);
    return button;
}

std::shared_ptr<ui::Button> buttonWithImageFileName(
    const std::string& name, const graphics::Color& color,
    const std::shared_ptr<PressActionTarget>& delegate) {
    graphics::Image image = imageLocalizedNamed(name, color);
    std::shared_ptr<ui::Button> button;
    // The fallback keeps a button with a missing picture visible and pressable, since it sends the
    // same action.
    if (!image.empty()) {
        button = ui::Button::buttonWithType(ui::ButtonType::Custom);
        button->setImage(image, ui::ControlStateNormal);
        // A picture of 120 by 80 gives a frame of 60 by 40.
        button->setFrame({0, 0, image.width() / 2.0, image.height() / 2.0});
        button->setAccessibilityLabel(name);
    } else {
        button = ui::Button::buttonWithType(ui::ButtonType::RoundedRect);
        button->setTitle(name, ui::ControlStateNormal);
        button->setFrame({0, 0, 50, 50});
    }
    sendPressAction(*button, name, delegate);
    return button;
}

std::shared_ptr<ui::Button> buttonWithImageFileName(
    const std::string& name, const std::shared_ptr<PressActionTarget>& withDelagete) {
    return buttonWithImageFileName(name, graphics::Color::white(), withDelagete);
}

std::shared_ptr<ui::Button> buttonWithImageFileName(const std::string& name) {
    return buttonWithImageFileName(name, graphics::Color::white(), nullptr);
}

void setColor(ui::Button& button, const graphics::Color& color) {
    // Starts from the picture now set as normal, so a second call colours the already coloured
    // one; pictures of other states stay as they are.
    button.setImage(colorImage(button.imageForState(ui::ControlStateNormal), color),
                    ui::ControlStateNormal);
}

}  // namespace Helper
