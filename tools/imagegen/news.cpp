// Pictures of the news tab: the application icon shown by incentive rows, the frame
// behind each post thumbnail and the row separator (its segments use the profile tabs' looks).

#include "imagegen/ImageRegistry.h"
#include "imagegen/Palette.h"
#include "imagegen/Pictograms.h"
#include "platform/graphics/Context.h"

namespace {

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

// The frame behind a post thumbnail: a soft grey edge.
const Registration thumbnailFrame("news_post_bg", {72, 72}, [](Context& c, Size s) {
    graphics::Color edge = palette::line();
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
