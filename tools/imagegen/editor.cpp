// Pictures of the edit screen: the filter strip's selection frame, its special tiles (the
// plain filter, a filter to download, a locked one, the settings tile) and its new mark,
// the four sparkles of the selection's light trail, the filter tip's icon and the order
// screen's Done button.

#include <cmath>

#include <cairo.h>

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

constexpr double kPi = 3.14159265358979323846;
const Size kTile{58, 58};

Rect whole(Size size) {
    return {0, 0, size.width, size.height};
}

// A tile's ground: a soft dark square with rounded corners.
void tileGround(Context& c, Size s, const Color& top, const Color& bottom) {
    c.save();
    c.beginPath();
    c.addRoundedRect(whole(s), 4);
    c.clip();
    pictogram::verticalGradient(c, whole(s), top, bottom);
    c.restore();
}

// The selection frame: a brand-pink ring over the thumbnail, clear inside.
void selectFrame(Context& c, Size s) {
    const Color border = palette::brand();
    c.setStrokeColor(border);
    c.setLineWidth(3);
    c.beginPath();
    c.addRoundedRect({1.5, 1.5, s.width - 3, s.height - 3}, 4);
    c.strokePath();
}

// The plain filter: a small landscape, the photo as it is.
void plainThumb(Context& c, Size s) {
    tileGround(c, s, palette::sky(), Color::rgb255(170, 210, 240));
    c.setFillColor(Color::rgb255(255, 236, 150));
    c.fillEllipse({36, 9, 12, 12});
    c.setFillColor(palette::leaf());
    c.beginPath();
    c.moveTo(0, 46);
    c.lineTo(18, 26);
    c.lineTo(30, 40);
    c.lineTo(40, 30);
    c.lineTo(58, 48);
    c.lineTo(58, 58);
    c.lineTo(0, 58);
    c.closePath();
    c.fillPath();
}

// A filter still to download: a present on the brand ground.
void presentThumb(Context& c, Size s) {
    tileGround(c, s, palette::brandLight(), palette::brandDark());
    const Color white = Color::white();
    c.setFillColor(white);
    c.fillRect({14, 26, 30, 20});
    c.fillRect({12, 20, 34, 7});
    c.setFillColor(palette::brand());
    c.fillRect({27, 20, 4, 26});
    c.setStrokeColor(white);
    c.setLineWidth(2.5);
    c.beginPath();
    c.addEllipse({18, 11, 11, 9});
    c.strokePath();
    c.beginPath();
    c.addEllipse({29, 11, 11, 9});
    c.strokePath();
}

// A filter locked behind a reward: a padlock on grey.
void lockThumb(Context& c, Size s) {
    tileGround(c, s, Color::rgb255(96, 96, 104), Color::rgb255(52, 52, 58));
    c.setStrokeColor(palette::gold());
    c.setLineWidth(4);
    c.beginPath();
    c.addArc(29, 25, 8, kPi, 2 * kPi, false);
    c.strokePath();
    c.setFillColor(palette::gold());
    c.fillRoundedRect({17, 25, 24, 19}, 3);
    c.setFillColor(Color::rgb255(52, 52, 58));
    c.fillEllipse({26, 30, 6, 6});
    c.fillRect({28, 34, 2, 6});
}

// The settings tile: three sliders, the order and switches of the filters.
void settingThumb(Context& c, Size s) {
    tileGround(c, s, Color::rgb255(70, 70, 78), Color::rgb255(34, 34, 40));
    const double knobs[] = {20, 36, 26};
    for (int i = 0; i < 3; ++i) {
        const double y = 17 + i * 12;
        c.setFillColor(Color::rgb255(180, 180, 186));
        c.fillRect({12, y - 1, 34, 2});
        c.setFillColor(palette::brandLight());
        c.fillEllipse({knobs[i] - 4, y - 4, 8, 8});
    }
}

// The new mark: a pink badge with a white star, hung on the thumbnail's top right corner.
void newMark(Context& c, Size s) {
    c.setFillColor(palette::brand());
    c.fillEllipse({0.5, 2, 20, 20});
    pictogram::star(c, {4, 5.5, 13, 13}, Color::white());
}

