// Pictures of the news tab: the application icon shown by incentive rows, the two
// segment looks of its bar, the frame behind each post thumbnail and the row separator.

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

// The application's icon: a pink rounded square with a white camera.
const Registration appIcon("icon120", {60, 60}, [](Context& c, Size s) {
    pictogram::verticalGradient(c, {0, 0, s.width, s.height}, palette::brandLight(),
                                palette::brand());
    pictogram::camera(c, {14, 16, 32, 28}, palette::paper());
});

// A segment not chosen: a quiet grey panel with a hairline foot.
const Registration segment("news_segment_off", {160, 36}, [](Context& c, Size s) {
    c.setFillColor(Color::rgb255(236, 236, 240));
    c.fillRect({0, 0, s.width, s.height});
    c.setFillColor(palette::line());
    c.fillRect({0, s.height - 1, s.width, 1});
});

// The chosen segment: white with a pink foot.
const Registration segmentOn("news_segment_on", {160, 36}, [](Context& c, Size s) {
    c.setFillColor(palette::paper());
    c.fillRect({0, 0, s.width, s.height});
    c.setFillColor(palette::brand());
    c.fillRect({0, s.height - 3, s.width, 3});
});

// The frame behind a post thumbnail: a soft grey edge.
const Registration thumbnailFrame("news_post_bg", {72, 72}, [](Context& c, Size s) {
    Color edge = palette::line();
    pictogram::roundedPanel(c, {0.5, 0.5, s.width - 1, s.height - 1}, 2, palette::paper(), &edge,
                            1);
});

// The separator under a row.
const Registration separator("news_line", {320, 2}, [](Context& c, Size s) {
    c.setFillColor(palette::line());
    c.fillRect({0, 0, s.width, 1});
    c.setFillColor(palette::paper());
    c.fillRect({0, 1, s.width, 1});
});

}  // namespace
