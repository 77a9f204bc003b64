#pragma once

#include "platform/graphics/Color.h"

// The brand colours and the darkened "touched" variants of colours.
namespace LirvaneColor {

graphics::Color lirvaneColorForBrandPinkColor();
graphics::Color lirvaneColorForNormalGrayText();
// Black at alpha 0.2: what a touch lays over a colour or a picture.
graphics::Color touchedTint();
// The tint laid over the colour: alpha A = ta + (1 − ta)·a, each component
// (t·ta + c·a·(1 − ta)) / A (a colour made from a white level counts as grey).
graphics::Color tintedColorUsingColor(const graphics::Color& color, const graphics::Color& tint);
graphics::Color touchedColor(const graphics::Color& color);

}  // namespace LirvaneColor
