#pragma once

#include <memory>
#include <string>

#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"

namespace ui {
class Button;
}
class PressActionTarget;

// Buttons made from a name: their picture is the name's (language variant first) and
// their touch-up inside sends "press<name>:" to the delegate.
namespace Helper {

// The action a button of that name sends.
std::string pressSelector(const std::string& name);

// A transparent custom button of `size` sending the name's action.
std::shared_ptr<ui::Button> buttonAlphaWithName(
    const std::string& name, graphics::Size size,
    const std::shared_ptr<PressActionTarget>& withDelegate);
// The picture coloured and shown at half its pixel size (double-resolution art); without a
// picture a rounded-rectangle button titled with the name, 50 × 50.
std::shared_ptr<ui::Button> buttonWithImageFileName(
    const std::string& name, const graphics::Color& color,
    const std::shared_ptr<PressActionTarget>& withDelegate);
std::shared_ptr<ui::Button> buttonWithImageFileName(
    const std::string& name, const std::shared_ptr<PressActionTarget>& withDelagete);
std::shared_ptr<ui::Button> buttonWithImageFileName(const std::string& name);
// The normal picture coloured.
void setColor(ui::Button& button, const graphics::Color& color);

}  // namespace Helper
