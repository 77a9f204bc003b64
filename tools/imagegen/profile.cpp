// Pictures of the profile screens: the follow button of profile headers and info rows.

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

}  // namespace
