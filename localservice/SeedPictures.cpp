/*
 * Paints the seeded photos and icons in code and hands them back as JPEG bytes. `photo` and `icon`
 * each make a square context, scale it so that the drawing code works on a 100 × 100 grid with y
 * running downwards, paint one subject and encode the result. The scene painters share nothing but
 * the context they are given. Later shapes cover earlier ones, so the order of calls inside a
 * painter is part of the picture. The code here reads no clock and no random source, so the same
 * arguments lead to the same drawing calls.
 */
#include "SeedPictures.h"

#include <cmath>
#include <initializer_list>
#include <utility>

#include "imagegen/Palette.h"
#include "imagegen/Pictograms.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/ImageIO.h"

namespace localservice {
namespace {

namespace pictogram = imagegen::pictogram;
namespace palette = imagegen::palette;
using graphics::Color;
using graphics::Context;
using graphics::Rect;

// Defined here because standard C++ does not promise `M_PI` in <cmath>.
constexpr double kPi = 3.14159265358979323846;

// Splits 0xRRGGBB into its three bytes: 0xdb5773 becomes 219, 87, 115. Bits above the lowest 24
// are masked off, so opacity can come only from `alpha`.
Color rgb(unsigned value, double alpha = 1.0) {
    return Color::rgb255(int((value >> 16) & 0xff), int((value >> 8) & 0xff), int(value & 0xff),
                         alpha);
}

// A colour moved a little towards white or black, so that two photos of one scene differ.
Color shifted(const Color& color, int variant) {
    // Variants 0, 1 and 2 give t = -0.08, 0 and +0.08, then the cycle repeats, so variant 3 looks
    // like variant 0.
    const double t = 0.08 * ((variant % 3) - 1);
    // Moves a component by a share of the distance left to white or black, so 0.5 becomes 0.54 or
    // 0.46. For the t values of variants from 0 up, a component that starts within 0 to 1 stays
    // there without clamping.
    auto move = [t](double c) { return t >= 0 ? c + (1 - c) * t : c * (1 + t); };
    return Color(move(color.redComponent()), move(color.greenComponent()),
                 move(color.blueComponent()), color.alpha());
}

// Fills the outline through `points`, given in drawing order. The path is closed here, so callers
// leave out the first point at the end. The outline may be concave, as the snow caps in `mountain`
// are.
void polygon(Context& context, const Color& color,
             std::initializer_list<std::pair<double, double>> points) {
    context.setFillColor(color);
    context.beginPath();
    bool first = true;
    for (const auto& [x, y] : points) {
        // The first point has to start the path; only the later ones have somewhere to draw a line
        // from.
        if (first)
            context.moveTo(x, y);
        else
            context.lineTo(x, y);
        first = false;
    }
    context.closePath();
    context.fillPath();
}

// `x` and `y` are the top left corner of the box around the ellipse, not its centre: the sun at
// 38, 42 with size 24 is centred on 50, 54.
void ellipse(Context& context, const Color& color, double x, double y, double w, double h) {
    context.setFillColor(color);
    context.fillEllipse({x, y, w, h});
}

// A band of rolling hills from `top` down to the bottom of the 100 × 100 picture.
void hills(Context& context, const Color& color, double top, double phase) {
    // The outline starts and ends in the bottom corners, which makes the wave a filled area
    // instead of a line. Twenty-one points, 5 units apart, carry one and a half waves over the
    // width. The edge swings 4 units either side of `top`, and `phase` slides the wave sideways so
    // that scenes get different ridges.
    context.setFillColor(color);
    context.beginPath();
    context.moveTo(0, 100);
    for (int i = 0; i <= 20; ++i) {
        double x = i * 5.0;
        context.lineTo(x, top + 4 * std::sin(x / 100 * 2 * kPi * 1.5 + phase));
    }
    context.lineTo(100, 100);
    context.closePath();
    context.fillPath();
}

// Three overlapping puffs whose offsets all grow with `size`. `x` and `y` place the wide lower
// puff; the tallest one rises 0.35 × `size` above `y`, so a cloud of size 14 at y = 16 reaches up
// to 11.1.
void cloud(Context& context, double x, double y, double size) {
    const Color white(1, 1, 1, 0.9);
    ellipse(context, white, x, y, size * 1.6, size * 0.7);
    ellipse(context, white, x + size * 0.3, y - size * 0.35, size * 0.8, size * 0.8);
    ellipse(context, white, x + size * 0.8, y - size * 0.2, size * 0.6, size * 0.6);
}

void sunset(Context& context, int variant) {
    pictogram::verticalGradient(context, {0, 0, 100, 70}, shifted(palette::gold(), variant),
                                shifted(palette::brand(), variant));
    ellipse(context, Color(1, 0.95, 0.8), 38, 42, 24, 24);
    pictogram::verticalGradient(context, {0, 62, 100, 38}, rgb(0x6a4a8c), rgb(0x2e2a55));
    for (int i = 0; i < 5; ++i)
        ellipse(context, Color(1, 0.85, 0.6, 0.55), 40 - i * 2, 66 + i * 6, 20 + i * 4, 1.6);
    hills(context, rgb(0x3a2f4d), 60, 0.5);
}

void harbour(Context& context, int variant) {
    pictogram::verticalGradient(context, {0, 0, 100, 60}, shifted(palette::sky(), variant),
                                rgb(0xcfe6f5));
    cloud(context, 12, 16, 14);
    cloud(context, 62, 10, 10);
    // Both houses end at y = 56 (34 + 22 and 38 + 18), exactly where the water begins. Moving the
    // waterline means moving them too.
    pictogram::house(context, {6, 34, 22, 22}, palette::brandDark());
    pictogram::house(context, {24, 38, 18, 18}, palette::ink());
    context.setFillColor(rgb(0x2f6fa8));
    context.fillRect({0, 56, 100, 44});
    for (int i = 0; i < 6; ++i)
        ellipse(context, Color(1, 1, 1, 0.35), 8 + i * 15, 64 + (i % 2) * 12, 10, 1.4);
    // The boat comes after the water and its glints so that they do not run across it. The sails
    // end at y = 68, just above the hull, and the gap from x = 66 to 68 between them stands for
    // the mast.
    polygon(context, palette::paper(), {{52, 70}, {86, 70}, {80, 78}, {58, 78}});
    polygon(context, palette::brand(), {{68, 40}, {68, 68}, {84, 68}});
    polygon(context, palette::paper(), {{66, 44}, {66, 68}, {54, 68}});
}

void sky(Context& context, int variant) {
    pictogram::verticalGradient(context, {0, 0, 100, 100}, shifted(rgb(0x3b82c8), variant),
                                rgb(0xbfe0f7));
    cloud(context, 8, 30, 18);
    cloud(context, 52, 18, 14);
    cloud(context, 40, 62, 22);
    pictogram::sparkle(context, {74, 70, 16, 16}, Color(1, 1, 1, 0.9));
}

void cat(Context& context, int variant) {
    pictogram::verticalGradient(context, {0, 0, 100, 100}, shifted(rgb(0xf6e7c8), variant),
                                rgb(0xe9c98f));
    // One step further in the cycle than the background, so the two never shift alike: variant 0
    // darkens the wall and leaves the fur as it is, variant 2 lightens the wall and darkens the
    // fur.
    const Color fur = shifted(rgb(0x7d7d86), variant + 1);
    ellipse(context, fur, 22, 52, 56, 44);  // body
    // The ears go in before the head, which then covers their lower edge; the pink inner ears must
    // follow the head or it would paint over them. Left and right shapes mirror each other about x
    // = 50, so the x values of a pair add up to 100.
    polygon(context, fur, {{28, 30}, {34, 8}, {46, 24}});
    polygon(context, fur, {{72, 30}, {66, 8}, {54, 24}});
    ellipse(context, fur, 24, 16, 52, 44);  // head
    polygon(context, rgb(0xf2a7b5), {{31, 24}, {34, 13}, {41, 22}});
    polygon(context, rgb(0xf2a7b5), {{69, 24}, {66, 13}, {59, 22}});
    ellipse(context, palette::leaf(), 35, 30, 10, 10);
    ellipse(context, palette::leaf(), 55, 30, 10, 10);
    ellipse(context, palette::shade(), 38.5, 31, 3, 8);
    ellipse(context, palette::shade(), 58.5, 31, 3, 8);
    polygon(context, rgb(0xe87b92), {{47, 43}, {53, 43}, {50, 47}});
    context.setStrokeColor(Color(1, 1, 1, 0.8));
    context.setLineWidth(0.8);
    // `side` mirrors the whiskers about x = 50. On each side the three start 1.5 units apart and
    // end 5 apart, which fans them out.
    for (int side : {-1, 1}) {
        for (int i = 0; i < 3; ++i) {
            context.beginPath();
            context.moveTo(50 + side * 6, 46 + i * 1.5);
            context.lineTo(50 + side * 22, 42 + i * 5);
            context.strokePath();
        }
    }
}

void food(Context& context, int variant) {
    context.setFillColor(shifted(rgb(0xb9825a), variant));
    context.fillRect({0, 0, 100, 100});
    for (int i = 0; i < 6; ++i) {
        context.setFillColor(Color(0, 0, 0, 0.06));
        context.fillRect({0, i * 17.0, 100, 1.2});
    }
    // The shadow is the plate's own circle moved 2 right and 4 down, and has to be painted before
    // the plate.
    ellipse(context, Color(0, 0, 0, 0.15), 14, 16, 74, 74);
    ellipse(context, palette::paper(), 12, 12, 74, 74);
    ellipse(context, rgb(0xf1f1f1), 22, 22, 54, 54);
    ellipse(context, rgb(0xf3c969), 30, 30, 38, 34);  // noodles
    ellipse(context, rgb(0xf7f3e8), 34, 32, 14, 12);  // egg
    ellipse(context, rgb(0xf5b83d), 38, 35, 6, 6);
    ellipse(context, palette::leaf(), 52, 34, 10, 6);
    ellipse(context, rgb(0xd8574a), 52, 48, 10, 10);
    ellipse(context, rgb(0xd8574a), 40, 50, 8, 8);
    context.setFillColor(rgb(0xdedede));
    context.fillRoundedRect({88, 10, 4, 80}, 2);
}

void coffee(Context& context, int variant) {
    pictogram::verticalGradient(context, {0, 0, 100, 100}, shifted(rgb(0xf3ede4), variant),
                                rgb(0xd9cbb6));
    ellipse(context, Color(0, 0, 0, 0.12), 18, 58, 66, 20);
    ellipse(context, palette::paper(), 16, 54, 66, 20);  // saucer
    context.setFillColor(palette::paper());
    context.fillRoundedRect({28, 30, 40, 34}, 10);
    // The handle is a disc in the cup's colour with a smaller one on top in the lower colour of
    // the background. Nothing is cut out, so a new background colour has to be repeated in the
    // second disc.
    ellipse(context, palette::paper(), 62, 36, 16, 16);
    ellipse(context, rgb(0xd9cbb6), 66, 40, 8, 8);
    ellipse(context, rgb(0x6b4226), 30, 26, 36, 10);
    ellipse(context, rgb(0xc89a6a), 40, 28, 16, 5);
    context.setStrokeColor(Color(0.6, 0.6, 0.6, 0.5));
    context.setLineWidth(1.2);
    for (int i = 0; i < 3; ++i) {
        context.beginPath();
        context.moveTo(38 + i * 10, 20);
        // The two control points lie 4 units left and then 4 units right of the line, which bends
        // each wisp of steam into an S.
        context.curveTo(34 + i * 10, 14, 42 + i * 10, 10, 38 + i * 10, 4);
        context.strokePath();
    }
}

void flowers(Context& context, int variant) {
    pictogram::verticalGradient(context, {0, 0, 100, 100}, shifted(rgb(0xa8d8a0), variant),
                                rgb(0x4f9a5c));
    const unsigned petals[] = {0xf2a7b5, 0xffffff, 0xf7ba3e, 0xdb5773, 0xc7a6e8};
    int n = 0;
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column, ++n) {
            // The middle row is pushed 8 units to the right, so the flowers do not stand in a
            // strict grid.
            const double cx = 18 + column * 32 + (row % 2) * 8;
            const double cy = 20 + row * 30;
            // `n` counts flowers over all rows, and `variant` moves the starting point in the
            // list: variant 1 begins with white. The sum is an array index after the remainder, so
            // `variant` must not be negative.
            const Color petal = rgb(petals[(n + variant) % 5]);
            for (int k = 0; k < 6; ++k) {
                // Six petals, 60 degrees apart, centred 7 units from the middle. The -5 turns a
                // petal's centre into the corner that `ellipse` expects for a width of 10.
                const double a = k * kPi / 3;
                ellipse(context, petal, cx + 7 * std::cos(a) - 5, cy + 7 * std::sin(a) - 5, 10, 10);
            }
            ellipse(context, palette::gold(), cx - 4, cy - 4, 8, 8);
        }
    }
}

