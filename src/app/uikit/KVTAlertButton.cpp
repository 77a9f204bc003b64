/*
 * Gives an alert's button its look, with separate fonts, title colours and pictures for normal and
 * cancel buttons. isCancel() chooses between the two sets whenever a value is applied, so the type
 * has to be right before setup() runs. The setters store a value and refresh the button at once,
 * and a change of picture also resizes the button and tells the delegate.
 */
#include "app/uikit/KVTAlertButton.h"

#include "app/uikit/KVTAlertButtonDelegate.h"
#include "platform/foundation/Json.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Label.h"

std::shared_ptr<KVTAlertButton> KVTAlertButton::buttonWithType(ui::ButtonType) {
    // Alerts only make custom buttons: the look is all the alert's own.
    auto button = std::make_shared<KVTAlertButton>();
    button->titleLabel()->setFont(graphics::Font::boldSystemFont(12));
    button->setTitleColor(graphics::Color::white(), ui::ControlStateNormal);
    return button;
}

void KVTAlertButton::setAttribute(const Json& attributes) {
    if (!attributes.is_object())
        return;
    // Without this key the button keeps its present type.
    if (const Json* type = foundation::json::get(attributes, "alertButtonType"))
        setAlertButtonType(static_cast<unsigned long>(foundation::json::integerFromValue(type)));
}

void KVTAlertButton::setup() {
    setButtonImage();
    if (auto& font = isCancel() ? fontCancel_ : fontNormal_)
        titleLabel()->setFont(*font);
    // Without a colour of its own or of its class, a cancel button's title would keep the
    // white of a new button and all but vanish on the pale cancel picture.
    if (auto& color = isCancel() ? colorCancel_ : colorNormal_)
        setTitleColor(*color, ui::ControlStateNormal);
    else if (isCancel())
        setTitleColor(graphics::Color::gray(), ui::ControlStateNormal);
}

void KVTAlertButton::setButtonImage() {
    const auto& name = isCancel() ? imageNameCancel_ : imageNameNormal_;
    // A name that was never set, or was set to no value, falls back to the default picture of the
    // button's kind.
    graphics::Image image = graphics::Image::named(
        name ? *name : (isCancel() ? kDefaultBackgroundCancel : kDefaultBackgroundNormal));
    // An empty image gets no caps, but it still replaces the background and sets the size below.
    if (!image.empty())
        image = image.resizableImage(imageInsets_);
    setBackgroundImage(image, ui::ControlStateNormal);
    graphics::Rect frame = this->frame();
    // The size follows the picture while the origin stays, so a size set earlier is lost.
    frame.size = image.size();
    setFrame(frame);
    // The delegate is held weakly and may be gone; otherwise it receives the new frame.
    if (auto delegate = delegate_.lock())
        delegate->alertButton(*this, frame);
}

// Stored for either kind of button but shown at once only on a normal one; the other font and
// colour setters work alike.
void KVTAlertButton::setButtonFontNormal(const graphics::Font& font) {
    markAppearanceValueSet("buttonFontNormal");
    fontNormal_ = font;
    if (!isCancel())
        titleLabel()->setFont(font);
}

void KVTAlertButton::setButtonFontCancel(const graphics::Font& font) {
    markAppearanceValueSet("buttonFontCancel");
    fontCancel_ = font;
    if (isCancel())
        titleLabel()->setFont(font);
}

void KVTAlertButton::setButtonFontColorNormal(const graphics::Color& color) {
    markAppearanceValueSet("buttonFontColorNormal");
    colorNormal_ = color;
    if (!isCancel())
        setTitleColor(color, ui::ControlStateNormal);
}

void KVTAlertButton::setButtonFontColorCancel(const graphics::Color& color) {
    markAppearanceValueSet("buttonFontColorCancel");
    colorCancel_ = color;
    if (isCancel())
        setTitleColor(color, ui::ControlStateNormal);
}

// Reloads even on a cancel button, whose picture does not use this name, so the delegate is told
// then too.
void KVTAlertButton::setButtonBackgroundImageNameNormal(const std::optional<std::string>& name) {
    markAppearanceValueSet("buttonBackgroundImageNameNormal");
    imageNameNormal_ = name;
    setButtonImage();
}

void KVTAlertButton::setButtonBackgroundImageNameCancel(const std::optional<std::string>& name) {
    markAppearanceValueSet("buttonBackgroundImageNameCancel");
    imageNameCancel_ = name;
    setButtonImage();
}

// The insets are shared by both kinds, and the picture is reloaded so that they are applied to a
// fresh image.
void KVTAlertButton::setImageResizableInsets(const graphics::EdgeInsets& insets) {
    markAppearanceValueSet("imageResizableInsets");
    imageInsets_ = insets;
    setButtonImage();
}
