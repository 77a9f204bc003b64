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

const Registration disabled("s_limited_pointList_btn_disable", {90, 30}, [](Context& c, Size s) {
    offerButton(c, s, Color::rgb255(222, 222, 226), Color::rgb255(200, 200, 204));
});

// A small chevron pointing down (the description opens) or up (it closes).
void toggleArrow(Context& c, Size s, bool up) {
    c.setStrokeColor(palette::inkSoft());
    c.setLineWidth(1.6);
    c.beginPath();
    const double top = up ? s.height * 0.65 : s.height * 0.35;
    const double bottom = up ? s.height * 0.35 : s.height * 0.65;
    c.moveTo(s.width * 0.2, top);
    c.lineTo(s.width * 0.5, bottom);
    c.lineTo(s.width * 0.8, top);
    c.strokePath();
}

const Registration arrowOpen("s_limited_pointList_icon_open", {10, 10},
                             [](Context& c, Size s) { toggleArrow(c, s, false); });

const Registration arrowClose("s_limited_pointList_icon_close", {10, 10},
                              [](Context& c, Size s) { toggleArrow(c, s, true); });

}  // namespace