void night(Context& context, int variant) {
    pictogram::verticalGradient(context, {0, 0, 100, 100}, rgb(0x141a3a),
                                shifted(rgb(0x3b2f6b), variant));
    ellipse(context, rgb(0xfdf3c4), 70, 10, 16, 16);
    // A disc close to the sky's colour, set up and to the right, covers part of the moon and
    // leaves a crescent.
    ellipse(context, rgb(0x1c2348), 74, 8, 14, 14);
    for (int i = 0; i < 4; ++i)
        pictogram::sparkle(context, {8.0 + i * 16, 6.0 + (i % 2) * 10, 6, 6}, Color(1, 1, 1, 0.8));
    const double heights[] = {48, 62, 40, 70, 52, 58};
    for (int i = 0; i < 6; ++i) {
        // Towers are 16 wide and 17 apart, leaving a gap of one unit. y runs downwards, so a
        // height of 48 puts the roof at 52.
        const double x = i * 17.0, top = 100 - heights[i];
        context.setFillColor(i % 2 ? rgb(0x232a4f) : rgb(0x2c335c));
        context.fillRect({x, top, 16, heights[i]});
        for (double wy = top + 4; wy < 96; wy += 7) {
            // Gives two windows a row, at x + 3 and x + 8; the next would be x + 13, which the
            // strict comparison leaves out.
            for (double wx = x + 3; wx < x + 13; wx += 5) {
                // A fixed rule in place of chance. In the first tower the window at 3, 56 gives 21
                // + 168 = 189, which 3 divides, so it is dark for variant 0 and lit for 1 and 2.
                // `wy` is whole and is multiplied by 3, so it does not change the remainder and a
                // column is lit or dark as a whole.
                const bool lit = (int(wx * 7 + wy * 3) + variant) % 3 != 0;
                context.setFillColor(lit ? Color(1, 0.82, 0.4, 0.9) : Color(1, 1, 1, 0.08));
                context.fillRect({wx, wy, 2.4, 3});
            }
        }
    }
}

