#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/Image.h"

namespace ui {
class Button;
}

// Pictures cut out by a mask picture (circular icons in lists).
namespace ImageMask {

// Where the mask is black the picture shows, where it is white the picture is
// transparent, grey in between.
graphics::Image maskWithImage(const graphics::Image& image, const graphics::Image& mask);

// The picture drawn at the size of the mask picture `maskName` and cut out by it (icons come
// in any size); the picture as it is when the mask is missing.
graphics::Image fittedToMaskNamed(const graphics::Image& image, const std::string& maskName);

// The member's picture for a member who has none ("info_img_account_photo.png"), fitted to
// and cut out by `maskName` like the icons it stands in for.
graphics::Image defaultUserIcon(const std::string& maskName);

// Loads a user's icon from `url` into `button`, fitted to and cut out by `maskName`. Without an
// address the button shows `placeholder` (nothing when it is empty) and an earlier load is
// cancelled: a reused cell must not keep, or later receive, the previous user's face. With an
// address the placeholder shows until the icon arrives.
void loadIconIntoButton(const std::shared_ptr<ui::Button>& button,
                        const std::optional<std::string>& url, const std::string& maskName,
                        const graphics::Image& placeholder = graphics::Image());

}  // namespace ImageMask
