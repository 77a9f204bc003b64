/*
 * Runs the life of a tutorial overlay: building its views, the opening animations, and the closing
 * that its OK button starts. Subclasses supply the scene and two lists of commands; this class
 * chains each list in series. The completion given to executeWithCompletion() is stored and called
 * only after the closing commands, so it must be handed over before OK is pressed. The static
 * helpers build scene parts and commands, and fill the parts with localized pictures and texts.
 */
#include "app/uikit/GuidanceViewController.h"

#include "app/uikit/AAMAlphaCommand.h"
#include "app/uikit/AAMBlockCommand.h"
#include "app/uikit/AAMParallelCommand.h"
#include "app/uikit/AAMSerialCommand.h"
#include "app/uikit/AAMTransformCommand.h"
#include "platform/foundation/Localization.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

GuidanceViewController::GuidanceViewController() = default;

void GuidanceViewController::loadView() {
    auto root = std::make_shared<ui::View>(ui::Screen::mainScreen().bounds());
    root->setBackgroundColor(graphics::Color::clear());
    root->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth |
                              ui::ViewAutoresizingFlexibleHeight);
    // Set before buildScene(), so that scene code asking for view() gets this root.
    setView(root);
    buildScene(*root);

    auto ok = ui::Button::buttonWithType(ui::ButtonType::Custom);
    graphics::Image picture = graphics::Image::named("guidance_btn_ok.png");
    ok->setBackgroundImage(picture, ui::ControlStateNormal);
    ok->setTitle(foundation::localizedString("ALERT_BUTTON_OK"), ui::ControlStateNormal);
    ok->setTitleColor(graphics::Color::white(), ui::ControlStateNormal);
    ok->titleLabel()->setFont(graphics::Font::boldSystemFont(16));
    ui::Rect bounds = root->bounds();
    // Centred, with its lower edge 44 points above the bottom: on a screen of 320 × 480 the button
    // lies at (100, 396) and ends at 436. The flexible margins keep it centred and at that
    // distance from the bottom when the root changes size.
    ok->setFrame({(bounds.width() - 120) / 2, bounds.height() - 84, 120, 40});
    ok->setAutoresizingMask(ui::ViewAutoresizingFlexibleTopMargin |
                            ui::ViewAutoresizingFlexibleLeftMargin |
                            ui::ViewAutoresizingFlexibleRightMargin);
    ok->addTarget(this, &GuidanceViewController::pressOkButton, ui::ControlEventTouchUpInside);
    root->addSubview(ok);
    // The outlet is weak and the root view owns the button, so okButton() gives null before the
    // view is loaded.
    _okButton = ok;
}

// The completion is not run when the opening ends. A second call replaces the stored one.
void GuidanceViewController::executeWithCompletion(std::function<void()> completion) {
    _completionHandler = std::move(completion);
    auto opening = openingAnimationCommands();
    // Without opening commands the overlay simply stands as it was built.
    if (opening.empty())
        return;
    AAMSerialCommand::commandWithCommands(std::move(opening))->execute();
}

std::vector<std::shared_ptr<AAMCommand>> GuidanceViewController::openingAnimationCommands() {
    return {};
}

// With an empty list, pressing OK goes straight to the completion.
std::vector<std::shared_ptr<AAMCommand>> GuidanceViewController::closingAnimationCommands() {
    return {};
}

void GuidanceViewController::pressOkButton(const std::shared_ptr<ui::Object>&) {
    // Comes before the closing starts, so that a second tap during the animation cannot run the
    // closing and the completion twice.
    view()->setUserInteractionEnabled(false);
    if (auto ok = _okButton.lock())
        ok->setEnabled(false);
    auto commands = closingAnimationCommands();
    // The block gets its own copy and does not refer to the controller, so the completion does not
    // depend on the controller still being there.
    auto completion = _completionHandler;
    // Appended last, so the serial command reaches it after the subclass's closing commands.
    commands.push_back(AAMBlockCommand::commandWithBlock([completion] {
        if (completion)
            completion();
    }));
    AAMSerialCommand::commandWithCommands(std::move(commands))->execute();
}

graphics::Image GuidanceViewController::localizedPicture(const std::string& fileName) {
    return graphics::Image::named(foundation::localizedString(fileName));
}

// Unlike the two helpers below, it does not add the view to a parent; the caller does that.
std::shared_ptr<ui::View> GuidanceViewController::backgroundView(const graphics::Rect& frame) {
    auto view = std::make_shared<ui::View>(frame);
    // White level 0 with alpha 0.75 gives a black veil that lets a quarter of the screen below
    // show through.
    view->setBackgroundColor(graphics::Color::white(0, 0.75));
    view->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth |
                              ui::ViewAutoresizingFlexibleHeight);
    return view;
}

std::shared_ptr<ui::ImageView> GuidanceViewController::commentView(ui::View& parent,
                                                                   graphics::Point origin) {
    // The caption cards are 168 × 44 points.
    auto view = std::make_shared<ui::ImageView>(graphics::Rect(origin.x, origin.y, 168, 44));
    // Centred pictures keep their own size instead of being stretched to the card.
    view->setContentMode(ui::ContentMode::Center);
    parent.addSubview(view);
    return view;
}

std::shared_ptr<ui::Label> GuidanceViewController::guideLabel(ui::View& parent,
                                                              const graphics::Rect& frame,
                                                              double fontSize) {
    auto label = std::make_shared<ui::Label>(frame);
    label->setBackgroundColor(graphics::Color::clear());
    label->setTextColor(graphics::Color::white());
    label->setFont(graphics::Font::boldSystemFont(fontSize));
    // Zero means no limit, so a text wraps onto as many lines as it needs.
    label->setNumberOfLines(0);
    parent.addSubview(label);
    return label;
}

// A null view is skipped, so scenes may leave out a part without checking for it.
void GuidanceViewController::showPicture(const std::shared_ptr<ui::ImageView>& view,
                                         const std::string& name) {
    if (view)
        view->setImage(localizedPicture(name));
}

void GuidanceViewController::showText(const std::shared_ptr<ui::Label>& label,
                                      const std::string& key) {
    if (label)
        label->setText(foundation::localizedString(key));
}

// Only builds the command; the fade starts when the list holding it is executed.
std::shared_ptr<AAMCommand> GuidanceViewController::fadeIn(const std::shared_ptr<ui::View>& view) {
    return AAMAlphaCommand::commandWithTarget(view, 0, 1, 0.2, 0,
                                              ui::ViewAnimationOptionCurveEaseOut, true);
}

// The curve shapes the zoom only, as the fade is linear. Both have the same duration and so end
// together.
std::shared_ptr<AAMCommand> GuidanceViewController::zoomAndFadeOut(double scale, double duration,
                                                                   unsigned curve) {
    auto root = view();
    return AAMParallelCommand::commandWithCommands({
        AAMTransformCommand::commandWithTarget(root, graphics::AffineTransform::identity(),
                                               graphics::AffineTransform::makeScale(scale, scale),
                                               duration, 0, curve, true),
        AAMAlphaCommand::commandWithTarget(root, 1, 0, duration, 0,
                                           ui::ViewAnimationOptionCurveLinear, true),
    });
}