void mountain(Context& context, int variant) {
    pictogram::verticalGradient(context, {0, 0, 100, 100}, shifted(rgb(0x7fb6e6), variant),
                                rgb(0xe4f1fb));
    polygon(context, rgb(0x6c7a96), {{-10, 90}, {34, 24}, {78, 90}});
    // The outer corners of the snow lie on the slopes: at y = 42 the flanks of this peak are at x
    // = 22 and 46. If a peak moves, its cap has to be worked out again.
    polygon(context, palette::paper(), {{22, 42}, {34, 24}, {46, 42}, {40, 38}, {34, 44}});
    polygon(context, rgb(0x56647f), {{30, 90}, {70, 34}, {112, 90}});
    polygon(context, palette::paper(), {{61, 46}, {70, 34}, {80, 48}, {74, 45}, {68, 50}});
    hills(context, rgb(0xeef4fa), 84, 1.2);
}

void forest(Context& context, int variant) {
    pictogram::verticalGradient(context, {0, 0, 100, 100}, shifted(rgb(0xd8eed3), variant),
                                rgb(0x9fcf9a));
    for (int i = 0; i < 7; ++i) {
        // Depth alternates with a period of 2 and height repeats with a period of 3, so six trees
        // differ before the seventh repeats the first. Tree 0 stands at 84 with its tip at 40;
        // tree 1 stands at 92 with its tip at 38.
        const double x = -4 + i * 16, base = 84 + (i % 2) * 8, h = 44 + (i % 3) * 10;
        context.setFillColor(rgb(0x7a5a3a));
        context.fillRect({x + 7, base - 6, 4, 10});
        polygon(context, i % 2 ? rgb(0x2f7a45) : rgb(0x3f9157),
                {{x, base - 4}, {x + 9, base - h}, {x + 18, base - 4}});
    }
    hills(context, rgb(0x5c9e52), 92, 0.3);
}

