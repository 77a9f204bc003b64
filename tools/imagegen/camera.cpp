// Pictures of the camera scene and the camera-roll picker: the camera's buttons, the
// settings-menu toggles, the countdown numbers, the focus frame, the grid, the curtains and
// shutter blades, and the roll's buttons, crop grids and zoom slider.

#include <cmath>
#include <string>

#include "imagegen/ImageRegistry.h"
#include "imagegen/Palette.h"
#include "imagegen/Pictograms.h"
#include "platform/foundation/Format.h"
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

// Every picture is drawn in its own coordinates from (0, 0), so this rectangle is the starting
// point that the drawing code below shrinks or fills.
Rect whole(Size size) {
    return {0, 0, size.width, size.height};
}

// Each side moves in by `by`, so width and height lose twice that: a 45-point picture inset by 14
// leaves {14, 14, 17, 17}. Nothing clamps the result, so `by` must stay below half the shorter
// side or the size turns negative.
Rect inset(const Rect& r, double by) {
    return {r.x() + by, r.y() + by, r.width() - 2 * by, r.height() - 2 * by};
}

// The dark ground of the camera's controls.
Color night() {
    // Shared by the curtains, the blades' meeting edges and the shutter button's gap, so a change
    // here shifts all of them together.
    return Color::rgb255(18, 18, 22);
}

// The layout call centres only across the width. The height is handled here, by measuring the text
// and putting half of the spare height above it. Text taller than the box gets a negative offset
// and spills equally over top and bottom.
void centredText(Context& c, const std::string& text, const Rect& box, const graphics::Font& font,
                 const Color& color) {
    auto measured = graphics::TextLayout::measure(text, font, {box.width(), 0});
    Rect line(box.x(), box.y() + (box.height() - measured.size.height) / 2, box.width(),
              measured.size.height);
    graphics::TextLayout::draw(c, text, line, font, color, graphics::LineBreakMode::WordWrap,
                               graphics::TextAlignment::Center);
}

// Uses whatever stroke colour and line width the context already holds, so callers set both first.
void strokeLine(Context& c, double x0, double y0, double x1, double y1) {
    c.beginPath();
    c.moveTo(x0, y0);
    c.lineTo(x1, y1);
    c.strokePath();
}

// Round buttons over the preview: a translucent dark disc with a white pictogram.
void overlayButton(Context& c, Size s) {
    // The 3-point margin stays clear: on a 45-point button the disc is 39 across.
    pictogram::disc(c, inset(whole(s), 3), Color::rgb255(0, 0, 0, 0.45));
}

// The ground goes down first in each of these buttons, because later drawing covers earlier
// drawing.
const Registration closeButton("c_base_btn_close", {45, 45}, [](Context& c, Size s) {
    overlayButton(c, s);
    pictogram::cross(c, inset(whole(s), 14), palette::paper());
});

const Registration switchButton("c_base_btn_switchCamera", {45, 45}, [](Context& c, Size s) {
    overlayButton(c, s);
    pictogram::cameraSwitch(c, inset(whole(s), 11), palette::paper());
});

// Flash: off greys the bolt and strikes it through, on lights it gold, automatic adds an A.
const Registration flashOff("c_base_btn_offFlash", {45, 45}, [](Context& c, Size s) {
    overlayButton(c, s);
    pictogram::lightning(c, inset(whole(s), 12), palette::inkSoft());
    c.setStrokeColor(palette::paper());
    c.setLineWidth(2);
    // Drawn after the bolt so that the stroke crosses over it, from (13, 13) to (32, 32) on the
    // 45-point button.
    strokeLine(c, 13, 13, s.width - 13, s.height - 13);
});

const Registration flashOn("c_base_btn_onFlash", {45, 45}, [](Context& c, Size s) {
    overlayButton(c, s);
    pictogram::lightning(c, inset(whole(s), 12), palette::gold());
});

const Registration flashAuto("c_base_btn_autoFlash", {45, 45}, [](Context& c, Size s) {
    overlayButton(c, s);
    // The same 21-point bolt as in the other two flash pictures, moved from x = 12 to x = 8 to
    // make room for the letter at the lower right.
    pictogram::lightning(c, {8, 12, 21, 21}, palette::paper());
    centredText(c, "A", {25, 20, 14, 14}, graphics::Font::boldSystemFont(12), palette::gold());
});

const Registration menuButton("c_base_btn_menu", {44, 44}, [](Context& c, Size s) {
    pictogram::menuLines(c, inset(whole(s), 11), palette::paper());
});

