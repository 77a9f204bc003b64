#pragma once

#include <memory>
#include <string>

#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

namespace ui {
class Button;
class ImageView;
class View;
}  // namespace ui
class PressActionTarget;

// Frame helpers and factories that add what they make to a view.
namespace Helper {

void setPosition(ui::View& view, graphics::Point position);
void setSize(ui::View& view, graphics::Size size);
// A uniform scale, the scaled frame put back at the origin the view had.
void setScale(ui::View& view, double scale);
// For sorting with larger tags first: -1 when the view's tag is the larger, 1 when the
// smaller, 0 when equal.
int compareTag(const ui::View& view, const ui::View& other);

// Each makes the button or image view with the matching factory, places its origin at
// `position` and adds it; the target is the receiver when it takes press actions.
std::shared_ptr<ui::Button> installAlphaButtonName(ui::View& view, const std::string& name,
                                                   graphics::Size size, graphics::Point inPosition);
std::shared_ptr<ui::Button> installAlphaButtonName(ui::View& view, const std::string& name,
                                                   const std::shared_ptr<PressActionTarget>& target,
                                                   graphics::Size size, graphics::Point inPosition);
std::shared_ptr<ui::Button> installButtonNamed(ui::View& view, const std::string& name,
                                               graphics::Point inPosition);
std::shared_ptr<ui::Button> installButtonNamed(ui::View& view, const std::string& name,
                                               const std::shared_ptr<PressActionTarget>& target,
                                               graphics::Point inPosition);
std::shared_ptr<ui::ImageView> installImageViewWithFileName(ui::View& view,
                                                            const std::string& fileName,
                                                            graphics::Point inPosition);
std::shared_ptr<ui::ImageView> installImageViewWithImage(ui::View& view,
                                                         const graphics::Image& image,
                                                         graphics::Point inPosition);

// The receiver as the target of press actions, when it takes them.
std::shared_ptr<PressActionTarget> pressTargetOf(ui::View& view);

}  // namespace Helper