// Shared background for the three branded scenes. `mark` is a plain function pointer, so a
// pictogram with exactly this signature can be passed by name. The mark's box and the pale disc
// behind it are both centred on 50, 50.
void brandPanel(Context& context, int variant, void (*mark)(Context&, const Rect&, const Color&),
                const Color& top, const Color& bottom) {
    pictogram::verticalGradient(context, {0, 0, 100, 100}, shifted(top, variant), bottom);
    for (int i = 0; i < 5; ++i)
        pictogram::sparkle(context, {10.0 + i * 19, 8.0 + (i % 2) * 74, 8, 8}, Color(1, 1, 1, 0.6));
    ellipse(context, Color(1, 1, 1, 0.18), 18, 18, 64, 64);
    mark(context, {28, 28, 44, 44}, palette::paper());
}

}  // namespace

// Each `Scene` needs a case in the switch; there is no default, so a value without one would be
// encoded with nothing painted.
std::string SeedPictures::photo(Scene scene, int variant, int side) {
    Context context({double(side), double(side)}, true, 1.0);
    context.save();
    // Dividing by 100.0 keeps the fraction: 320 pixels give 3.2 per unit, where whole-number
    // division would give 3 and leave a strip unpainted.
    context.scaleBy(side / 100.0, side / 100.0);
    switch (scene) {
        case Scene::Sunset:
            sunset(context, variant);
            break;
        case Scene::Harbour:
            harbour(context, variant);
            break;
        case Scene::Sky:
            sky(context, variant);
            break;
        case Scene::Cat:
            cat(context, variant);
            break;
        case Scene::Food:
            food(context, variant);
            break;
        case Scene::Coffee:
            coffee(context, variant);
            break;
        case Scene::Flowers:
            flowers(context, variant);
            break;
        case Scene::Night:
            night(context, variant);
            break;
        case Scene::Mountain:
            mountain(context, variant);
            break;
        case Scene::Forest:
            forest(context, variant);
            break;
        case Scene::Welcome:
            brandPanel(context, variant, pictogram::camera, palette::brandLight(),
                       palette::brandDark());
            break;
        case Scene::Filters:
            brandPanel(context, variant, pictogram::paletteDots, rgb(0x8e6ad8), palette::brand());
            break;
        case Scene::Shop:
            brandPanel(context, variant, pictogram::star, palette::gold(), rgb(0xe0803a));
            break;
    }
    context.restore();
    auto bytes = graphics::encodeJPEG(context.makeImage(), 0.85);
    // The string is only a container for bytes. JPEG data can hold zero bytes, so use its size and
    // never treat it as C text.
    return std::string(bytes.begin(), bytes.end());
}