// The light trail's sparkles: four-point stars in warm and cool whites, one with a ring.
void sparkleStar(Context& c, Size s, const Color& color, double inner) {
    const double cx = s.width / 2, cy = s.height / 2, r = s.width / 2;
    c.drawWith([&](cairo_t* cr) {
        cairo_pattern_t* glow = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
        cairo_pattern_add_color_stop_rgba(glow, 0, color.redComponent(), color.greenComponent(),
                                          color.blueComponent(), 0.55);
        cairo_pattern_add_color_stop_rgba(glow, 1, color.redComponent(), color.greenComponent(),
                                          color.blueComponent(), 0);
        cairo_set_source(cr, glow);
        cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
        cairo_fill(cr);
        cairo_pattern_destroy(glow);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.95);
        for (int i = 0; i < 8; ++i) {
            const double radius = i % 2 == 0 ? r * 0.95 : r * inner;
            const double angle = -kPi / 2 + i * kPi / 4;
            const double x = cx + radius * std::cos(angle), y = cy + radius * std::sin(angle);
            if (i == 0)
                cairo_move_to(cr, x, y);
            else
                cairo_line_to(cr, x, y);
        }
        cairo_close_path(cr);
        cairo_fill(cr);
    });
}

// The filter tip's icon: two stacked cards, the variants of one filter.
void filterTipIcon(Context& c, Size s) {
    c.setFillColor(palette::brandDark());
    c.fillRoundedRect({7, 3, 14, 14}, 2);
    c.setFillColor(palette::brandLight());
    c.fillRoundedRect({3, 7, 14, 14}, 2);
    c.setStrokeColor(Color::white());
    c.setLineWidth(1);
    c.beginPath();
    c.addRoundedRect({3.5, 7.5, 13, 13}, 2);
    c.strokePath();
}

// The header's Done button: the brand pink, stretched to its title.
void decideButton(Context& c, Size s) {
    pictogram::roundedPanel(c, whole(s), 5, palette::brand());
    c.setFillColor(Color::white(1, 0.25));
    c.fillRect({5, 1, s.width - 10, 1});
}

const Registration select("c_edit_filter_select", kTile, selectFrame);
const Registration plain("c_edit_filter_thumb_normal", kTile, plainThumb);
const Registration present("c_edit_filter_thumb_present", kTile, presentThumb);
const Registration lock("c_edit_filter_thumb_lock", kTile, lockThumb);
const Registration setting("c_edit_filter_thumb_setting", kTile, settingThumb);
const Registration fresh("c_edit_filter_icon_new", {21, 24}, newMark);
const Registration sparkle1("effect_ptn1", {24, 24},
                            [](Context& c, Size s) { sparkleStar(c, s, Color::white(), 0.18); });
const Registration sparkle2("effect_ptn2", {20, 20},
                            [](Context& c, Size s) { sparkleStar(c, s, palette::gold(), 0.22); });
const Registration sparkle3("effect_ptn3", {28, 28}, [](Context& c, Size s) {
    sparkleStar(c, s, palette::brandLight(), 0.15);
});
const Registration sparkle4("effect_ptn4", {16, 16},
                            [](Context& c, Size s) { sparkleStar(c, s, palette::sky(), 0.25); });
const Registration filterTip("c_panel_icon_folter", {24, 24}, filterTipIcon);
const Registration decide("00_header_btn_decide", {51, 32}, decideButton);

// --- Panels and menu bar ---

// A slider track: a rounded bar of the slider's colours, stretched from its 8-point caps.
void track(Context& c, Size s, const Color& left, const Color& right) {
    c.save();
    c.beginPath();
    c.addRoundedRect({0, (s.height - 6) / 2, s.width, 6}, 3);
    c.clip();
    c.drawLinearGradient({{0, left}, {1, right}}, {0, 0}, {s.width, 0});
    c.restore();
}

