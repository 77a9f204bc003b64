// Pictures of the profile screens: the follow buttons of profile headers and info rows,
// the seller's tab bar with its badge, the limited-products guidance jewel and the
// profile form.

#include "imagegen/ImageRegistry.h"
#include "imagegen/Palette.h"
#include "imagegen/Pictograms.h"
#include "platform/graphics/Context.h"

namespace {

using graphics::Color;
using graphics::Context;
using graphics::Size;
using imagegen::Registration;
namespace palette = imagegen::palette;
namespace pictogram = imagegen::pictogram;

// Both states carry a white title: follow is the brand pink, following a quiet grey.
void pill(Context& c, Size s, const Color& face, const Color& edge) {
    pictogram::roundedPanel(c, {0, 0, s.width, s.height}, 5, edge);
    pictogram::roundedPanel(c, {0, 0, s.width, s.height - 1.5}, 5, face);
}

const Registration follow("btn_follow01", {72, 28}, [](Context& c, Size s) {
    pill(c, s, palette::brand(), palette::brandDark());
});

const Registration following("btn_follow01_on", {72, 28}, [](Context& c, Size s) {
    pill(c, s, palette::inkSoft(), palette::ink());
});

// The info row's following button: a white bar with a pink edge (the follow state uses
// the shared conversion button); each state carries a small pictogram at its left.
const Registration followingBar("s_timeLine_btn_following", {300, 44}, [](Context& c, Size s) {
    Color border = palette::brand();
    pictogram::roundedPanel(c, {0.5, 0.5, s.width - 1, s.height - 1}, 5, palette::paper(), &border,
                            1);
});

// A person with a plus (follow) or a tick (following).
void person(Context& c, Size s, const Color& colour) {
    pictogram::disc(c, {3, 1, 8, 8}, colour);
    c.setFillColor(colour);
    c.fillRect({1, 11, 12, 6});
}

const Registration followIcon("s_timeLine_btn_icon_follow", {22, 18}, [](Context& c, Size s) {
    person(c, s, palette::paper());
    c.setFillColor(palette::paper());
    c.fillRect({15, 7, 6, 2});
    c.fillRect({17, 5, 2, 6});
});

const Registration followingIcon("s_timeLine_btn_icon_following", {22, 18}, [](Context& c, Size s) {
    person(c, s, palette::brand());
    c.setStrokeColor(palette::brand());
    c.setLineWidth(2);
    c.beginPath();
    c.moveTo(14, 8);
    c.lineTo(16.5, 11);
    c.lineTo(21, 4);
    c.strokePath();
});

// The seller's tabs: a quiet grey panel, and the chosen one white with a pink foot.
const Registration tab("s_timeLine_tab_left", {40, 44}, [](Context& c, Size s) {
    c.setFillColor(Color::rgb255(236, 236, 240));
    c.fillRect({0, 0, s.width, s.height});
    c.setFillColor(palette::line());
    c.fillRect({0, s.height - 1, s.width, 1});
});

const Registration activeTab("s_timeLine_tab_left_active", {40, 44}, [](Context& c, Size s) {
    c.setFillColor(palette::paper());
    c.fillRect({0, 0, s.width, s.height});
    c.setFillColor(palette::brand());
    c.fillRect({0, s.height - 3, s.width, 3});
});

// The number badge of a tab: a round pink lozenge.
const Registration badge("00_badge_bg", {24, 24}, [](Context& c, Size s) {
    pictogram::roundedPanel(c, {0, 0, s.width, s.height}, 12, palette::brand());
});

// The jewel of the limited-products guidance.
const Registration jewel("s_limited_guide_icon_jewel", {24, 24}, [](Context& c, Size s) {
    c.setFillColor(palette::brand());
    c.beginPath();
    c.moveTo(5, 3);
    c.lineTo(19, 3);
    c.lineTo(23, 9);
    c.lineTo(12, 22);
    c.lineTo(1, 9);
    c.closePath();
    c.fillPath();
    c.setFillColor(palette::brandLight());
    c.fillRect({2, 8.5, 20, 1.5});
});

// The profile form's save button: a small pink pill, its title drawn over it.
const Registration saveButton("info_bt_doing", {52, 30}, [](Context& c, Size s) {
    pill(c, s, palette::brand(), palette::brandDark());
});

// The ground of the profile form's inputs: white with a soft grey edge, stretched from
// its 7-point corners.
const Registration inputGround("profile_setting_input_bg", {20, 20}, [](Context& c, Size s) {
    Color border = palette::line();
    pictogram::roundedPanel(c, {0.5, 0.5, s.width - 1, s.height - 1}, 5, palette::paper(), &border,
                            1);
});

}  // namespace
