/*
 * Lets a controller install buttons, image views and labels in its own view, mostly by forwarding
 * to the view functions of the same names. Where no target is given, the controller is tried as
 * the receiver of press actions, not its view. Labels are made, placed and added here instead of
 * being forwarded. The controller's view is dereferenced directly, so it must exist by the time of
 * the call.
 */
#include "app/uikit/UIViewController+Helper.h"

#include "app/uikit/PressActionTarget.h"
#include "app/uikit/UILabel+Helper.h"
#include "app/uikit/UIView+Helper.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"

namespace Helper {

namespace {

// Null when the controller's class is not a PressActionTarget; otherwise the result shares
// ownership of the controller.
std::shared_ptr<PressActionTarget> controllerPressTarget(ui::ViewController& controller) {
    return std::dynamic_pointer_cast<PressActionTarget>(controller.self<ui::ViewController>());
}

}  // namespace

std::shared_ptr<ui::Button> installAlphaButtonName(ui::ViewController& controller,
                                                   const std::string& name, graphics::Size size,
                                                   graphics::Point position) {
    // The target is passed explicitly, even when null: the view overload without one would try the
    // view as the receiver instead of the controller.
    return installAlphaButtonName(*controller.view(), name, controllerPressTarget(controller), size,
                                  position);
}

std::shared_ptr<ui::Button> installAlphaButtonName(ui::ViewController& controller,
                                                   const std::string& name,
                                                   const std::shared_ptr<PressActionTarget>& target,
                                                   graphics::Size size, graphics::Point position) {
    // The first argument is a view, which selects the view overload, so this is not a call to
    // itself.
    return installAlphaButtonName(*controller.view(), name, target, size, position);
}

std::shared_ptr<ui::Button> installButtonNamed(ui::ViewController& controller,
                                               const std::string& name, graphics::Point position) {
    // As with the alpha button, the controller is looked up here so that the view is not tried in
    // its place.
    return installButtonNamed(*controller.view(), name, controllerPressTarget(controller),
                              position);
}

std::shared_ptr<ui::Button> installButtonNamed(ui::ViewController& controller,
                                               const std::string& name,
                                               const std::shared_ptr<PressActionTarget>& target,
                                               graphics::Point position) {
    return installButtonNamed(*controller.view(), name, target, position);
}

std::shared_ptr<ui::ImageView> installImageViewWithFileName(ui::ViewController& controller,
                                                            const std::string& fileName,
                                                            graphics::Point position) {
    // Image views take no press target, so the controller matters here only for its view.
    return installImageViewWithFileName(*controller.view(), fileName, position);
}

std::shared_ptr<ui::ImageView> installImageViewWithImage(ui::ViewController& controller,
                                                         const graphics::Image& image,
                                                         graphics::Point position) {
    return installImageViewWithImage(*controller.view(), image, position);
}

std::shared_ptr<ui::Label> installLabelWithText(ui::ViewController& controller,
                                                const std::string& text, graphics::Point position) {
    // The label comes back already sized to its text, so placing it moves only the origin. Its
    // width limit is the whole screen's, whatever the position.
    auto label = labelWithText(text);
    setPosition(*label, position);
    controller.view()->addSubview(label);
    return label;
}

}  // namespace Helper