// The shutter: a white ring around a brand-pink disc.
const Registration shutterButton("c_base_btn_shutter", {80, 80}, [](Context& c, Size s) {
    // Three discs painted from the largest down, 78, 66 and 58 across, so what stays visible is a
    // white ring 6 wide, a dark gap 4 wide and the pink centre. In any other order the larger disc
    // would hide the smaller ones.
    pictogram::disc(c, inset(whole(s), 1), palette::paper());
    pictogram::disc(c, inset(whole(s), 7), night());
    pictogram::disc(c, inset(whole(s), 11), palette::brand());
});

// The album button's covers while there is no photo to show.
const Registration rollCover("c_base_btn_cameraRoll", {56, 56}, [](Context& c, Size s) {
    pictogram::roundedPanel(c, whole(s), 4, Color::rgb255(44, 44, 50));
    pictogram::photoGrid(c, inset(whole(s), 14), palette::paper());
});

const Registration rollNoPhoto("c_base_btn_cameraRoll_noPhoto", {56, 56}, [](Context& c, Size s) {
    Color border = palette::inkSoft();
    pictogram::roundedPanel(c, inset(whole(s), 1), 4, Color::rgb255(34, 34, 40), &border, 1.5);
    // A small landscape: a sun over two hills.
    pictogram::disc(c, {34, 14, 9, 9}, palette::inkSoft());
    c.setFillColor(palette::inkSoft());
    c.beginPath();
    // The outline climbs to a peak at (22, 26), dips to (31, 37), climbs to the lower peak at (37,
    // 31) and closes along the base at y = 44. These points are fixed for a 56-point picture and
    // don't follow a change of size.
    c.moveTo(10, 44);
    c.lineTo(22, 26);
    c.lineTo(31, 37);
    c.lineTo(37, 31);
    c.lineTo(46, 44);
    c.closePath();
    c.fillPath();
});

// The grid over the preview square: thirds, in thin translucent white.
const Registration grid("c_base_grid", {320, 320}, [](Context& c, Size s) {
    c.setStrokeColor(palette::paper().withAlpha(0.55));
    c.setLineWidth(1);
    // Only the two inner lines each way are drawn; 0 and 3 would fall on the picture's edges.
    for (int i = 1; i < 3; ++i) {
        // A line one point wide reaches half a point to each side of its path, so the path runs
        // through the middle of a pixel to stay sharp. For a width of 320, the thirds 106.67 and
        // 213.33 become 107.5 and 213.5.
        const double x = std::round(s.width * i / 3) + 0.5;
        const double y = std::round(s.height * i / 3) + 0.5;
        strokeLine(c, x, 0, x, s.height);
        strokeLine(c, 0, y, s.width, y);
    }
});

// Curtains above and below the preview square: near-black, with a hairline at the edge
// they share with the square.
const Registration curtainTop("c_base_curtain_top", {320, 53}, [](Context& c, Size s) {
    c.setFillColor(night());
    c.fillRect(whole(s));
    c.setFillColor(Color::rgb255(60, 60, 66));
    // The top curtain touches the square with its last row, y = 52; the bottom curtain has its
    // hairline in its first row instead.
    c.fillRect({0, s.height - 1, s.width, 1});
});

const Registration curtainBottom("c_base_curtain_bottom", {320, 75}, [](Context& c, Size s) {
    c.setFillColor(night());
    c.fillRect(whole(s));
    c.setFillColor(Color::rgb255(60, 60, 66));
    c.fillRect({0, 0, s.width, 1});
});

// The shutter blades meet in the middle of the preview; each carries half an aperture.
void blade(Context& c, Size s, bool top) {
    // The two gradients mirror each other, so both blades are darkest where they meet and no step
    // in tone shows at the join.
    pictogram::verticalGradient(c, whole(s), top ? Color::rgb255(36, 36, 42) : night(),
                                top ? night() : Color::rgb255(36, 36, 42));
    // The y at which this blade meets the other: the bottom of the top blade, 214, or the top of
    // the bottom blade, 0.
    const double edge = top ? s.height : 0;
    c.setFillColor(palette::brand());
    c.fillRect({0, top ? edge - 3 : 0, s.width, 3});
    c.setStrokeColor(Color::rgb255(80, 80, 88));
    c.setLineWidth(1.5);
    c.beginPath();
    // A whole circle of radius 46 centred on the meeting edge. Half of it falls outside the
    // picture and is lost, and the other blade supplies that half when the two close.
    c.addEllipse({s.width / 2 - 46, edge - 46, 92, 92});
    c.strokePath();
}

const Registration bladeTop("c_base_shutter_top", {320, 214},
                            [](Context& c, Size s) { blade(c, s, true); });
const Registration bladeBottom("c_base_shutter_bottom", {320, 214},
                               [](Context& c, Size s) { blade(c, s, false); });

