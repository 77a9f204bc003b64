// Pictures of the UI kit: the alert, the navigation bars and their buttons, the badge,
// the tip bubble, the rating star and the tutorial overlays.

#include <string>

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

// The alert: a white card whose corner fits inside the smallest cap inset it is
// stretched with (5 points), and its two kinds of button.
const Registration alertBackground("lrv_alert_default_bg", {280, 40}, [](Context& c, Size s) {
    Color border = palette::line();
    pictogram::roundedPanel(c, whole(s), 5, palette::paper(), &border);
});

const Registration alertButtonNormal(
    "lrv_alert_default_btn_normal", {240, 40}, [](Context& c, Size s) {
        pictogram::roundedPanel(c, whole(s), 4, palette::brandDark());
        pictogram::roundedPanel(c, {0, 0, s.width, s.height - 2}, 4, palette::brand());
    });

const Registration alertButtonCancel("lrv_alert_default_btn_cancel", {240, 40},
                                     [](Context& c, Size s) {
                                         Color border = palette::line();
                                         pictogram::roundedPanel(c, whole(s), 4, palette::ground(),
                                                                 &border);
                                     });

// The social screens' bar: brand pink under a white title, with a darker last line.
const Registration barTop("bar_top", {320, 44}, [](Context& c, Size s) {
    pictogram::verticalGradient(c, whole(s), palette::brandLight(), palette::brand());
    c.setFillColor(palette::brandDark());
    c.fillRect({0, s.height - 1, s.width, 1});
});

// Close buttons of the pink bar: back when pushed, cross when presented.
const Registration backButton("btn_back", {40, 40}, [](Context& c, Size s) {
    pictogram::chevronLeft(c, {8, 8, 24, 24}, palette::paper());
});

const Registration closeButton("img_08", {40, 40}, [](Context& c, Size s) {
    pictogram::cross(c, {8, 8, 24, 24}, palette::paper());
});

// The light bar of modal screens and its buttons.
const Registration lightHeader("00_header_bg", {24, 44}, [](Context& c, Size s) {
    pictogram::verticalGradient(c, whole(s), palette::paper(), Color::rgb255(247, 247, 248));
    c.setFillColor(palette::line());
    c.fillRect({0, s.height - 1, s.width, 1});
});

const Registration lightBack("00_header_btn_back", {24, 24}, [](Context& c, Size s) {
    pictogram::chevronLeft(c, whole(s), palette::ink());
});

const Registration lightClose("s_header_btn_close", {24, 24}, [](Context& c, Size s) {
    pictogram::cross(c, whole(s), palette::ink());
});

// The count badge: a pink disc in a white ring, stretched sideways for long numbers.
const Registration badge("tabbar_badge_bg", {24, 24}, [](Context& c, Size s) {
    pictogram::disc(c, {0.5, 0.5, 23, 23}, palette::paper());
    pictogram::disc(c, {2, 2, 20, 20}, palette::brand());
});

// The tip bubble and its arrow (pointing down at the anchor below it).
const Registration popupBackground("c_panel_popup_bg", {200, 30}, [](Context& c, Size s) {
    pictogram::roundedPanel(c, whole(s), 6, palette::shade());
});

const Registration popupArrow("c_popup_arrow", {14, 7}, [](Context& c, Size s) {
    c.setFillColor(palette::shade());
    c.beginPath();
    c.moveTo(0, 0);
    c.lineTo(s.width, 0);
    c.lineTo(s.width / 2, s.height);
    c.closePath();
    c.fillPath();
});

// The rating prompt's top picture.
const Registration ratingStar("c_post_alert_icon_star", {60, 60}, [](Context& c, Size s) {
    pictogram::disc(c, whole(s), Color::rgb255(253, 241, 214));
    pictogram::star(c, {12, 12, 36, 36}, palette::gold());
});

// Tutorial overlays: a caption card for each control they explain (pictogram and text,
// one picture per language), the OK button, the finish-button outline and the pinch
// guide of the blur tutorial.
struct Caption {
    const char* name;
    void (*draw)(Context&, const Rect&, const Color&);
    const char* english;
    const char* japanese;
};

