// Pictures of the post cells: the like buttons, the comment hearts, the clock of the
// post time, the post menu button and the round masks of the author icons.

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

// A heart filling `box`.
void heart(Context& c, const Rect& box, const Color& color) {
    const double x = box.x(), y = box.y(), w = box.width(), h = box.height();
    c.setFillColor(color);
    c.beginPath();
    c.moveTo(x + w / 2, y + h);
    c.curveTo(x - w * 0.1, y + h * 0.55, x + w * 0.05, y - h * 0.1, x + w / 2, y + h * 0.25);
    c.curveTo(x + w * 0.95, y - h * 0.1, x + w * 1.1, y + h * 0.55, x + w / 2, y + h);
    c.closePath();
    c.fillPath();
}

// The like button: a pill with a heart at its left, stretched sideways from its middle
// (cap insets 30 on the left, 10 on the right, so the corners stay within 10 points).
void likePill(Context& c, Size s, bool liked) {
    const Color border = liked ? Color::rgb255(222, 84, 112) : palette::line();
    pictogram::roundedPanel(c, whole(s), 9, liked ? Color::rgb255(253, 236, 240) : palette::paper(),
                            &border);
    heart(c, {10, (s.height - 12) / 2, 13, 12},
          liked ? Color::rgb255(222, 84, 112) : Color::white(0.6));
}

const Registration likeOff("btn_like", {60, 28}, [](Context& c, Size s) { likePill(c, s, false); });
const Registration likeOn("btn_like_on", {60, 28},
                          [](Context& c, Size s) { likePill(c, s, true); });

// The comment rows' small hearts: filled when liked, grey when not.
const Registration commentLiked("btn_like03", {16, 16}, [](Context& c, Size s) {
    heart(c, {1, 2, 14, 13}, Color::rgb255(222, 84, 112));
});
const Registration commentNotLiked("btn_like04", {16, 16}, [](Context& c, Size s) {
    heart(c, {1, 2, 14, 13}, Color::white(0.6));
});

const Registration clock("sns_img_clock", {15, 15}, [](Context& c, Size s) {
    pictogram::clock(c, {1.5, 1.5, 12, 12}, Color::white(0.6));
});

const Registration menu("btn_other", {35, 20}, [](Context& c, Size s) {
    pictogram::moreDots(c, {8, 4, 19, 12}, Color::white(0.6));
});
// The same on the pink navigation bar, where grey would hardly show.
const Registration barMenu("btn_other_bar", {35, 20}, [](Context& c, Size s) {
    pictogram::moreDots(c, {8, 4, 19, 12}, Color::white());
});

// The header's author icon is masked to a disc (the rows use "sns_usericon_mask"): black
// shows the picture, white hides it.
const Registration iconMask2("sns_usericon_mask2", {36, 36}, [](Context& c, Size s) {
    c.setFillColor(Color::white());
    c.fillRect(whole(s));
    pictogram::disc(c, whole(s), Color::black());
});

}  // namespace