// The sliders' thumb: a white disc with a soft rim.
void thumb(Context& c, Size s) {
    c.setFillColor(Color::white(0, 0.25));
    c.fillEllipse({1, 2, s.width - 2, s.height - 2});
    c.setFillColor(Color::white());
    c.fillEllipse({1, 1, s.width - 2, s.height - 3});
    c.setStrokeColor(palette::line());
    c.setLineWidth(1);
    c.beginPath();
    c.addEllipse({1.5, 1.5, s.width - 3, s.height - 4});
    c.strokePath();
}

// The value balloon over a slider: a pink bubble pointing down.
void balloon(Context& c, Size s) {
    c.setFillColor(palette::brand());
    c.fillRoundedRect({0, 0, s.width, s.height - 5}, 5);
    c.beginPath();
    c.moveTo(s.width / 2 - 5, s.height - 5.5);
    c.lineTo(s.width / 2, s.height);
    c.lineTo(s.width / 2 + 5, s.height - 5.5);
    c.closePath();
    c.fillPath();
}

// A menu button's pictogram, grey at rest and pink when its panel is open.
void menuIcon(Context& c, Size s, int kind, bool on) {
    const Color ink = on ? palette::brandLight() : Color::rgb255(200, 200, 206);
    const Rect box{(s.width - 26) / 2, (s.height - 26) / 2, 26, 26};
    switch (kind) {
        case 0:
            pictogram::frame(c, box, ink);
            break;
        case 1:
            pictogram::radialBlur(c, box, ink);
            break;
        case 2: {
            const Color dots[] = {Color::rgb255(235, 80, 80), Color::rgb255(90, 200, 110),
                                  Color::rgb255(80, 140, 235)};
            for (int i = 0; i < 3; ++i) {
                c.setFillColor(on ? dots[i] : ink);
                c.fillEllipse({box.x() + 1 + i * 8, box.y() + 7 + (i == 1 ? -5 : 3), 10, 10});
            }
            break;
        }
        default:
            pictogram::paletteDots(c, box, ink);
            break;
    }
}

// A choice button of the frame and blur panels: a dark tile, pink-rimmed when chosen.
void choiceGround(Context& c, Size s, bool chosen) {
    const Color rim = chosen ? palette::brand() : Color::rgb255(80, 80, 88);
    pictogram::roundedPanel(c, whole(s), 6, Color::rgb255(36, 36, 42), &rim, chosen ? 3 : 1);
}

// The back buttons of the editor's bar: to the camera (a chevron) and to the album (a
// chevron with room for its title).
void backButton(Context& c, Size s, bool titled) {
    if (titled) {
        pictogram::roundedPanel(c, whole(s), 5, Color::rgb255(60, 60, 68));
        pictogram::chevronLeft(c, {4, (s.height - 14) / 2, 14, 14}, Color::white());
    } else {
        pictogram::chevronLeft(c, {6, 6, s.width - 12, s.height - 12}, Color::white());
    }
}

const Registration thumbCircle("c_edit_bar_circle", {28, 28}, thumb);
const Registration bubble("c_edit_slider_balloon", {40, 24}, balloon);
const Registration lightness("c_edit_hsv_bar_lightness", {40, 12}, [](Context& c, Size s) {
    track(c, s, Color::rgb255(30, 30, 30), Color::rgb255(250, 250, 250));
});
const Registration chroma("c_edit_hsv_bar_chroma", {40, 12}, [](Context& c, Size s) {
    track(c, s, Color::rgb255(150, 150, 150), Color::rgb255(240, 60, 120));
});
const Registration contrast("c_edit_hsv_bar_contrast", {40, 12}, [](Context& c, Size s) {
    track(c, s, Color::rgb255(120, 120, 120), Color::rgb255(20, 20, 20));
});
const Registration skin("c_edit_hsv_bar_skin", {40, 12}, [](Context& c, Size s) {
    track(c, s, Color::rgb255(190, 150, 130), Color::rgb255(255, 225, 210));
});
const Registration red("c_edit_color_bar_red", {40, 12}, [](Context& c, Size s) {
    track(c, s, Color::rgb255(40, 200, 200), Color::rgb255(235, 50, 50));
});
const Registration green("c_edit_color_bar_green", {40, 12}, [](Context& c, Size s) {
    track(c, s, Color::rgb255(210, 60, 210), Color::rgb255(60, 200, 80));
});
const Registration blue("c_edit_color_bar_blue", {40, 12}, [](Context& c, Size s) {
    track(c, s, Color::rgb255(235, 210, 50), Color::rgb255(60, 110, 235));
});
const Registration menuFrame("c_edit_menu_btn_frame", {80, 50},
                             [](Context& c, Size s) { menuIcon(c, s, 0, false); });
