// The application's icon, as the desktop shows it for the window (its task bar entry, the
// window switcher) and for the desktop entry: a lens on the brand pink, one picture per size the
// desktops ask for, each drawn for its size (the small ones with fewer, bolder strokes) and
// named in the information dictionary (CFBundleIconFiles).

#include <cmath>

#include "imagegen/ImageRegistry.h"
#include "imagegen/Palette.h"
#include "imagegen/Pictograms.h"
#include "platform/graphics/Context.h"

namespace {

using graphics::Color;
using graphics::Context;
using graphics::Rect;
using graphics::Size;
using imagegen::Registration;
namespace palette = imagegen::palette;
namespace pictogram = imagegen::pictogram;

// A disc of `radius` about (x, y).
void iconDisc(Context& context, double x, double y, double radius, const Color& color) {
    pictogram::disc(context, {x - radius, y - radius, 2 * radius, 2 * radius}, color);
}

// The icon on a square of `side` pixels (the pictures are drawn at one pixel a point).
void appIcon(Context& context, Size size) {
    const double side = size.width;
    const bool small = side < 32;
    // The ground: a rounded square a little inside the picture, as desktops' icons are.
    const double inset = small ? 0.5 : std::round(side * 0.06);
    const Rect ground{inset, inset, side - 2 * inset, side - 2 * inset};
    context.save();
    context.beginPath();
    context.addRoundedRect(ground, ground.width() * 0.22);
    context.clip();
    pictogram::verticalGradient(context, ground, palette::brandLight(), palette::brandDark());
    context.restore();
    // The lens: a white ring around a dark pupil with a glint.
    const double cx = side / 2, cy = side * 0.53;
    const double ring = small ? 2 : side * 0.085;
    const double outer = side * (small ? 0.32 : 0.29);
    iconDisc(context, cx, cy, outer, palette::paper());
    iconDisc(context, cx, cy, outer - ring, palette::shade());
    if (small)
        return;
    iconDisc(context, cx, cy, (outer - ring) * 0.55, palette::brand());
    iconDisc(context, cx - outer * 0.22, cy - outer * 0.22, outer * 0.12, palette::paper());
    // The flash, top right.
    iconDisc(context, side * 0.75, side * 0.22, side * 0.05, palette::paper());
}

#define APP_ICON(px) const Registration appIcon##px("AppIcon" #px "x" #px, {px, px}, appIcon, {1});

APP_ICON(16)
APP_ICON(32)
APP_ICON(48)
APP_ICON(64)
APP_ICON(128)
APP_ICON(256)
#undef APP_ICON

}  // namespace