const Caption kCaptions[] = {
    {"img_guidance_home2", pictogram::house, "Back to home", "ホームへ戻る"},
    {"img_guidance_change", pictogram::cameraSwitch, "Switch cameras", "カメラを切り替え"},
    {"img_guidance_flash", pictogram::lightning, "Flash on or off", "フラッシュ"},
    {"img_guidance_timer", pictogram::clock, "Self-timer", "セルフタイマー"},
    {"img_guidance_roll", pictogram::photoGrid, "Pick from your photos", "アルバムから選ぶ"},
    {"img_guidance_menu", pictogram::menuLines, "Settings", "設定メニュー"},
    {"img_guidance_slide", pictogram::slideArrows, "Slide to zoom", "スライドでズーム"},
    {"img_guidance_camera", pictogram::camera, "Take it again", "撮り直す"},
    {"img_guidance_rotation", pictogram::rotateArrow, "Rotate", "回転"},
    {"img_guidance_blur", pictogram::radialBlur, "Blur", "ぼかし"},
    {"img_guidance_frame", pictogram::frame, "Frames", "フレーム"},
    {"img_guidance_save", pictogram::download, "Save and share", "保存してシェア"},
    {"img_guidance_color", pictogram::paletteDots, "Colours", "カラー調整"},
    {"img_guidance_Beauty", pictogram::sparkle, "Smooth skin", "美肌"},
    {"img_guidance_pattern", pictogram::dotPattern, "Patterns", "パターン"},
    {"img_guidance_home", pictogram::house, "Your timeline", "タイムライン"},
    {"img_guidance_popular", pictogram::star, "Popular photos", "人気の写真"},
    {"img_guidance_other", pictogram::moreDots, "Settings and more", "その他"},
    {"img_guidance_Blur1", pictogram::radialBlur, "Drag to move the blur", "ドラッグで位置を移動"},
    {"img_guidance_Blur2", pictogram::linearBlur, "Pinch to change its size", "ピンチで範囲を調整"},
};

constexpr Size kCaptionSize{168, 44};

void drawCaption(Context& c, Size s, const Caption& caption, const char* text) {
    pictogram::roundedPanel(c, whole(s), 8, palette::paper());
    pictogram::disc(c, {6, 6, s.height - 12, s.height - 12}, palette::brand());
    caption.draw(c, {13, 13, s.height - 26, s.height - 26}, palette::paper());
    double x = s.height;
    graphics::Font font = graphics::Font::boldSystemFont(11);
    Rect box(x, 0, s.width - x - 8, s.height);
    auto measured = graphics::TextLayout::measure(text, font, {box.width(), 0});
    box.origin.y = (s.height - measured.size.height) / 2;
    graphics::TextLayout::draw(c, text, box, font, palette::ink());
}

const bool captionsRegistered = [] {
    auto& registry = imagegen::ImageRegistry::shared();
    for (const Caption& caption : kCaptions) {
        registry.add(caption.name, kCaptionSize, [&caption](Context& c, Size s) {
            drawCaption(c, s, caption, caption.english);
        });
        registry.add(
            std::string(caption.name) + "_ja", kCaptionSize,
            [&caption](Context& c, Size s) { drawCaption(c, s, caption, caption.japanese); });
    }
    return true;
}();

const Registration guidanceOk("guidance_btn_ok", {120, 40}, [](Context& c, Size s) {
    Color border = palette::paper();
    pictogram::roundedPanel(c, whole(s), 20, palette::brand(), &border, 2);
});

// Stretched with caps of 3 points (30 on the left), so its corners stay within 3. Opaque: it
// lies over the finish button, which the hint's own label names again.
const Registration guidanceFinish("guidance_finish_frame", {60, 30}, [](Context& c, Size s) {
    Color border = palette::paper();
    pictogram::roundedPanel(c, whole(s), 3, palette::brand(), &border, 2);
});

const Registration guidanceBlurGuide("guidance_blur_guide", {120, 120}, [](Context& c, Size s) {
    Color ring = palette::paper().withAlpha(0.9);
    c.setStrokeColor(ring);
    c.setLineWidth(2);
    c.beginPath();
    c.addEllipse({4, 4, s.width - 8, s.height - 8});
    c.strokePath();
    pictogram::pinch(c, {24, 24, s.width - 48, s.height - 48}, palette::paper());
});

}  // namespace
