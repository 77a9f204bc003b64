// Pictures of the registration and settings screens: the welcome screen's sign-up buttons
// (on when the network's session is open), the follow suggestions' tick box and icon mask,
// and the settings bar's back, close and "next" buttons.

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

Color facebookBlue() {
    return Color::rgb255(66, 103, 178);
}

Color twitterBlue() {
    return Color::rgb255(29, 161, 242);
}

void tick(Context& c, const Rect& box, const Color& color) {
    c.setStrokeColor(color);
    c.setLineWidth(box.width() * 0.14);
    c.beginPath();
    c.moveTo(box.x() + box.width() * 0.2, box.y() + box.height() * 0.52);
    c.lineTo(box.x() + box.width() * 0.42, box.y() + box.height() * 0.74);
    c.lineTo(box.x() + box.width() * 0.8, box.y() + box.height() * 0.3);
    c.strokePath();
}

// A letter mark in a white rounded square at the left of a sign-up button.
void letterMark(Context& c, Size s, const char* letter, const Color& color) {
    Rect box{10, (s.height - 24) / 2, 24, 24};
    pictogram::roundedPanel(c, box, 5, palette::paper());
    graphics::Font font = graphics::Font::boldSystemFont(18);
    auto measured = graphics::TextLayout::measure(letter, font, {box.width(), 0});
    Rect text{box.x() + (box.width() - measured.size.width) / 2,
              box.y() + (box.height() - measured.size.height) / 2, measured.size.width,
              measured.size.height};
    graphics::TextLayout::draw(c, letter, text, font, color);
}

// A sign-up button: its colour with a lighter top, a darker last line, the network's mark
// and, when on (the session is open), a tick at the right. Stretched with caps of 40
// points on the left and 36 on the right.
void signUpButton(Context& c, Size s, const Color& top, const Color& bottom, const char* letter,
                  const Color& letterColor, bool on) {
    c.save();
    c.beginPath();
    c.addRoundedRect(whole(s), 6);
    c.clip();
    pictogram::verticalGradient(c, whole(s), top, bottom);
    c.setFillColor(Color(0, 0, 0, 0.12));
    c.fillRect({0, s.height - 2, s.width, 2});
    c.restore();
    if (letter)
        letterMark(c, s, letter, letterColor);
    if (on) {
        Rect disc{s.width - 30, (s.height - 20) / 2, 20, 20};
        pictogram::disc(c, disc, palette::paper());
        tick(c, disc, bottom);
    }
}

constexpr Size kSignUpSize{260, 44};

const Registration lirvaneOn("c_welcome_btn_lirvane_ON", kSignUpSize, [](Context& c, Size s) {
    signUpButton(c, s, palette::brandLight(), palette::brand(), nullptr, palette::brand(), false);
});

const Registration lirvaneOff("c_welcome_btn_lirvane_OFF", kSignUpSize, [](Context& c, Size s) {
    signUpButton(c, s, Color::rgb255(190, 190, 196), palette::inkSoft(), nullptr,
                 palette::inkSoft(), false);
});

const Registration facebookOn("c_welcome_btn_facebook_ON", kSignUpSize, [](Context& c, Size s) {
    signUpButton(c, s, Color::rgb255(92, 128, 200), facebookBlue(), "f", facebookBlue(), true);
});

const Registration facebookOff("c_welcome_btn_facebook_OFF", kSignUpSize, [](Context& c, Size s) {
    signUpButton(c, s, Color::rgb255(92, 128, 200), facebookBlue(), "f", facebookBlue(), false);
});

const Registration twitterOn("c_welcome_btn_twitter_ON", kSignUpSize, [](Context& c, Size s) {
    signUpButton(c, s, Color::rgb255(82, 184, 246), twitterBlue(), "t", twitterBlue(), true);
});

const Registration twitterOff("c_welcome_btn_twitter_OFF", kSignUpSize, [](Context& c, Size s) {
    signUpButton(c, s, Color::rgb255(82, 184, 246), twitterBlue(), "t", twitterBlue(), false);
});

// The follow suggestions' tick box.
const Registration checkboxOn("welcome_bt_checkbox_on", {30, 30}, [](Context& c, Size s) {
    pictogram::roundedPanel(c, {3, 3, 24, 24}, 5, palette::brand());
    tick(c, {3, 3, 24, 24}, palette::paper());
});

const Registration checkboxOff("welcome_bt_checkbox_off", {30, 30}, [](Context& c, Size s) {
    Color border = palette::line();
    pictogram::roundedPanel(c, {3.5, 3.5, 23, 23}, 5, palette::paper(), &border, 1.5);
});

// The mask of the round user icons: black shows the picture, white hides it.
const Registration iconMask("sns_usericon_mask", {80, 80}, [](Context& c, Size s) {
    c.setFillColor(Color::white());
    c.fillRect(whole(s));
    pictogram::disc(c, {1, 1, s.width - 2, s.height - 2}, Color::black());
});

// The settings bar's own buttons: back, close, and the ground of "next".
const Registration settingsBack("bt_back", {30, 30}, [](Context& c, Size s) {
    pictogram::chevronLeft(c, {5, 5, 20, 20}, palette::paper());
});

const Registration settingsClose("bt_close", {30, 30}, [](Context& c, Size s) {
    pictogram::cross(c, {7, 7, 16, 16}, palette::paper());
});

const Registration settingsNext("btn_next", {40, 28}, [](Context& c, Size s) {
    Color border = palette::paper().withAlpha(0.8);
    pictogram::roundedPanel(c, {0.5, 0.5, s.width - 1, s.height - 1}, 5, palette::brandDark(),
                            &border, 1);
});

}  // namespace
