// Pictures of the point offers list: the apply buttons (open, collect, disabled) and the
// arrows of the description toggle.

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

// Draws the offer list's buttons and toggle arrows, each registered under its own name with a
// lambda that supplies only colours or a direction. The three buttons share this function: the
// rounded path has to become the clip before the gradient is painted, because the gradient is
// given the whole rectangle and would otherwise fill the corners. The clip isn't lifted here, so
// later drawing in the same context stays inside it.
void offerButton(Context& c, Size s, const Color& top, const Color& bottom) {
    const Rect whole{0, 0, s.width, s.height};
    c.beginPath();
    c.addRoundedRect(whole, 5);
    c.clip();
    pictogram::verticalGradient(c, whole, top, bottom);
}

const Registration open("s_limited_pointList_btn_open", {90, 30}, [](Context& c, Size s) {
    offerButton(c, s, palette::brandLight(), palette::brandDark());
});

const Registration collect("s_limited_pointList_btn_get", {90, 30}, [](Context& c, Size s) {
    offerButton(c, s, Color::rgb255(255, 196, 64), Color::rgb255(236, 150, 20));
});

// The greys still darken downwards, 222 to 200, so the button keeps the shading of the other two.
const Registration disabled("s_limited_pointList_btn_disable", {90, 30}, [](Context& c, Size s) {
    offerButton(c, s, Color::rgb255(222, 222, 226), Color::rgb255(200, 200, 204));
});

// A small chevron pointing down (the description opens) or up (it closes).
void toggleArrow(Context& c, Size s, bool down) {
    // In a 10-point picture the chevron's box is 6 by 3, starting at 2, 3.5. It is centred, so
    // both directions occupy the same place.
    pictogram::chevronVertical(c, {s.width * 0.2, s.height * 0.35, s.width * 0.6, s.height * 0.3},
                               down, palette::inkSoft(), 1.6);
}

const Registration arrowOpen("s_limited_pointList_icon_open", {10, 10},
                             [](Context& c, Size s) { toggleArrow(c, s, true); });

const Registration arrowClose("s_limited_pointList_icon_close", {10, 10},
                              [](Context& c, Size s) { toggleArrow(c, s, false); });

}  // namespace