// Anti-shake: a hand-held phone between motion marks.
const Registration antiShakeIcon("c_base_icon_antiShake", {32, 32}, [](Context& c, Size s) {
    pictogram::disc(c, whole(s), Color::rgb255(0, 0, 0, 0.5));
    Color border = palette::paper();
    pictogram::roundedPanel(c, {11, 7, 10, 18}, 2, palette::brand(), &border, 1.5);
    c.setStrokeColor(palette::paper());
    c.setLineWidth(1.5);
    // The marks stand 5 points clear of the phone, which spans x = 11 to 21, and are centred on
    // the same height, y = 16.
    strokeLine(c, 6, 11, 6, 21);
    strokeLine(c, 26, 11, 26, 21);
});

// The focus frame: four corner marks in gold.
const Registration focusFrame("camera_pint_box", {50, 50}, [](Context& c, Size s) {
    c.setStrokeColor(palette::gold());
    c.setLineWidth(2);
    // The stroke reaches 1 point beyond its path, so corners set 2 points in keep the marks wholly
    // inside the picture.
    const double a = 2, b = s.width - 2, len = 12;
    for (double x : {a, b}) {
        for (double y : {a, b}) {
            // Both arms point inwards from the corner. At the top right, (48, 2), dx is -12 and dy
            // is 12, so the path runs (36, 2), (48, 2), (48, 14). Comparing doubles with == works
            // because x and y are plain copies of a or b.
            const double dx = x == a ? len : -len, dy = y == a ? len : -len;
            c.beginPath();
            c.moveTo(x + dx, y);
            c.lineTo(x, y);
            c.lineTo(x, y + dy);
            c.strokePath();
        }
    }
    pictogram::disc(c, {s.width / 2 - 2, s.height / 2 - 2, 4, 4}, palette::gold());
});

// Countdown numbers 00 to 10: large white digits on a soft dark disc.
const bool timerNumbersRegistered = [] {
    // The constant exists only so that this loop runs while the file's globals are initialised;
    // its value carries no information.
    auto& registry = imagegen::ImageRegistry::shared();
    for (int n = 0; n <= 10; ++n) {
        // The name is padded to two digits but the picture is not: c_timer_03 shows "3". Capturing
        // n by value gives each picture its own number, whenever it is drawn.
        registry.add(foundation::format("c_timer_%02d", n), {100, 100}, [n](Context& c, Size s) {
            pictogram::disc(c, whole(s), Color::rgb255(0, 0, 0, 0.35));
            centredText(c, std::to_string(n), whole(s), graphics::Font::boldSystemFont(56),
                        palette::paper());
        });
    }
    return true;
}();

// Settings-menu toggles: the selected one filled pink, the other an outline.
void toggle(Context& c, Size s, bool selected, const std::string& text) {
    if (selected) {
        pictogram::roundedPanel(c, inset(whole(s), 1), 6, palette::brand());
    } else {
        Color border = Color::rgb255(110, 110, 118);
        pictogram::roundedPanel(c, inset(whole(s), 1), 6, Color::rgb255(30, 30, 36), &border, 1);
    }
    centredText(c, text, whole(s), graphics::Font::boldSystemFont(13),
                selected ? palette::paper() : Color::rgb255(170, 170, 178));
}

// Each row yields two pictures, and the suffix tells whether the choice is selected, not what its
// label says: c_pane_btn_gridOff_ON is the "OFF" label on pink.
const bool togglesRegistered = [] {
    auto& registry = imagegen::ImageRegistry::shared();
    struct Toggle {
        const char* name;
        const char* text;
        Size size;
    };
    // Static because the drawing functions below hold references to these rows; a plain local
    // array would be gone once this initialiser returns, leaving them dangling.
    static const Toggle kToggles[] = {
        {"c_pane_btn_gridOn", "ON", {72, 34}},    {"c_pane_btn_gridOff", "OFF", {72, 34}},
        {"c_pane_btn_photoOn", "ON", {72, 34}},   {"c_pane_btn_photoOff", "OFF", {72, 34}},
        {"c_pane_btn_shakeOn", "ON", {72, 34}},   {"c_pane_btn_shakeOff", "OFF", {72, 34}},
        {"c_pane_btn_timerOff", "OFF", {48, 34}}, {"c_pane_btn_timer01", "2s", {48, 34}},
        {"c_pane_btn_timer02", "5s", {48, 34}},   {"c_pane_btn_timer03", "10s", {48, 34}},
        {"c_roll_crop_btn_11", "1:1", {50, 30}},  {"c_roll_crop_btn_34", "3:4", {50, 30}},
        {"c_roll_crop_btn_43", "4:3", {50, 30}},
    };
    for (const Toggle& t : kToggles) {
        registry.add(std::string(t.name) + "_ON", t.size,
                     [&t](Context& c, Size s) { toggle(c, s, true, t.text); });
        registry.add(std::string(t.name) + "_OFF", t.size,
                     [&t](Context& c, Size s) { toggle(c, s, false, t.text); });
    }
    return true;
}();