const Registration menuFrameOn("c_edit_menu_btn_frame_on", {80, 50},
                               [](Context& c, Size s) { menuIcon(c, s, 0, true); });
const Registration menuBlur("c_edit_menu_btn_blur", {80, 50},
                            [](Context& c, Size s) { menuIcon(c, s, 1, false); });
const Registration menuBlurOn("c_edit_menu_btn_blur_on", {80, 50},
                              [](Context& c, Size s) { menuIcon(c, s, 1, true); });
const Registration menuRgb("c_edit_menu_btn_rgb", {80, 50},
                           [](Context& c, Size s) { menuIcon(c, s, 2, false); });
const Registration menuRgbOn("c_edit_menu_btn_rgb_on", {80, 50},
                             [](Context& c, Size s) { menuIcon(c, s, 2, true); });
const Registration menuHsv("c_edit_menu_btn_hsv", {80, 50},
                           [](Context& c, Size s) { menuIcon(c, s, 3, false); });
const Registration menuHsvOn("c_edit_menu_btn_hsv_on", {80, 50},
                             [](Context& c, Size s) { menuIcon(c, s, 3, true); });
const Registration choiceBase("c_edit_frame_btn_base", {52, 52},
                              [](Context& c, Size s) { choiceGround(c, s, false); });
const Registration choiceOn("c_edit_frame_btn_selected", {52, 52},
                            [](Context& c, Size s) { choiceGround(c, s, true); });
const Registration frameOff("c_edit_frame_btn_off", {40, 40}, [](Context& c, Size s) {
    pictogram::cross(c, {8, 8, 24, 24}, Color::rgb255(200, 200, 206));
});
const Registration blurOff("c_edit_blur_btn_off", {40, 40}, [](Context& c, Size s) {
    pictogram::cross(c, {8, 8, 24, 24}, Color::rgb255(200, 200, 206));
});
const Registration blurCircle("c_edit_blur_btn_circle", {40, 40}, [](Context& c, Size s) {
    pictogram::radialBlur(c, {6, 6, 28, 28}, Color::rgb255(200, 200, 206));
});
const Registration blurLine("c_edit_blur_btn_line", {40, 40}, [](Context& c, Size s) {
    pictogram::linearBlur(c, {6, 6, 28, 28}, Color::rgb255(200, 200, 206));
});
const Registration backCamera("c_edit_btn_back_camera", {32, 32},
                              [](Context& c, Size s) { backButton(c, s, false); });
const Registration backAlbum("c_edit_btn_back_album", {51, 32},
                             [](Context& c, Size s) { backButton(c, s, true); });

// The saved notice: a dark rounded ground and a pink check above its message.
const Registration saveBg("c_alert_save_bg", {20, 20}, [](Context& c, Size s) {
    pictogram::roundedPanel(c, whole(s), 6, Color::white(0.1, 0.9));
});
const Registration saveCheck("c_alert_save_icon_check", {44, 44}, [](Context& c, Size s) {
    c.setFillColor(palette::brand());
    c.fillEllipse(whole(s));
    c.setStrokeColor(Color::white());
    c.setLineWidth(4);
    c.beginPath();
    c.moveTo(12, 23);
    c.lineTo(19, 30);
    c.lineTo(32, 15);
    c.strokePath();
});

}  // namespace
