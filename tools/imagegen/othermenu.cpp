// Pictures of the older other menu and its notices screen: the open/close arrows of a
// notice, the count badge's ground, the header and footer, the banner and the two
// wallpaper offers.

#include "imagegen/ImageRegistry.h"
#include "imagegen/Palette.h"
#include "imagegen/Pictograms.h"
#include "platform/graphics/Context.h"

namespace {

using graphics::Context;
using graphics::Size;
using imagegen::Registration;
namespace palette = imagegen::palette;
namespace pictogram = imagegen::pictogram;

// A round grey button with an arrow pointing down (closed) or up (open).
void noticeArrow(Context& c, Size s, bool down) {
    pictogram::disc(c, {1, 1, s.width - 2, s.height - 2}, palette::line());
    c.setStrokeColor(palette::paper());
    c.setLineWidth(2);
    c.beginPath();
    const double tip = down ? s.height * 0.66 : s.height * 0.36;
    const double base = down ? s.height * 0.40 : s.height * 0.62;
    c.moveTo(s.width * 0.30, base);
    c.lineTo(s.width * 0.50, tip);
    c.lineTo(s.width * 0.70, base);
    c.strokePath();
}

const Registration menuOpen("c_menu_icon_open", {20, 20},
                            [](Context& c, Size s) { noticeArrow(c, s, true); });
const Registration menuClose("c_menu_icon_close", {20, 20},
                             [](Context& c, Size s) { noticeArrow(c, s, false); });

// The badge's ground: a red pill whose rounded ends survive stretching (13-point caps).
const Registration budge("c_menu_budge_bg", {30, 22}, [](Context& c, Size s) {
    c.setFillColor(graphics::Color::rgb255(226, 58, 64));
    c.fillRoundedRect({0, 0, s.width, s.height}, s.height / 2);
});

// The menu's head: the brand gradient with a large camera.
const Registration header("c_menu_header", {320, 200}, [](Context& c, Size s) {
    pictogram::verticalGradient(c, {0, 0, s.width, s.height}, palette::brandLight(),
                                palette::brand());
    pictogram::camera(c, {120, 50, 80, 70}, palette::paper());
    pictogram::sparkle(c, {216, 40, 28, 28}, palette::paper());
});

// The menu's foot: a quiet ground with the brand mark.
const Registration footer("c_menu_footer", {320, 200}, [](Context& c, Size s) {
    c.setFillColor(palette::ground());
    c.fillRect({0, 0, s.width, s.height});
    pictogram::camera(c, {142, 78, 36, 32}, palette::line());
});

// The banner's ground: a gold panel with a star.
const Registration banner("c_menu_banner", {300, 90}, [](Context& c, Size s) {
    pictogram::roundedPanel(c, {0, 0, s.width, s.height}, 8, palette::gold());
    pictogram::star(c, {14, 21, 48, 48}, palette::paper());
});

// The two wallpaper offers: the official gallery and the wallpapers earned by actions.
const Registration wallpaper("c_menu_wallpaper", {140, 70}, [](Context& c, Size s) {
    pictogram::roundedPanel(c, {0, 0, s.width, s.height}, 6, palette::sky());
    pictogram::photoGrid(c, {50, 15, 40, 40}, palette::paper());
});
const Registration artistWallpaper("c_menu_artist_wallpaper", {140, 70}, [](Context& c, Size s) {
    pictogram::roundedPanel(c, {0, 0, s.width, s.height}, 6, palette::leaf());
    pictogram::star(c, {50, 15, 40, 40}, palette::paper());
});

}  // namespace
