// Pictures of the timeline and popular screens: the popular tab's header and inner tabs,
// the section bar, the pull-to-refresh arrow, the follow buttons of official rows and
// friend rows, the icon mask, the limited-products jewel and the placeholder portrait.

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

// The popular tab's header: the brand pink under the status bar and the inner tabs.
const Registration header("public_header_bg", {320, 60}, [](Context& c, Size s) {
    pictogram::verticalGradient(c, whole(s), palette::brandLight(), palette::brand());
    c.setFillColor(palette::brandDark());
    c.fillRect({0, s.height - 1, s.width, 1});
});

// An inner tab not chosen: a darker pink panel with a hairline between tabs.
const Registration tab("public_tab", {107, 40}, [](Context& c, Size s) {
    c.setFillColor(palette::brandDark().withAlpha(0.55));
    c.fillRect(whole(s));
    c.setFillColor(palette::brandLight().withAlpha(0.6));
    c.fillRect({s.width - 1, 8, 1, s.height - 16});
});

// The chosen inner tab: the bright pink with a white bar along its foot.
const Registration selectedTab("public_tab_selected", {107, 40}, [](Context& c, Size s) {
    pictogram::verticalGradient(c, whole(s), palette::brandLight(), palette::brand());
    c.setFillColor(palette::paper());
    c.fillRect({8, s.height - 4, s.width - 16, 4});
});

// The section bar above official users and hashtag suggestions.
const Registration accordion("bg_accordion", {320, 22}, [](Context& c, Size s) {
    pictogram::verticalGradient(c, whole(s), Color::rgb255(250, 250, 251),
                                Color::rgb255(228, 228, 232));
    c.setFillColor(palette::line());
    c.fillRect({0, s.height - 1, s.width, 1});
});

// The pull-to-refresh arrow, pointing down.
const Registration arrow("grayArrow", {30, 55}, [](Context& c, Size s) {
    const Color grey = palette::inkSoft();
    c.setFillColor(grey);
    const double mid = s.width / 2;
    c.fillRect({mid - 3, 4, 6, 32});
    c.beginPath();
    c.moveTo(mid - 12, 32);
    c.lineTo(mid + 12, 32);
    c.lineTo(mid, 50);
    c.closePath();
    c.fillPath();
});

// Follow buttons, stretched with cap insets of 5: following is a white pill with a pink
// edge (its title is pink), follow a filled pink pill (white title).
void followingPill(Context& c, Size s) {
    Color border = palette::brand();
    pictogram::roundedPanel(c, {0.5, 0.5, s.width - 1, s.height - 1}, 4.5, palette::paper(),
                            &border, 1);
}

void followPill(Context& c, Size s) {
    pictogram::roundedPanel(c, whole(s), 5, palette::brandDark());
    pictogram::roundedPanel(c, {0, 0, s.width, s.height - 1.5}, 5, palette::brand());
}

const Registration following03("btn_follow03", {40, 28}, followingPill);
const Registration follow02("btn_following02", {40, 28}, followPill);
const Registration following02("btn_follow02", {40, 28}, followingPill);
const Registration follow01("btn_following", {40, 28}, followPill);

// The round icon of official rows: black shows the picture, white hides it.
const Registration iconMask("sns_official_user_mask", {58, 58}, [](Context& c, Size s) {
    c.setFillColor(Color::white());
    c.fillRect(whole(s));
    pictogram::disc(c, whole(s), Color::black());
});

// The jewel in front of the limited-products label of sellers.
const Registration jewel("s_label_limited_jewel", {10, 10}, [](Context& c, Size s) {
    c.setFillColor(palette::paper());
    c.beginPath();
    c.moveTo(2, 1);
    c.lineTo(8, 1);
    c.lineTo(10, 4);
    c.lineTo(5, 9.5);
    c.lineTo(0, 4);
    c.closePath();
    c.fillPath();
    c.setFillColor(palette::brandLight());
    c.fillRect({0.8, 3.6, 8.4, 0.8});
});

// The portrait of a person without a picture.
const Registration portrait("info_img_account_photo", {40, 40}, [](Context& c, Size s) {
    c.setFillColor(Color::rgb255(222, 222, 226));
    c.fillRect(whole(s));
    c.setFillColor(palette::paper());
    c.fillEllipse({13, 7, 14, 14});
    c.fillEllipse({6, 23, 28, 26});
});

}  // namespace
