// Pictures of the find-friends menu: one round badge per way of finding friends (bright when
// the way is ready, grey when it is not) and the suggestions' section bar.

#include <string>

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

// Draws 30-point round icons and one bar, and registers each under a name through namespace-level
// Registration objects, so no function here is called by name from elsewhere. A drawing function
// first lays the disc with badge(), then puts white shapes over it in fractions of the size. Icons
// with two states share one function and differ only in the ground colour passed in, this grey
// being the off state for all three.
const Color kOff = Color::rgb255(190, 190, 196);

// The one-point inset keeps the disc off the picture's edge: a 30-point icon gets a 28-point disc
// starting at 1, 1.
void badge(Context& c, Size s, const Color& ground) {
    pictogram::disc(c, {1, 1, s.width - 2, s.height - 2}, ground);
}

// A lower-case "f" of two strokes.
void facebook(Context& c, Size s, const Color& ground) {
    badge(c, s, ground);
    c.setStrokeColor(Color::white());
    c.setLineWidth(3);
    c.beginPath();
    c.moveTo(s.width * 0.56, s.height * 0.80);
    c.lineTo(s.width * 0.56, s.height * 0.38);
    c.curveTo(s.width * 0.56, s.height * 0.24, s.width * 0.62, s.height * 0.22, s.width * 0.70,
              s.height * 0.22);
    // A second moveTo starts a separate subpath, so the crossbar isn't joined to the hook's end
    // and one strokePath paints both.
    c.moveTo(s.width * 0.40, s.height * 0.46);
    c.lineTo(s.width * 0.68, s.height * 0.46);
    c.strokePath();
}

// A small bird: a body and a wing.
void twitter(Context& c, Size s, const Color& ground) {
    badge(c, s, ground);
    c.setFillColor(Color::white());
    c.fillEllipse({s.width * 0.28, s.height * 0.40, s.width * 0.40, s.height * 0.28});
    // The head overlaps the body (at 30 points it spans x 16.8 to 22.2, the body 8.4 to 20.4), so
    // the white shapes merge into one silhouette.
    c.fillEllipse({s.width * 0.56, s.height * 0.30, s.width * 0.18, s.height * 0.18});
    c.beginPath();
    c.moveTo(s.width * 0.30, s.height * 0.50);
    c.lineTo(s.width * 0.22, s.height * 0.30);
    c.lineTo(s.width * 0.46, s.height * 0.44);
    c.closePath();
    c.fillPath();
}

// An address book: a card with a head and shoulders.
void book(Context& c, Size s, const Color& ground) {
    badge(c, s, ground);
    c.setFillColor(Color::white());
    c.fillRoundedRect({s.width * 0.28, s.height * 0.24, s.width * 0.44, s.height * 0.52}, 2);
    // Head and shoulders are painted in the badge's own colour, so they look cut out of the card
    // in both the green and the grey state.
    c.setFillColor(ground);
    c.fillEllipse({s.width * 0.43, s.height * 0.32, s.width * 0.14, s.height * 0.14});
    c.fillRoundedRect({s.width * 0.36, s.height * 0.50, s.width * 0.28, s.height * 0.16}, 3);
}

void qr(Context& c, Size s) {
    badge(c, s, palette::brand());
    c.setFillColor(Color::white());
    // Both axes step by a cell taken from the width, which keeps the marks square. At 30 points a
    // cell is 3.6, so corner squares of 5.76 start 7.2 apart and leave a gap of 1.44.
    const double cell = s.width * 0.12;
    const double left = s.width * 0.28, top = s.height * 0.28;
    for (auto [x, y] : {std::pair{0, 0}, {2, 0}, {0, 2}})
        c.fillRect({left + x * cell, top + y * cell, cell * 1.6, cell * 1.6});
    c.fillRect({left + 2.2 * cell, top + 2.2 * cell, cell * 0.8, cell * 0.8});
}

void id(Context& c, Size s) {
    badge(c, s, palette::brand());
    c.setStrokeColor(Color::white());
    c.setLineWidth(2.5);
    c.beginPath();
    c.addEllipse({s.width * 0.28, s.height * 0.26, s.width * 0.32, s.height * 0.32});
    // The handle starts just inside the ring's outline, about 4.7 from its centre against a radius
    // of 4.8, so the two strokes meet without a gap.
    c.moveTo(s.width * 0.54, s.height * 0.54);
    c.lineTo(s.width * 0.72, s.height * 0.74);
    c.strokePath();
}

constexpr Size kIcon = {30, 30};

const Registration fbOn("icon_friend_search_fb", kIcon,
                        [](Context& c, Size s) { facebook(c, s, Color::rgb255(66, 103, 178)); });
const Registration fbOff("icon_friend_search_fb_off", kIcon,
                         [](Context& c, Size s) { facebook(c, s, kOff); });
const Registration twOn("icon_friend_search_tw", kIcon,
                        [](Context& c, Size s) { twitter(c, s, Color::rgb255(29, 161, 242)); });
const Registration twOff("icon_friend_search_tw_off", kIcon,
                         [](Context& c, Size s) { twitter(c, s, kOff); });
const Registration bookOn("icon_friend_search_book", kIcon,
                          [](Context& c, Size s) { book(c, s, Color::rgb255(76, 175, 80)); });
const Registration bookOff("icon_friend_search_book_off", kIcon,
                           [](Context& c, Size s) { book(c, s, kOff); });
// These two have no grey state, so their functions take no ground colour and can be registered
// directly, without a lambda.
const Registration qrIcon("icon_friend_search_qr", kIcon, qr);
const Registration idIcon("icon_friend_search_id", kIcon, id);

// The suggestions' section bar: the brand colour darkening downwards.
const Registration header("find_friend_header_bg", {320, 44}, [](Context& c, Size s) {
    pictogram::verticalGradient(c, {0, 0, s.width, s.height}, palette::brandLight(),
                                palette::brand());
});

}  // namespace