// The camera roll.
const Registration rollCamera("c_roll_btn_camera", {36, 36}, [](Context& c, Size s) {
    pictogram::camera(c, inset(whole(s), 6), palette::paper());
});

// Stretched with caps of 5 points.
const Registration rollButton("c_roll_btn_base", {60, 30}, [](Context& c, Size s) {
    // The corner radius of 4 fits inside the 5-point caps, so stretching the middle leaves the
    // corners undistorted.
    pictogram::roundedPanel(c, whole(s), 4, palette::brand());
});

const Registration rollRotate("c_roll_btn_rotate", {44, 44}, [](Context& c, Size s) {
    pictogram::disc(c, inset(whole(s), 1), Color::rgb255(44, 44, 50));
    pictogram::rotateArrow(c, inset(whole(s), 11), palette::paper());
});

const Registration rollHandle("c_roll_picker", {60, 20}, [](Context& c, Size s) {
    // A bar of 40 by 4 in the middle of the picture, with the rest left clear. The radius is half
    // its height, which makes the ends round.
    pictogram::roundedPanel(c, {10, 8, s.width - 20, 4}, 2, Color::rgb255(120, 120, 128));
});

const Registration rollSelected("c_roll_selected_frame", {78, 78}, [](Context& c, Size s) {
    c.setStrokeColor(palette::brand());
    c.setLineWidth(3);
    // Half the line width, so the outer edge of the 3-point stroke lies exactly on the picture's
    // edge and none of it is cut off.
    c.strokeRect(inset(whole(s), 1.5));
    pictogram::disc(c, {s.width - 22, 4, 18, 18}, palette::brand());
    c.setStrokeColor(palette::paper());
    c.setLineWidth(2);
    c.beginPath();
    // The tick is placed from the right edge like its badge, whose centre is (65, 13) at this
    // size.
    c.moveTo(s.width - 18, 13);
    c.lineTo(s.width - 14, 17);
    c.lineTo(s.width - 8, 9);
    c.strokePath();
});

// Crop grids: the frame of the chosen aspect inside the square, with its thirds.
void cropGrid(Context& c, Size s, double aspect) {
    // `aspect` is width over height. Wide frames take the full width and tall ones the full
    // height, centred in the other direction: 4:3 in 320 gives 320 by 240 at y = 40, and 0.75
    // gives 240 by 320 at x = 40.
    Rect frame = aspect >= 1
                     ? Rect(0, (s.height - s.width / aspect) / 2, s.width, s.width / aspect)
                     : Rect((s.width - s.height * aspect) / 2, 0, s.height * aspect, s.height);
    c.setStrokeColor(palette::paper().withAlpha(0.5));
    c.setLineWidth(1);
    for (int i = 1; i < 3; ++i) {
        const double x = frame.x() + frame.width() * i / 3;
        const double y = frame.y() + frame.height() * i / 3;
        strokeLine(c, x, frame.y(), x, frame.y() + frame.height());
        strokeLine(c, frame.x(), y, frame.x() + frame.width(), y);
    }
    c.setStrokeColor(palette::paper());
    c.setLineWidth(2);
    // Drawn last, over the ends of the thirds, and inset by half its line width so that the stroke
    // stays within the chosen frame.
    c.strokeRect(inset(frame, 1));
}

const Registration cropGrid11("c_roll_crop_grid_11", {320, 320},
                              [](Context& c, Size s) { cropGrid(c, s, 1); });
const Registration cropGrid34("c_roll_crop_grid_34", {320, 320},
                              [](Context& c, Size s) { cropGrid(c, s, 0.75); });
// Written with doubles because the integer division 4 / 3 gives 1, which would draw the square
// grid.
const Registration cropGrid43("c_roll_crop_grid_43", {320, 320},
                              [](Context& c, Size s) { cropGrid(c, s, 4.0 / 3.0); });

const Registration zoomThumb("c_roll_crop_bar_circle", {22, 22}, [](Context& c, Size s) {
    // A white disc 20 across with a pink dot 8 across in its middle.
    pictogram::disc(c, inset(whole(s), 1), palette::paper());
    pictogram::disc(c, inset(whole(s), 7), palette::brand());
});

// Stretched with a left cap of 8 points.
const Registration zoomTrack("c_roll_crop_bar", {40, 6}, [](Context& c, Size s) {
    // The 4-point bar sits centred in the 6-point height, and its rounded left end, of radius 2,
    // lies well within the cap and so keeps its shape.
    pictogram::roundedPanel(c, {0, 1, s.width, 4}, 2, Color::rgb255(120, 120, 128));
});

}  // namespace
