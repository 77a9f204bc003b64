// Pictures of the application shell: the main tab bar's buttons (a ground for each state
// and a white icon above the tab's label) and its camera button.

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

// Every tab button is 64 × 48 points; its label takes the band from y 32 to 44, so icons
// stay in the 24-point square above it.
const Size kButton{64, 48};
const Rect kIconBox{20, 5, 24, 24};

Rect whole(Size size) {
    return {0, 0, size.width, size.height};
}

// A tab at rest: near-black with a faint top line, so that neighbouring tabs read as one
// bar.
void restingGround(Context& c, Size s) {
    pictogram::verticalGradient(c, whole(s), Color::rgb255(38, 38, 44), Color::rgb255(14, 14, 18));
    c.setFillColor(Color::rgb255(70, 70, 78));
    c.fillRect({0, 0, s.width, 1});
}

// The selected (or touched) tab: the brand pink.
void selectedGround(Context& c, Size s) {
    pictogram::verticalGradient(c, whole(s), palette::brandLight(), palette::brandDark());
    c.setFillColor(palette::brandLight());
    c.fillRect({0, 0, s.width, 1});
}

// The news tab's bell.
void bell(Context& c, const Rect& box, const Color& color) {
    double x = box.x(), y = box.y(), w = box.width(), h = box.height();
    c.setFillColor(color);
    c.beginPath();
    c.moveTo(x + w * 0.5, y + h * 0.1);
    c.curveTo(x + w * 0.78, y + h * 0.1, x + w * 0.8, y + h * 0.35, x + w * 0.8, y + h * 0.55);
    c.lineTo(x + w * 0.9, y + h * 0.75);
    c.lineTo(x + w * 0.1, y + h * 0.75);
    c.lineTo(x + w * 0.2, y + h * 0.55);
    c.curveTo(x + w * 0.2, y + h * 0.35, x + w * 0.22, y + h * 0.1, x + w * 0.5, y + h * 0.1);
    c.closePath();
    c.fillPath();
    c.fillEllipse({x + w * 0.4, y + h * 0.78, w * 0.2, h * 0.14});
}

#define TAB_GROUNDS(name)                                           \
    const Registration name##Ground(#name, kButton, restingGround); \
    const Registration name##GroundOn(#name "_on", kButton, selectedGround);

TAB_GROUNDS(bar_feed)
TAB_GROUNDS(bar_category)
TAB_GROUNDS(bar_news)
TAB_GROUNDS(bar_profile)
#undef TAB_GROUNDS

const Registration feedIcon("bar_feed_icon02", kButton, [](Context& c, Size) {
    pictogram::house(c, kIconBox, palette::paper());
});

const Registration categoryIcon("bar_category_icon02", kButton, [](Context& c, Size) {
    pictogram::star(c, kIconBox, palette::paper());
});

const Registration newsIcon("bar_news_icon02", kButton,
                            [](Context& c, Size) { bell(c, kIconBox, palette::paper()); });

const Registration profileIcon("bar_profile_icon02", kButton, [](Context& c, Size) {
    pictogram::moreDots(c, kIconBox, palette::paper());
});

// The camera button: a pink rounded key in the middle of the bar, with no label.
const Registration cameraGround("bar_camera", kButton, [](Context& c, Size s) {
    restingGround(c, s);
    pictogram::roundedPanel(c, {6, 5, s.width - 12, s.height - 10}, 8, palette::brand());
});

const Registration cameraIcon("bar_camera_icon", kButton, [](Context& c, Size s) {
    pictogram::camera(c, {18, 10, 28, 28}, palette::paper());
});

}  // namespace
