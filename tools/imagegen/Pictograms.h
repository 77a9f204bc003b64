#pragma once

#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"

namespace graphics {
class Context;
}

// Flat pictograms drawn into a square box, for icons, buttons and the pictures of the
// tutorials. Each one draws only inside `box` (points), in one colour, with strokes
// proportional to the box, so the same pictogram serves at any size.
namespace imagegen::pictogram {

using graphics::Color;
using graphics::Context;
using graphics::Rect;

// Shapes of grounds.
void roundedPanel(Context& context, const Rect& rect, double radius, const Color& fill,
                  const Color* border = nullptr, double borderWidth = 1);
void verticalGradient(Context& context, const Rect& rect, const Color& top, const Color& bottom);
void disc(Context& context, const Rect& box, const Color& fill);

// Marks.
void chevronLeft(Context& context, const Rect& box, const Color& color);
void chevronRight(Context& context, const Rect& box, const Color& color);
// A stroked chevron spanning `box`: its point at the bottom middle (`down`) or the top middle.
void chevronVertical(Context& context, const Rect& box, bool down, const Color& color,
                     double lineWidth);
void cross(Context& context, const Rect& box, const Color& color);
void star(Context& context, const Rect& box, const Color& color);
void sparkle(Context& context, const Rect& box, const Color& color);
void house(Context& context, const Rect& box, const Color& color);
void lightning(Context& context, const Rect& box, const Color& color);
void clock(Context& context, const Rect& box, const Color& color);
void camera(Context& context, const Rect& box, const Color& color);
void cameraSwitch(Context& context, const Rect& box, const Color& color);
void photoGrid(Context& context, const Rect& box, const Color& color);
void menuLines(Context& context, const Rect& box, const Color& color);
void slideArrows(Context& context, const Rect& box, const Color& color);
void rotateArrow(Context& context, const Rect& box, const Color& color);
void radialBlur(Context& context, const Rect& box, const Color& color);
void linearBlur(Context& context, const Rect& box, const Color& color);
void frame(Context& context, const Rect& box, const Color& color);
void download(Context& context, const Rect& box, const Color& color);
void paletteDots(Context& context, const Rect& box, const Color& color);
void dotPattern(Context& context, const Rect& box, const Color& color);
void moreDots(Context& context, const Rect& box, const Color& color);
void pinch(Context& context, const Rect& box, const Color& color);

}  // namespace imagegen::pictogram
