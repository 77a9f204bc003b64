/*
 * Holds what the phone verification screens share: the flow object they turn to for decisions, the
 * controls they are built from, and the panel that moves out of the keyboard's way. A subclass
 * adds its panel in loadView and fills it, and viewDidLoad then gives the flow the screen it
 * reports to. liftPanel and lowerPanel work as a pair through panelLift_, which is zero while the
 * panel is in its place. digitsEdit both rules on an edit and switches the button that depends on
 * it.
 */
#include "app/friends/AuthenticationSMSBaseViewController.h"

#include "app/uikit/UITextFieldNoMenu.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/Utf16.h"
#include "platform/ui/Button.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"

// Each screen makes a flow of its own, so a number or key has to be handed on from one screen to
// the next.
AuthenticationSMSBaseViewController::AuthenticationSMSBaseViewController(const FriendsPorts& ports)
    : flow_(std::make_shared<PhoneVerificationFlow>(ports)) {}

void AuthenticationSMSBaseViewController::viewDidLoad() {
    SNSSettingBaseViewController::viewDidLoad();
    flow_->start(self<AuthenticationSMSBaseViewController>());
}

void AuthenticationSMSBaseViewController::setUpBar(const std::string& titleKey) {
    // A long title (the French ones) is set smaller by the title label itself.
    setNavigationBarTitle(foundation::localizedString(titleKey));
    onTap<SNSSettingBaseViewController>(*getNavigationBarBackBtn(),
                                        &SNSSettingBaseViewController::back);
    setNavigationBarRightDummy();
}

std::shared_ptr<ui::TextField> AuthenticationSMSBaseViewController::makeDigitField(
    const ui::Rect& frame, const std::string& placeholderKey) {
    auto field = std::make_shared<UITextFieldNoMenu>(frame);
    const std::string placeholder = foundation::localizedString(placeholderKey);
    field->setPlaceholder(placeholder);
    field->setAccessibilityLabel(placeholder);
    field->setKeyboardType(ui::KeyboardType::NumberPad);
    field->setKeyboardAppearance(ui::KeyboardAppearance::Dark);
    field->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
    field->setBorderStyle(ui::TextBorderStyle::None);
    field->setFont(graphics::Font::boldSystemFont(16));
    field->setTextColor(graphics::Color::rgb255(63, 63, 71));
    return field;
}

void AuthenticationSMSBaseViewController::slidePanel(ui::View& panel, double dy) {
    // The animation holds the panel weakly and reads its frame when the block runs, so a panel
    // that is gone is skipped and the shift is relative to where the panel then is.
    std::weak_ptr<ui::View> weak = panel.self<ui::View>();
    ui::View::animateWithDuration(0.25, [weak, dy] {
        if (auto view = weak.lock()) {
            ui::Rect frame = view->frame();
            frame.origin.y += dy;
            view->setFrame(frame);
        }
    });
}

void AuthenticationSMSBaseViewController::liftPanel(ui::View& panel, double lift) {
    // A nonzero panelLift_ means the panel is already up, so a second begin of editing doesn't
    // raise it twice. With a lift of 80 the panel goes from y 64 to -16, and lowerPanel adds the
    // same 80 back.
    if (panelLift_ != 0 || !ui::Keyboard::shared().coversScreen())
        return;
    panelLift_ = lift;
    slidePanel(panel, -lift);
}

void AuthenticationSMSBaseViewController::lowerPanel(ui::View& panel) {
    if (panelLift_ == 0)
        return;
    // The recorded distance is used, not one worked out anew, and it is cleared only after the
    // slide has taken it.
    slidePanel(panel, panelLift_);
    panelLift_ = 0;
}

std::shared_ptr<ui::Button> AuthenticationSMSBaseViewController::makeActionButton(
    const ui::Rect& frame, bool filled) {
    auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    button->setFrame(frame);
    button->layer().setCornerRadius(6);
    if (filled) {
        button->setBackgroundColor(graphics::Color::rgb255(229, 75, 106));
        button->setTitleColor(graphics::Color::white(), ui::ControlStateNormal);
        button->titleLabel()->setFont(graphics::Font::boldSystemFont(14));
    } else {
        button->setBackgroundColor(graphics::Color::white());
        button->layer().setBorderColor(graphics::Color::rgb255(204, 204, 204));
        button->layer().setBorderWidth(1);
        button->setTitleColor(graphics::Color::rgb255(143, 143, 148), ui::ControlStateNormal);
        button->titleLabel()->setFont(graphics::Font::boldSystemFont(11));
    }
    return button;
}

std::shared_ptr<ui::Label> AuthenticationSMSBaseViewController::makeTextLabel(
    const ui::Rect& frame, double size, const graphics::Color& color) {
    auto label = std::make_shared<ui::Label>(frame);
    label->setBackgroundColor(graphics::Color::clear());
    label->setFont(graphics::Font::boldSystemFont(size));
    label->setTextColor(color);
    label->setNumberOfLines(0);
    label->setLineBreakMode(graphics::LineBreakMode::WordWrap);
    return label;
}

std::shared_ptr<ui::View> AuthenticationSMSBaseViewController::makeBox(const ui::Rect& frame) {
    auto box = std::make_shared<ui::View>(frame);
    box->setBackgroundColor(graphics::Color::white());
    box->layer().setCornerRadius(10);
    box->layer().setBorderColor(graphics::Color::rgb255(204, 204, 204));
    box->layer().setBorderWidth(1);
    return box;
}

std::optional<std::string> AuthenticationSMSBaseViewController::digitsEdit(
    const ui::TextField& field, foundation::Range range, const std::string& replacement,
    std::size_t limit, ui::Button* button) {
    // The field still has its old text here, so the result is built first and measured in UTF-16
    // units. The limit itself is refused: with 6, a fifth character passes and a sixth gives
    // nullopt, leaving the button as it was. Pasted text is measured the same way.
    std::string after = foundation::utf16::replacing(field.text(), range, replacement);
    if (foundation::utf16::length(after) >= limit)
        return std::nullopt;
    if (button) {
        // The empty test is needed because a search of an empty string also finds no bad
        // character. Text such as "12a" is let into the field but turns the button off.
        if (!after.empty() && after.find_first_not_of("0123456789") == std::string::npos)
            enableBtn(*button);
        else
            disableBtn(*button);
    }
    return after;
}

std::shared_ptr<ui::View> AuthenticationSMSBaseViewController::makePanel() {
    auto root = view();
    const ui::Rect bounds = root->bounds();
    auto panel =
        std::make_shared<ui::View>(ui::Rect(0, kPanelTop, bounds.width(), bounds.height()));
    root->addSubview(panel);
    auto closer = ui::Button::buttonWithType(ui::ButtonType::Custom);
    closer->setFrame(panel->bounds());
    closer->setAccessibilityLabel(std::string("Close keyboard"));
    // The closer has to stay the first subview: addPanel attaches the tap to subviews().front(),
    // and views added later lie over it.
    panel->addSubview(closer);
    return panel;
}

std::string AuthenticationSMSBaseViewController::storedNation() {
    return foundation::UserDefaults::standard().stringForKey(kNationKey).value_or("JP");
}

void AuthenticationSMSBaseViewController::popToEntry(std::size_t index) {
    auto navigation = navigationController();
    if (!navigation)
        return;
    const auto& stack = navigation->viewControllers();
    // The index counts from the root at 0. With three screens on the stack, 1 goes to the second,
    // while 3 is past the end and goes to the root.
    if (index < stack.size())
        navigation->popToViewController(stack[index], true);
    else
        navigation->popToRootViewControllerAnimated(true);
}