// Works like `photo`, but the background is one colour, running to a shade 8 percent darker and
// filling the whole square, with the motif on top.
std::string SeedPictures::icon(Motif motif, unsigned rgbValue, int side) {
    Context context({double(side), double(side)}, true, 1.0);
    context.save();
    context.scaleBy(side / 100.0, side / 100.0);
    // Variant 0 is the darker shade.
    pictogram::verticalGradient(context, {0, 0, 100, 100}, rgb(rgbValue),
                                shifted(rgb(rgbValue), 0));
    // Centred, with a margin of 24 units on every side (24 + 52 + 24 = 100).
    const Rect box{24, 24, 52, 52};
    const Color white = palette::paper();
    switch (motif) {
        case Motif::Camera:
            pictogram::camera(context, box, white);
            break;
        case Motif::Star:
            pictogram::star(context, box, white);
            break;
        case Motif::Sparkle:
            pictogram::sparkle(context, box, white);
            break;
        case Motif::House:
            pictogram::house(context, box, white);
            break;
        case Motif::Lightning:
            pictogram::lightning(context, box, white);
            break;
        case Motif::Clock:
            pictogram::clock(context, box, white);
            break;
        case Motif::Palette:
            pictogram::paletteDots(context, box, white);
            break;
        case Motif::Frame:
            pictogram::frame(context, box, white);
            break;
    }
    context.restore();
    auto bytes = graphics::encodeJPEG(context.makeImage(), 0.85);
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace localservice
