// Pictures of the shop questionnaire: the name fields' backgrounds (plain and in error,
// stretched around 10-point caps) and the check mark of chosen answers.

#include "imagegen/ImageRegistry.h"
#include "imagegen/Palette.h"
#include "platform/graphics/Context.h"

namespace {

using graphics::Color;
using graphics::Context;
using graphics::Rect;
using graphics::Size;
using imagegen::Registration;
namespace palette = imagegen::palette;

// A white field with a thin rounded border.
void field(Context& c, Size s, const Color& border, const Color& fill) {
    c.setFillColor(fill);
    c.fillRoundedRect({0.5, 0.5, s.width - 1, s.height - 1}, 4);
    c.setStrokeColor(border);
    c.setLineWidth(1);
    c.beginPath();
    c.addRoundedRect({0.5, 0.5, s.width - 1, s.height - 1}, 4);
    c.strokePath();
}

const Registration formField("s_form_half", {30, 30}, [](Context& c, Size s) {
    field(c, s, palette::line(), palette::paper());
});

const Registration formFieldError("s_form_half_red", {30, 30}, [](Context& c, Size s) {
    field(c, s, Color::rgb255(244, 70, 76), Color::rgb255(255, 241, 242));
});

// A brand tick.
const Registration checkMark("s_icon_check", {22, 22}, [](Context& c, Size s) {
    c.setStrokeColor(palette::brand());
    c.setLineWidth(2.5);
    c.beginPath();
    c.moveTo(s.width * 0.18, s.height * 0.52);
    c.lineTo(s.width * 0.42, s.height * 0.76);
    c.lineTo(s.width * 0.84, s.height * 0.26);
    c.strokePath();
});

}  // namespace
