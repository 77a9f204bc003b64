// Pictures of the share screens: the four share-target toggles (on and off), the icons of
// the other-services menu and the dark ground of the share error alert.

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

Rect whole(Size size) {
    return {0, 0, size.width, size.height};
}

const Color kFacebookBlue = Color::rgb255(59, 89, 152);
const Color kTwitterBlue = Color::rgb255(29, 161, 242);
const Color kMixiOrange = Color::rgb255(215, 160, 45);
const Color kOff = Color::white(0.72);

// A lower-case "f": a stem curving right at its top, and a cross bar.
void facebookMark(Context& c, const Rect& box, const Color& color) {
    const double x = box.x(), y = box.y(), w = box.width(), h = box.height();
    c.setStrokeColor(color);
    c.setLineWidth(w * 0.22);
    c.beginPath();
    c.moveTo(x + w * 0.45, y + h);
    c.lineTo(x + w * 0.45, y + h * 0.3);
    c.curveTo(x + w * 0.45, y + h * 0.05, x + w * 0.65, y, x + w * 0.9, y + h * 0.05);
    c.strokePath();
    c.beginPath();
    c.moveTo(x + w * 0.1, y + h * 0.45);
    c.lineTo(x + w * 0.85, y + h * 0.45);
    c.strokePath();
}

// A small bird: a round body, a lifted wing and a pointed tail.
void twitterMark(Context& c, const Rect& box, const Color& color) {
    const double x = box.x(), y = box.y(), w = box.width(), h = box.height();
    c.setFillColor(color);
    c.fillEllipse({x + w * 0.25, y + h * 0.3, w * 0.55, h * 0.5});
    c.fillEllipse({x + w * 0.62, y + h * 0.15, w * 0.3, h * 0.3});
    c.beginPath();
    c.moveTo(x + w * 0.3, y + h * 0.55);
    c.lineTo(x, y + h * 0.25);
    c.lineTo(x + w * 0.45, y + h * 0.4);
    c.closePath();
    c.fillPath();
    c.beginPath();
    c.moveTo(x + w * 0.88, y + h * 0.22);
    c.lineTo(x + w, y + h * 0.18);
    c.lineTo(x + w * 0.9, y + h * 0.34);
    c.closePath();
    c.fillPath();
}

// A lower-case "m": three stems joined by two arches.
void mixiMark(Context& c, const Rect& box, const Color& color) {
    const double x = box.x(), y = box.y(), w = box.width(), h = box.height();
    c.setStrokeColor(color);
    c.setLineWidth(w * 0.14);
    c.beginPath();
    c.moveTo(x + w * 0.1, y + h);
    c.lineTo(x + w * 0.1, y + h * 0.2);
    c.curveTo(x + w * 0.1, y, x + w * 0.5, y, x + w * 0.5, y + h * 0.3);
    c.lineTo(x + w * 0.5, y + h);
    c.moveTo(x + w * 0.5, y + h * 0.3);
    c.curveTo(x + w * 0.5, y, x + w * 0.9, y, x + w * 0.9, y + h * 0.3);
    c.lineTo(x + w * 0.9, y + h);
    c.strokePath();
}

// The own service: the camera on the brand's disc.
void ownMark(Context& c, const Rect& box, const Color& color) {
    pictogram::camera(c, box, color);
}

using Mark = void (*)(Context&, const Rect&, const Color&);

// A toggle: a rounded tile in the network's colour with its white mark when on; a pale
// tile with a grey mark when off.
void toggle(Context& c, Size s, const Color& colour, Mark mark, bool on) {
    const Color border = on ? colour : palette::line();
    pictogram::roundedPanel(c, {1, 1, s.width - 2, s.height - 2}, 8, on ? colour : palette::paper(),
                            &border, 1.5);
    const double side = s.height - 18;
    mark(c, {(s.width - side) / 2, 9, side, side}, on ? Color::white() : kOff);
}

#define SHARE_TOGGLE(id, name, colour, mark)                                                 \
    const Registration id##On("c_post_sns_btn_" name "_ON", {66, 44},                        \
                              [](Context& c, Size s) { toggle(c, s, colour, mark, true); }); \
    const Registration id##Off("c_post_sns_btn_" name "_OFF", {66, 44},                      \
                               [](Context& c, Size s) { toggle(c, s, colour, mark, false); });

SHARE_TOGGLE(own, "lirvane_A", palette::brand(), ownMark)
SHARE_TOGGLE(facebook, "facebook", kFacebookBlue, facebookMark)
SHARE_TOGGLE(twitter, "twitter", kTwitterBlue, twitterMark)
SHARE_TOGGLE(mixi, "mixi", kMixiOrange, mixiMark)

#undef SHARE_TOGGLE

// The other-services menu's icons: a rounded tile and its mark.
const Registration instagram("c_post_sns_icon_instagram", {29, 29}, [](Context& c, Size s) {
    pictogram::roundedPanel(c, whole(s), 7, Color::rgb255(193, 53, 132));
    c.setStrokeColor(Color::white());
    c.setLineWidth(2);
    c.beginPath();
    c.addRoundedRect({6, 6, 17, 17}, 5);
    c.strokePath();
    c.beginPath();
    c.addEllipse({10.5, 10.5, 8, 8});
    c.strokePath();
    c.setFillColor(Color::white());
    c.fillEllipse({18.5, 8, 2.5, 2.5});
});

const Registration line("c_post_sns_icon_line", {29, 29}, [](Context& c, Size s) {
    pictogram::roundedPanel(c, whole(s), 7, Color::rgb255(0, 185, 0));
    c.setFillColor(Color::white());
    c.fillEllipse({4, 6, 21, 15});
    c.beginPath();
    c.moveTo(9, 19);
    c.lineTo(8, 25);
    c.lineTo(15, 20);
    c.closePath();
    c.fillPath();
});

const Registration mail("c_post_sns_icon_mail", {29, 29}, [](Context& c, Size s) {
    pictogram::roundedPanel(c, whole(s), 7, palette::sky());
    c.setFillColor(Color::white());
    c.fillRect({5, 8, 19, 13});
    c.setStrokeColor(palette::sky());
    c.setLineWidth(1.5);
    c.beginPath();
    c.moveTo(5, 8);
    c.lineTo(14.5, 15.5);
    c.lineTo(24, 8);
    c.strokePath();
});

const Registration sina("c_post_sns_icon_sina", {29, 29}, [](Context& c, Size s) {
    pictogram::roundedPanel(c, whole(s), 7, Color::rgb255(223, 32, 41));
    c.setFillColor(Color::white());
    c.fillEllipse({5, 9, 17, 13});
    c.setFillColor(Color::rgb255(223, 32, 41));
    c.fillEllipse({10, 13, 6, 5});
    c.setStrokeColor(Color::rgb255(250, 200, 60));
    c.setLineWidth(1.8);
    c.beginPath();
    c.addArc(20, 9, 5, -1.6, 0.2, false);
    c.strokePath();
});

// The share error alert's dark ground, stretched from its middle.
const Registration blackAlert("c_alert_black_bg", {20, 20}, [](Context& c, Size s) {
    pictogram::roundedPanel(c, whole(s), 6, Color::white(0.05, 0.88));
});

}  // namespace
