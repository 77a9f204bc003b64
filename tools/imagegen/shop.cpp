// Pictures of the shop and the point balance: the apply buttons with their price zone, the
// balance strip's button, the point coin, the header's arrows and the icons of the shop's
// alerts.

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

// Paints the shop's buttons, coins, arrows and alert icons and registers each under its name and
// size. Two helpers carry the shared work: one draws the coin at whatever box it is given, the
// other builds the wide buttons and calls the coin for the priced one. Painting order matters
// throughout, since later shapes cover earlier ones and a clip limits what follows it. The alert
// icons use fixed coordinates that fit their 60-point square, so changing that size means
// reworking their numbers.
Rect shopWhole(Size size) {
    return {0, 0, size.width, size.height};
}

// A gold coin with a "P" cut of strokes.
void coin(Context& c, const Rect& box) {
    pictogram::disc(c, box, palette::gold());
    const double x = box.x(), y = box.y(), w = box.width(), h = box.height();
    c.setStrokeColor(Color(1, 1, 1, 0.95));
    c.setLineWidth(w * 0.12);
    c.beginPath();
    c.moveTo(x + w * 0.38, y + h * 0.76);
    c.lineTo(x + w * 0.38, y + h * 0.26);
    c.lineTo(x + w * 0.54, y + h * 0.26);
    // The bowl's half circle has to meet both horizontal strokes. Its centre at 0.40 and radius of
    // 0.14 of the height put its ends at 0.26 and 0.54, the heights of the lines before and after
    // it. The line width follows the box's width but the radius its height, so the box should be
    // square.
    c.addArc(x + w * 0.54, y + h * 0.4, h * 0.14, -1.5707963, 1.5707963, false);
    c.lineTo(x + w * 0.38, y + h * 0.54);
    c.strokePath();
}

// An apply button: a rounded pill, the price zone at the left a shade darker, a coin in it.
void applyButton(Context& c, Size s, const Color& light, const Color& dark, bool withPrice) {
    c.beginPath();
    c.addRoundedRect(shopWhole(s), 6);
    // Clipping comes before any fill so that the gradient and the square-cornered price zone are
    // both cut to the rounded outline. The clip stays in force for everything painted after it.
    c.clip();
    pictogram::verticalGradient(c, shopWhole(s), light, dark);
    if (withPrice) {
        // Translucent black darkens whatever gradient lies beneath, so the zone needs no colour of
        // its own. The coin comes afterwards and keeps its full brightness. On a 44-point button
        // it sits at (8, 12) and ends at x 28, leaving 66 points of the zone to its right.
        c.setFillColor(Color(0, 0, 0, 0.14));
        c.fillRect({0, 0, 94, s.height});
        coin(c, {8, (s.height - 20) / 2, 20, 20});
    }
}

const Registration applyEnabled("sample_reward_button", {270, 44}, [](Context& c, Size s) {
    applyButton(c, s, palette::brandLight(), palette::brandDark(), true);
});

const Registration applyDisabled("sample_reward_button_off", {270, 44}, [](Context& c, Size s) {
    applyButton(c, s, Color::rgb255(196, 196, 200), Color::rgb255(170, 170, 176), false);
});

const Registration applyUse("sample_reward_use_button", {270, 44}, [](Context& c, Size s) {
    applyButton(c, s, palette::sky(), Color::rgb255(52, 130, 196), false);
});

const Registration disabledButton("s_btn_disable", {270, 44}, [](Context& c, Size s) {
    applyButton(c, s, Color::rgb255(210, 210, 214), Color::rgb255(186, 186, 190), false);
});

const Registration stripButton("reward_pointview_button", {30, 30}, [](Context& c, Size s) {
    c.beginPath();
    c.addRoundedRect(shopWhole(s), 4);
    c.clip();
    pictogram::verticalGradient(c, shopWhole(s), palette::brandLight(), palette::brandDark());
});

const Registration pointIcon("reward_point_icon", {16, 16},
                             [](Context& c, Size s) { coin(c, shopWhole(s)); });

const Registration arrowLeft("shop_profile_arrow_left", {30, 44}, [](Context& c, Size s) {
    // The 22-point box is centred in the 30 by 44 picture, with margins of 4 and 11. The right
    // arrow uses the same box, so the two line up.
    pictogram::chevronLeft(c, {4, 11, 22, 22}, palette::paper());
});

const Registration arrowRight("shop_profile_arrow_right", {30, 44}, [](Context& c, Size s) {
    pictogram::chevronRight(c, {4, 11, 22, 22}, palette::paper());
});

const Registration headerShadow("shop_profile_shadow", {320, 60}, [](Context& c, Size s) {
    // Both ends are black and differ only in alpha, so the fade brings in no other tint.
    pictogram::verticalGradient(c, shopWhole(s), Color(0, 0, 0, 0), Color(0, 0, 0, 0.55));
});

// The shortage alert: a coin with a minus badge.
const Registration shortage("s_limited_contents_alert_shortage", {60, 60}, [](Context& c, Size s) {
    coin(c, {6, 6, 44, 44});
    pictogram::disc(c, {36, 36, 22, 22}, palette::brand());
    c.setFillColor(palette::paper());
    // The bar is centred on the badge: the disc spans 36 to 58, giving a centre of 47, and the bar
    // spans 41 to 53 across and 45.5 to 48.5 down.
    c.fillRect({41, 45.5, 12, 3});
});

// A lottery ticket with a star.
const Registration lottery("s_limited_contents_alert_icon_type_lottery_A", {60, 60},
                           [](Context& c, Size s) {
                               pictogram::roundedPanel(c, {4, 14, 52, 32}, 5, palette::brand());
                               c.setFillColor(palette::paper());
                               // The two circles are centred 2 points outside the ticket's short
                               // edges and bite 4 points into them as notches. They are painted in
                               // the paper colour, not cut out, so they blend in only on a ground
                               // of that colour.
                               c.fillEllipse({-4, 24, 12, 12});
                               c.fillEllipse({52, 24, 12, 12});
                               pictogram::star(c, {20, 20, 20, 20}, palette::gold());
                           });

// A shopping bag.
const Registration purchase("s_limited_contents_alert_icon_type_purchase", {60, 60},
                            [](Context& c, Size s) {
                                pictogram::roundedPanel(c, {10, 20, 40, 34}, 4, palette::brand());
                                c.setStrokeColor(palette::brandDark());
                                c.setLineWidth(3);
                                c.beginPath();
                                // The handle's half circle is centred on the bag's top edge at y
                                // 20, so its ends touch the bag at x 21 and 39.
                                c.addArc(30, 20, 9, 3.14159265, 0, false);
                                c.strokePath();
                                pictogram::sparkle(c, {22, 28, 16, 16}, palette::paper());
                            });

}  // namespace
