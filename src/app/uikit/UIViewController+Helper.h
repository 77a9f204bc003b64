/*
 * Offers the view factories on a controller, under the same names and in the same namespace, so
 * the type of the first argument picks the version. The button calls come in pairs, with and
 * without an explicit target.
 */
#pragma once

#include <memory>
#include <string>

#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

namespace ui {
// Forward declarations are enough, as only references and shared pointers to these classes appear
// here. Code that uses a returned object needs the header of its class.
class Button;
class ImageView;
class Label;
class ViewController;
}  // namespace ui
class PressActionTarget;

// The view factories of UIView(Helper), adding to the screen's view; the target is the
// screen when it takes press actions.
namespace Helper {

// Without a target argument, a controller that is not a PressActionTarget leads to a null target
// being handed on.
std::shared_ptr<ui::Button> installAlphaButtonName(ui::ViewController& controller,
                                                   const std::string& name, graphics::Size size,
                                                   graphics::Point inPosition);
// The given target is used as it is; the controller is not tried in its place, even when the
// target is null.
std::shared_ptr<ui::Button> installAlphaButtonName(ui::ViewController& controller,
                                                   const std::string& name,
                                                   const std::shared_ptr<PressActionTarget>& target,
                                                   graphics::Size size, graphics::Point inPosition);
// Takes no size: the button keeps the one its factory gives it.
std::shared_ptr<ui::Button> installButtonNamed(ui::ViewController& controller,
                                               const std::string& name, graphics::Point inPosition);
std::shared_ptr<ui::Button> installButtonNamed(ui::ViewController& controller,
                                               const std::string& name,
                                               const std::shared_ptr<PressActionTarget>& target,
                                               graphics::Point inPosition);
// The returned image view is already in the controller's view, so the result can be ignored or
// used for further changes.
std::shared_ptr<ui::ImageView> installImageViewWithFileName(ui::ViewController& controller,
                                                            const std::string& fileName,
                                                            graphics::Point inPosition);
std::shared_ptr<ui::ImageView> installImageViewWithImage(ui::ViewController& controller,
                                                         const graphics::Image& image,
                                                         graphics::Point inPosition);
// The position is the label's origin; its size comes from the text.
std::shared_ptr<ui::Label> installLabelWithText(ui::ViewController& controller,
                                                const std::string& text,
                                                graphics::Point inPosition);

}  // namespace Helper
