// Pictures of the points programme's wallpaper screens: the lock of a wallpaper not yet
// unlocked, the save button, the gallery's placeholder for a locked wallpaper and its
// "new" mark.

#include "imagegen/ImageRegistry.h"
#include "imagegen/Palette.h"
#include "imagegen/Pictograms.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/TextLayout.h"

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

// A padlock: a shackle over a rounded body with a keyhole, in one colour.
void padlock(Context& c, const Rect& box, const Color& color) {
    double x = box.x(), y = box.y(), w = box.width(), h = box.height();
    c.setStrokeColor(color);
    c.setLineWidth(w * 0.11);
    c.beginPath();
    c.moveTo(x + w * 0.28, y + h * 0.48);
    c.lineTo(x + w * 0.28, y + h * 0.32);
    c.addArc(x + w * 0.5, y + h * 0.32, w * 0.22, 3.14159265358979, 0, false);
    c.lineTo(x + w * 0.72, y + h * 0.48);
    c.strokePath();
    c.setFillColor(color);
    c.fillRoundedRect({x + w * 0.14, y + h * 0.45, w * 0.72, h * 0.5}, w * 0.08);
}

const Registration lock("icon_wallpaper_lock", {30, 30}, [](Context& c, Size s) {
    padlock(c, whole(s), palette::paper());
    c.setFillColor(Color(0, 0, 0, 0.45));
    c.fillEllipse({s.width * 0.43, s.height * 0.6, s.width * 0.14, s.height * 0.14});
    c.fillRect({s.width * 0.475, s.height * 0.7, s.width * 0.05, s.height * 0.14});
});

// The save button: a brand pill with a soft gradient; its title is the button's own.
const Registration saveButton("btn_save_wallpaper", {200, 44}, [](Context& c, Size s) {
    c.beginPath();
    c.addRoundedRect(whole(s), s.height / 2);
    c.clip();
    pictogram::verticalGradient(c, whole(s), palette::brandLight(), palette::brandDark());
});

// A locked gallery wallpaper: a grey card with a padlock and faint hills.
const Registration placeholder("img_09", {90, 135}, [](Context& c, Size s) {
    pictogram::verticalGradient(c, whole(s), Color::rgb255(206, 206, 212),
                                Color::rgb255(170, 170, 178));
    c.setFillColor(Color(1, 1, 1, 0.25));
    c.beginPath();
    c.moveTo(0, s.height * 0.78);
    c.curveTo(s.width * 0.3, s.height * 0.62, s.width * 0.55, s.height * 0.7, s.width,
              s.height * 0.6);
    c.lineTo(s.width, s.height);
    c.lineTo(0, s.height);
    c.closePath();
    c.fillPath();
    padlock(c, {s.width * 0.3, s.height * 0.3, s.width * 0.4, s.width * 0.4}, palette::paper());
});

// The "new" mark: a brand disc with the word.
const Registration newMark("icon_new", {60, 60}, [](Context& c, Size s) {
    pictogram::disc(c, {8, 8, s.width - 16, s.height - 16}, palette::brand());
    graphics::Font font = graphics::Font::boldSystemFont(13);
    auto measured = graphics::TextLayout::measure("NEW", font, {s.width, 0});
    graphics::TextLayout::draw(
        c, "NEW", Rect{0, (s.height - measured.size.height) / 2, s.width, s.height}, font,
        palette::paper(), graphics::LineBreakMode::WordWrap, graphics::TextAlignment::Center);
});

}  // namespace

// The shop's confirm button (its title is the button's own): a wide brand pill.
const Registration conversionButton("00_btn_conversion_540", {270, 44}, [](Context& c, Size s) {
    c.beginPath();
    c.addRoundedRect(whole(s), 6);
    c.clip();
    pictogram::verticalGradient(c, whole(s), palette::brandLight(), palette::brandDark());
});

// The apply pop-up's icons: a lottery ticket star and a download arrow on a brand disc.
const Registration lotteryIcon(
    "s_limited_contents_alert_icon_type_lottery_B", {60, 60}, [](Context& c, Size s) {
        pictogram::disc(c, whole(s), palette::brand());
        pictogram::star(c, {s.width * 0.22, s.height * 0.2, s.width * 0.56, s.height * 0.56},
                        palette::paper());
    });

const Registration downloadIcon(
    "s_limited_contents_alert_icon_type_DL", {60, 60}, [](Context& c, Size s) {
        pictogram::disc(c, whole(s), palette::brand());
        pictogram::download(c, {s.width * 0.22, s.height * 0.2, s.width * 0.56, s.height * 0.56},
                            palette::paper());
    });
