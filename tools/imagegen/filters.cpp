// Pictures of the filter engine: the overlay textures of the looks (the catalogue's, the
// static filters' and the shipped list's), each with its "_thumb" version, the cross-light
// star sprites and the four photo frames.
//
// An overlay is drawn for the blend it is used with, so that it reads well there:
//   light  (screen, lighten, colour dodge)  bright motifs on black, which changes nothing;
//   shade  (multiply, colour burn)          soft tints on white, which changes nothing;
//   decor  (normal blends)                  motifs on a clear ground;
//   tone   (soft light, overlay, hard light) washes around a middle grey;
//   veil   (alpha mix)                      a faint glow on a clear ground.
// The motif comes from the look's name (fireworks, flowers, fish, hearts, light leaks …);
// the face variants ("_3") keep the middle clear and gather the motif along the edges.
// Every picture is drawn from a seed of its name: the same picture every run, and the
// thumbnail is the full picture drawn small.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <cairo.h>

#include "imagegen/ImageRegistry.h"
#include "platform/graphics/Context.h"

namespace {

using graphics::Context;
using graphics::Size;

// Single source for every angle here; cairo takes radians, so a full circle is 0 to 2 * kPi.
constexpr double kPi = 3.14159265358979323846;
// Full textures are drawn at 160 points (320 pixels at 2x; the pipeline scales them to the
// photo, and their soft shapes lose nothing by it); their thumbnails at 45 points (90
// pixels, the editor's preview). Frames are drawn at the photo's own size.
constexpr double kFullSide = 160;
// Only the size asked for differs from the full picture: drawTexture scales by size / kFullSide,
// here 45 / 160 = 0.28125, and runs the same drawing.
constexpr double kThumbSide = 45;
// The frame drawings use plain point values such as 12 or 26 measured against this side, so a
// 12-point border is 3.75% of the picture. Changing the side changes those proportions.
constexpr double kFrameSide = 320;

// Picked by roleOf from the blend word; it decides the ground, how motif colours are shifted and
// which branch plain takes. The switches in ground and plain have no default, so a new role needs
// a case in both.
enum class Role { Light, Shade, Decor, Tone, Veil };

// Components run from 0 to 1, the range cairo works in; cairo clamps values outside it.
struct Rgb {
    double r, g, b;
};

// A small deterministic generator seeded from the picture's name.
class Random {
  public:
    // Mixes the name byte by byte, exclusive-or first and multiplication second, so the order of
    // the characters counts. The arithmetic is unsigned and wraps on overflow, which is well
    // defined.
    explicit Random(const std::string& seed) {
        std::uint64_t h = 1469598103934665603ull;
        // Reading the bytes as unsigned keeps characters above 127 from being sign-extended, which
        // would make the seed depend on whether the platform's char is signed.
        for (unsigned char c : seed)
            h = (h ^ c) * 1099511628211ull;
        // The shifts in next() turn zero into zero for ever, so the lowest bit is forced on. Two
        // hashes that differ in that bit alone therefore give the same sequence.
        state_ = h | 1;
    }
    // One xorshift step, then a number from 0 up to but not including 1, so int(next() * 4) is 0,
    // 1, 2 or 3. Each call moves the state on: adding, removing or reordering a draw changes
    // everything drawn after it.
    double next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        // Dropping 11 of the 64 bits leaves 53, the precision of a double, so the conversion is
        // exact and the quotient cannot round up to 1.
        return double(state_ >> 11) / double(1ull << 53);
    }
    // Takes exactly one draw, whatever the range, and maps it linearly: between(0.08, 0.2) with a
    // draw of 0.5 gives 0.14.
    double between(double a, double b) { return a + (b - a) * next(); }

  private:
    // Never zero: the constructor sets a bit, and the shift steps cannot turn a non-zero state
    // into zero.
    std::uint64_t state_;
};

// Replaces the context's source, which then stays until the next change. Motifs that alternate
// colours must call this again before each fill or stroke.
void setColour(cairo_t* cr, Rgb c, double alpha = 1.0) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

// A soft disc: the colour fading out to its edge.
void glow(cairo_t* cr, double x, double y, double radius, Rgb c, double alpha) {
    // The gradient runs from the centre (radius 0) to the rim, in the coordinates in force now.
    // The path should be empty on entry, since cairo_arc joins itself to an existing current point
    // with a line.
    cairo_pattern_t* p = cairo_pattern_create_radial(x, y, 0, x, y, radius);
    cairo_pattern_add_color_stop_rgba(p, 0, c.r, c.g, c.b, alpha);
    // The three stops fall in a straight line: with alpha 1 the opacity is 0.55 at 45% of the
    // radius and 0 at the rim, so the disc has no visible edge.
    cairo_pattern_add_color_stop_rgba(p, 0.45, c.r, c.g, c.b, alpha * 0.55);
    cairo_pattern_add_color_stop_rgba(p, 1, c.r, c.g, c.b, 0);
    cairo_set_source(cr, p);
    cairo_arc(cr, x, y, radius, 0, 2 * kPi);
    cairo_fill(cr);
    // Gives up this function's reference only; the context keeps its own for as long as the
    // pattern is its source.
    cairo_pattern_destroy(p);
}

// Adds the outline to the path and paints nothing; the caller sets the colour and fills. Both
// radii must be non-zero, because a zero scale gives cairo a matrix it cannot invert and puts the
// context in an error state.
void ellipse(cairo_t* cr, double x, double y, double rx, double ry, double angle) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, angle);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    // Restoring brings back the old matrix but keeps the path, which cairo does not save with the
    // state. The unit circle stays stretched and turned, while later line widths are not distorted
    // by the scale.
    cairo_restore(cr);
}

// --- Motifs: one element centred on (x, y) of size s ---

void firework(cairo_t* cr, double x, double y, double s, Rgb c, Random& random) {
    // Gives 18 to 27 rays, as the draw stays below 1 and int() cuts the product to 0 to 9.
    const int rays = 18 + int(random.next() * 10);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int i = 0; i < rays; ++i) {
        // The jitter is at most 0.05 radians each way, while 27 rays stand about 0.23 apart, so
        // neighbouring rays cannot cross.
        const double a = 2 * kPi * i / rays + random.between(-0.05, 0.05);
        const double inner = s * 0.15, outer = s * random.between(0.75, 1.0);
        // The floor stops very small motifs from getting hairlines too thin to show. At the
        // smallest size scatter uses, 12.8 points, the width is 0.256 and the floor does not act.
        cairo_set_line_width(cr, std::max(0.2, s * 0.02));
        setColour(cr, c, 0.9);
        cairo_move_to(cr, x + inner * std::cos(a), y + inner * std::sin(a));
        cairo_line_to(cr, x + outer * std::cos(a), y + outer * std::sin(a));
        cairo_stroke(cr);
        // A near-white spark on the ray's tip. It changes the source, which is why the ray colour
        // is set again at every turn of the loop.
        setColour(cr, {1, 1, 0.9}, 0.95);
        cairo_arc(cr, x + outer * std::cos(a), y + outer * std::sin(a), s * 0.035, 0, 2 * kPi);
        cairo_fill(cr);
    }
    // Painted last so that it covers the inner ends of the rays: they start at 0.15 s and the glow
    // reaches 0.45 s.
    glow(cr, x, y, s * 0.45, c, 0.6);
}

// Five ellipses with their long axes pointing outwards. Centred at 0.32 s with a half-length of
// 0.3 s, they run from 0.02 s to 0.62 s, and the middle disc of 0.14 s hides where they meet.
void flower(cairo_t* cr, double x, double y, double s, Rgb c, Random& random) {
    // Half a turn is enough to reach every orientation, since a five-petalled shape repeats after
    // 72 degrees.
    const double turn = random.next() * kPi;
    for (int i = 0; i < 5; ++i) {
        const double a = turn + 2 * kPi * i / 5;
        ellipse(cr, x + s * 0.32 * std::cos(a), y + s * 0.32 * std::sin(a), s * 0.3, s * 0.18, a);
        setColour(cr, c, 0.85);
        // Each petal is filled by itself, so where two overlap the translucent colour builds up
        // and the petals stay distinguishable.
        cairo_fill(cr);
    }
    cairo_arc(cr, x, y, s * 0.14, 0, 2 * kPi);
    setColour(cr, {1.0, 0.86, 0.35}, 0.95);
    cairo_fill(cr);
}

// Like flower, but with round petals: their centres are about 0.33 s apart and their radius is
// 0.22 s, so neighbours overlap into a closed ring that reaches 0.5 s.
void blossom(cairo_t* cr, double x, double y, double s, Rgb c, Random& random) {
    const double turn = random.next() * kPi;
    for (int i = 0; i < 5; ++i) {
        const double a = turn + 2 * kPi * i / 5;
        cairo_arc(cr, x + s * 0.28 * std::cos(a), y + s * 0.28 * std::sin(a), s * 0.22, 0, 2 * kPi);
        setColour(cr, c, 0.9);
        cairo_fill(cr);
    }
    cairo_arc(cr, x, y, s * 0.1, 0, 2 * kPi);
    setColour(cr, {0.95, 0.8, 0.3}, 1);
    cairo_fill(cr);
}

// The outline starts at the pointed end, climbs one side, dips into a small notch (0.38 s between
// two points at 0.5 s) and returns down the other side as a mirror image. It is drawn about the
// origin so that the rotation turns it in place.
void petal(cairo_t* cr, double x, double y, double s, Rgb c, Random& random) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, random.next() * 2 * kPi);
    cairo_move_to(cr, 0, s * 0.5);
    cairo_curve_to(cr, -s * 0.45, s * 0.1, -s * 0.25, -s * 0.45, -s * 0.06, -s * 0.5);
    cairo_line_to(cr, 0, -s * 0.38);
    cairo_line_to(cr, s * 0.06, -s * 0.5);
    cairo_curve_to(cr, s * 0.25, -s * 0.45, s * 0.45, s * 0.1, 0, s * 0.5);
    cairo_close_path(cr);
    setColour(cr, c, 0.85);
    cairo_fill(cr);
    cairo_restore(cr);
}

// The wings are built about the origin, so the tilt of up to 0.6 radians either way turns the
// whole insect. The body comes last to cover the inner ends of the wings.
void butterfly(cairo_t* cr, double x, double y, double s, Rgb c, Random& random) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, random.between(-0.6, 0.6));
    // The sign mirrors a wing: both its x offset and its angle change with side, so the left and
    // right halves match.
    for (int side : {-1, 1}) {
        ellipse(cr, side * s * 0.26, -s * 0.16, s * 0.26, s * 0.2, side * 0.5);
        setColour(cr, c, 0.85);
        cairo_fill(cr);
        ellipse(cr, side * s * 0.2, s * 0.18, s * 0.17, s * 0.14, -side * 0.4);
        setColour(cr, c, 0.7);
        cairo_fill(cr);
    }
    ellipse(cr, 0, 0, s * 0.04, s * 0.3, 0);
    setColour(cr, {0.2, 0.15, 0.15}, 0.9);
    cairo_fill(cr);
    cairo_restore(cr);
}

// The generator is unnamed because the shape has no variation; the parameter remains so that the
// function fits the Motif signature.
void balloon(cairo_t* cr, double x, double y, double s, Rgb c, Random&) {
    ellipse(cr, x, y, s * 0.34, s * 0.42, 0);
    setColour(cr, c, 0.9);
    cairo_fill(cr);
    ellipse(cr, x - s * 0.12, y - s * 0.16, s * 0.07, s * 0.11, 0.4);
    setColour(cr, {1, 1, 1}, 0.6);
    cairo_fill(cr);
    // Here the floor does act: 0.015 s falls below 0.2 once s is under about 13.3, and scatter
    // goes down to 12.8.
    cairo_set_line_width(cr, std::max(0.2, s * 0.015));
    setColour(cr, {0.85, 0.85, 0.85}, 0.8);
    cairo_move_to(cr, x, y + s * 0.42);
    // The string leaves the balloon's lowest point and swings left, then right, ending 1.1 s below
    // the centre, so the motif reaches well past its nominal size.
    cairo_curve_to(cr, x - s * 0.1, y + s * 0.7, x + s * 0.1, y + s * 0.85, x, y + s * 1.1);
    cairo_stroke(cr);
}

// The head points to negative x: the eye sits at -0.2 s and the tail fin spans 0.3 s to 0.62 s.
// The fin starts inside the body, which ends at 0.36 s, so no gap shows.
void fish(cairo_t* cr, double x, double y, double s, Rgb c, Random& random) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, random.between(-0.5, 0.5) + (random.next() < 0.5 ? kPi : 0));
    ellipse(cr, 0, 0, s * 0.36, s * 0.2, 0);
    setColour(cr, c, 0.9);
    cairo_fill(cr);
    cairo_move_to(cr, s * 0.3, 0);
    cairo_line_to(cr, s * 0.62, -s * 0.22);
    cairo_line_to(cr, s * 0.55, 0);
    cairo_line_to(cr, s * 0.62, s * 0.22);
    cairo_close_path(cr);
    setColour(cr, c, 0.7);
    cairo_fill(cr);
    cairo_arc(cr, -s * 0.2, -s * 0.04, s * 0.035, 0, 2 * kPi);
    setColour(cr, {0.1, 0.1, 0.1}, 0.9);
    cairo_fill(cr);
    cairo_restore(cr);
    // Drawn after the restore, so the bubbles rise straight up however the fish is turned. They
    // grow as they go: the first is 0.3 s up with radius 0.04 s, the third 0.8 s up with radius
    // 0.08 s.
    for (int i = 0; i < 3; ++i) {
        cairo_arc(cr, x - s * 0.5 - i * s * 0.15, y - s * (0.3 + i * 0.25), s * (0.04 + 0.02 * i),
                  0, 2 * kPi);
        setColour(cr, {0.85, 0.95, 1}, 0.6);
        cairo_set_line_width(cr, std::max(0.2, s * 0.012));
        cairo_stroke(cr);
    }
}

void jellyfish(cairo_t* cr, double x, double y, double s, Rgb c, Random&) {
    // Because y grows downwards, the arc from pi to 2 pi is the upper half of the circle; closing
    // the path adds the flat underside.
    cairo_arc(cr, x, y, s * 0.32, kPi, 2 * kPi);
    cairo_close_path(cr);
    setColour(cr, c, 0.7);
    cairo_fill(cr);
    cairo_set_line_width(cr, std::max(0.2, s * 0.025));
    // Five tentacles from -0.24 s to 0.24 s, which keeps their roots under the bell of radius 0.32
    // s.
    for (int i = -2; i <= 2; ++i) {
        const double tx = x + i * s * 0.12;
        cairo_move_to(cr, tx, y);
        cairo_curve_to(cr, tx - s * 0.08, y + s * 0.25, tx + s * 0.08, y + s * 0.45, tx,
                       y + s * 0.7);
        setColour(cr, c, 0.55);
        cairo_stroke(cr);
    }
}

// The cap spans 0.38 s to 0.29 s above the centre, so it just overlaps the ball, whose top is at
// 0.3 s. The thread then runs from the cap up to 0.9 s.
void ornament(cairo_t* cr, double x, double y, double s, Rgb c, Random&) {
    cairo_arc(cr, x, y, s * 0.3, 0, 2 * kPi);
    setColour(cr, c, 0.92);
    cairo_fill(cr);
    cairo_rectangle(cr, x - s * 0.08, y - s * 0.38, s * 0.16, s * 0.09);
    setColour(cr, {0.85, 0.72, 0.3}, 1);
    cairo_fill(cr);
    cairo_set_line_width(cr, std::max(0.2, s * 0.015));
    cairo_move_to(cr, x, y - s * 0.38);
    cairo_line_to(cr, x, y - s * 0.9);
    setColour(cr, {0.85, 0.72, 0.3}, 0.8);
    cairo_stroke(cr);
    ellipse(cr, x - s * 0.1, y - s * 0.1, s * 0.07, s * 0.05, -0.6);
    setColour(cr, {1, 1, 1}, 0.6);
    cairo_fill(cr);
}

void heart(cairo_t* cr, double x, double y, double s, Rgb c, Random& random) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, random.between(-0.4, 0.4));
    // Starts at the lower tip, rises over the left lobe to the dip at -0.2 s, and comes back over
    // the right lobe with the same control points mirrored in x.
    cairo_move_to(cr, 0, s * 0.35);
    cairo_curve_to(cr, -s * 0.55, -s * 0.05, -s * 0.3, -s * 0.5, 0, -s * 0.2);
    cairo_curve_to(cr, s * 0.3, -s * 0.5, s * 0.55, -s * 0.05, 0, s * 0.35);
    cairo_close_path(cr);
    setColour(cr, c, 0.9);
    cairo_fill(cr);
    cairo_restore(cr);
}

void drop(cairo_t* cr, double x, double y, double s, Rgb c, Random&) {
    cairo_arc(cr, x, y, s * 0.3, 0, 2 * kPi);
    setColour(cr, c, 0.5);
    cairo_fill(cr);
    // cairo_fill has emptied the path, so the circle is built a second time for the rim.
    cairo_arc(cr, x, y, s * 0.3, 0, 2 * kPi);
    cairo_set_line_width(cr, std::max(0.2, s * 0.03));
    setColour(cr, {1, 1, 1}, 0.6);
    cairo_stroke(cr);
    ellipse(cr, x - s * 0.1, y - s * 0.12, s * 0.08, s * 0.05, -0.7);
    setColour(cr, {1, 1, 1}, 0.85);
    cairo_fill(cr);
}

// Half a turn covers every orientation of an ellipse. At half opacity, leaves that overlap darken
// one another on a light ground.
void leafShadow(cairo_t* cr, double x, double y, double s, Rgb c, Random& random) {
    ellipse(cr, x, y, s * 0.45, s * 0.2, random.next() * kPi);
    setColour(cr, c, 0.5);
    cairo_fill(cr);
}

void bokeh(cairo_t* cr, double x, double y, double s, Rgb c, Random&) {
    glow(cr, x, y, s * 0.5, c, 0.85);
}

// Each arm is a thin kite: from the centre to a shoulder 0.08 s out at 45 degrees, to the tip at
// 0.5 s, and back over the other shoulder. Neighbouring arms share a shoulder, so the four close
// up into one star.
void sparkle(cairo_t* cr, double x, double y, double s, Rgb c, Random&) {
    for (int i = 0; i < 4; ++i) {
        const double a = i * kPi / 2;
        cairo_move_to(cr, x, y);
        cairo_line_to(cr, x + s * 0.08 * std::cos(a + kPi / 4),
                      y + s * 0.08 * std::sin(a + kPi / 4));
        cairo_line_to(cr, x + s * 0.5 * std::cos(a), y + s * 0.5 * std::sin(a));
        cairo_line_to(cr, x + s * 0.08 * std::cos(a - kPi / 4),
                      y + s * 0.08 * std::sin(a - kPi / 4));
        cairo_close_path(cr);
    }
    // All four arms are filled as one path; filling them singly would leave faint seams along the
    // edges they share.
    setColour(cr, c, 0.95);
    cairo_fill(cr);
    glow(cr, x, y, s * 0.3, c, 0.7);
}

using Motif = void (*)(cairo_t*, double, double, double, Rgb, Random&);

// Links a name prefix to a motif and a palette. The order of the entries matters, because themeOf
// takes the first one that fits.
struct Theme {
    const char* prefix;  // the look's name starts with this
    Motif motif;         // nullptr: a plain texture (washes, vignettes, borders)
    // Must hold at least one colour: plain reads the first entry unconditionally and scatter takes
    // a remainder by the size.
    std::vector<Rgb> colours;
};

// Built on first use and kept until the program ends, so references into it stay valid. The empty
// prefix fits every name and has to stay last; names such as "lofi", "hefe" or "toy" end up there.
// A more specific prefix must stand before a shorter one that it begins with.
const std::vector<Theme>& themes() {
    static const std::vector<Theme> all = {
        {"hanabi", firework, {{1, 0.45, 0.35}, {1, 0.85, 0.3}, {0.55, 0.75, 1}, {0.95, 0.5, 0.9}}},
        {"light", bokeh, {{1, 0.75, 0.45}, {1, 0.55, 0.6}, {0.95, 0.9, 0.6}, {0.7, 0.8, 1}}},
        {"flower", flower, {{0.98, 0.6, 0.7}, {1, 0.85, 0.9}, {0.95, 0.75, 0.4}, {0.8, 0.6, 0.95}}},
        {"Flower", flower, {{0.98, 0.55, 0.65}, {1, 0.9, 0.95}, {0.9, 0.7, 1}}},
        {"butterfly", butterfly, {{0.55, 0.7, 1}, {1, 0.7, 0.4}, {0.95, 0.55, 0.8}}},
        {"balloon", balloon, {{1, 0.4, 0.4}, {0.4, 0.7, 1}, {1, 0.85, 0.35}, {0.5, 0.85, 0.55}}},
        {"goldfish", fish, {{1, 0.45, 0.2}, {1, 0.3, 0.25}, {1, 0.75, 0.4}}},
        {"jellyfish", jellyfish, {{0.6, 0.8, 1}, {0.85, 0.7, 1}, {0.6, 1, 0.95}}},
        {"Ornaments", ornament, {{0.9, 0.2, 0.25}, {0.2, 0.6, 0.35}, {0.95, 0.8, 0.3}}},
        {"ume", blossom, {{0.95, 0.45, 0.6}, {1, 0.9, 0.92}, {0.85, 0.3, 0.45}}},
        {"sakura", petal, {{1, 0.75, 0.82}, {1, 0.88, 0.9}, {0.95, 0.6, 0.72}}},
        {"st_valentine", heart, {{0.95, 0.25, 0.4}, {1, 0.6, 0.7}, {0.85, 0.15, 0.3}}},
        {"line", sparkle, {{1, 0.95, 0.7}, {0.8, 0.9, 1}, {1, 0.8, 0.9}}},
        {"kokage", leafShadow, {{0.25, 0.35, 0.2}, {0.35, 0.45, 0.25}, {0.95, 0.95, 0.75}}},
        {"waterdrop", drop, {{0.7, 0.85, 1}, {0.85, 0.95, 1}}},
        {"060_twinklepink", sparkle, {{1, 0.55, 0.75}, {1, 0.8, 0.9}, {0.95, 0.45, 0.7}}},
        {"silhouette", nullptr, {{0.15, 0.1, 0.2}, {1, 0.6, 0.4}, {0.45, 0.3, 0.55}}},
        {"kogen", nullptr, {{0.55, 0.8, 0.55}, {1, 0.95, 0.75}, {0.55, 0.75, 1}}},
        {"color", nullptr, {{1, 0.5, 0.45}, {0.45, 0.7, 1}, {0.95, 0.85, 0.4}, {0.7, 0.5, 0.9}}},
        {"pink", nullptr, {{1, 0.35, 0.7}, {1, 0.7, 0.85}}},
        {"blue", nullptr, {{0.25, 0.5, 1}, {0.6, 0.8, 1}}},
        {"red", nullptr, {{1, 0.25, 0.25}, {1, 0.6, 0.5}}},
        {"cool", nullptr, {{0.4, 0.65, 0.95}, {0.75, 0.9, 1}}},
        {"warm", nullptr, {{1, 0.7, 0.4}, {1, 0.85, 0.6}}},
        {"sepia", nullptr, {{0.75, 0.55, 0.35}, {0.95, 0.85, 0.65}}},
        {"monochrome", nullptr, {{0.5, 0.5, 0.5}, {0.85, 0.85, 0.85}}},
        {"vintage", nullptr, {{0.9, 0.75, 0.5}, {0.6, 0.45, 0.35}}},
        {"074_Fantasy", nullptr, {{0.8, 0.6, 1}, {1, 0.75, 0.9}, {0.6, 0.85, 1}}},
        {"sweets", nullptr, {{1, 0.75, 0.85}, {1, 0.9, 0.7}}},
        {"romance", nullptr, {{1, 0.6, 0.7}, {1, 0.85, 0.8}}},
        {"walden", nullptr, {{0.95, 0.9, 0.6}, {0.7, 0.85, 0.7}}},
        {"delicious", nullptr, {{1, 0.7, 0.35}, {1, 0.9, 0.6}}},
        {"", nullptr, {{1, 0.8, 0.6}, {0.7, 0.8, 0.95}, {0.9, 0.6, 0.7}}},
    };
    return all;
}

// Case matters, hence separate entries for "flower" and "Flower". The returned reference points
// into the static table and need not be copied.
const Theme& themeOf(const std::string& name) {
    for (const auto& theme : themes()) {
        // Searching backwards from position 0 can match only at the very start, so this is a
        // "starts with" test that does not scan the rest of the name.
        if (name.rfind(theme.prefix, 0) == 0)
            return theme;
    }
    return themes().back();
}

// The ground a role starts from.
void ground(cairo_t* cr, Role role, double side) {
    switch (role) {
        case Role::Light:
            cairo_set_source_rgb(cr, 0, 0, 0);
            break;
        case Role::Shade:
            cairo_set_source_rgb(cr, 1, 1, 1);
            break;
        case Role::Tone:
            cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
            break;
        // Nothing is painted for these two, so the picture keeps whatever the context started
        // with; the fill below belongs to the opaque grounds.
        case Role::Decor:
        case Role::Veil:
            return;
    }
    cairo_rectangle(cr, 0, 0, side, side);
    cairo_fill(cr);
}

// Where motifs go: anywhere, or along the edges for a face variant.
std::pair<double, double> placement(Random& random, double side, bool face) {
    // Values in braces are evaluated from left to right, so x is drawn before y with any compiler
    // and the picture stays repeatable.
    if (!face)
        return {random.between(0, side), random.between(0, side)};
    // The band is a fifth of the side, 32 of 160 points. It bounds the centre of the motif only; a
    // large motif can still reach further inwards.
    const double band = side * 0.2;
    const double along = random.between(0, side);
    const double across = random.between(0, band);
    // Picks top, bottom, left or right with equal chance; the default stands for 3, the highest
    // value the draw can give. A face variant uses three draws per place where the other kind uses
    // two.
    switch (int(random.next() * 4)) {
        case 0:
            return {along, across};
        case 1:
            return {along, side - across};
        case 2:
            return {across, along};
        default:
            return {side - across, along};
    }
}

// Motifs scattered over the picture, drawn for the role.
void scatter(cairo_t* cr, const Theme& theme, Role role, double side, bool face, Random& random) {
    // Decor gets fewer motifs than the other roles, which leaves more of the clear ground open.
    const int count = role == Role::Decor ? 10 : 14;
    for (int i = 0; i < count; ++i) {
        // The draws come in a fixed order: place, size, colour, then whatever the motif takes for
        // itself. Moving one of these lines gives every scattered picture a new layout.
        const auto [x, y] = placement(random, side, face);
        // Between 12.8 and 32 points on the 160-point picture. Motifs treat this as a scale and
        // not as a strict bound.
        const double size = side * random.between(0.08, 0.2);
        // With four colours a draw of 0.9 gives 3.6, which is cut to index 3. The remainder keeps
        // the index inside the palette whatever the product comes to.
        Rgb c = theme.colours[std::size_t(random.next() * double(theme.colours.size())) %
                              theme.colours.size()];
        // Shade lifts each component into 0.55 to 1, so multiplying with it tints without turning
        // black: 0.2 becomes 0.64. Tone squeezes into 0.3 to 0.8, near its grey ground: 0.2
        // becomes 0.4. The other roles use the palette as it is.
        if (role == Role::Shade)
            c = {0.55 + 0.45 * c.r, 0.55 + 0.45 * c.g, 0.55 + 0.45 * c.b};
        else if (role == Role::Tone)
            c = {0.3 + 0.5 * c.r, 0.3 + 0.5 * c.g, 0.3 + 0.5 * c.b};
        // The pointer is called without a check; drawTexture comes here only for themes that have
        // a motif.
        theme.motif(cr, x, y, size, c, random);
    }
}

// A plain texture: a colour wash for tones, corner glows for lights, a vignette for shades,
// a thin border with a corner accent for decors, a faint glow for veils.
void plain(cairo_t* cr, const Theme& theme, Role role, double side, bool face, Random& random) {
    const Rgb a = theme.colours[0];
    // Falls back to the first colour when the palette has just one, so both names can be used in
    // every branch.
    const Rgb b = theme.colours[theme.colours.size() > 1 ? 1 : 0];
    switch (role) {
        case Role::Tone: {
            // The wash crosses the centre in a random direction. Its ends lie 112 points from the
            // middle, and beyond them cairo carries on the end colours, so the corners, about 113
            // points out, are covered too.
            const double angle = random.next() * 2 * kPi;
            const double cx = side / 2, cy = side / 2, r = side * 0.7;
            cairo_pattern_t* p =
                cairo_pattern_create_linear(cx - r * std::cos(angle), cy - r * std::sin(angle),
                                            cx + r * std::cos(angle), cy + r * std::sin(angle));
            cairo_pattern_add_color_stop_rgba(p, 0, a.r * 0.8, a.g * 0.8, a.b * 0.8, 0.8);
            // Fully transparent in the middle, so the grey ground shows through between the two
            // tinted ends.
            cairo_pattern_add_color_stop_rgba(p, 0.5, 0.5, 0.5, 0.5, 0);
            cairo_pattern_add_color_stop_rgba(p, 1, b.r * 0.6, b.g * 0.6, b.b * 0.6, 0.8);
            cairo_set_source(cr, p);
            cairo_paint(cr);
            cairo_pattern_destroy(p);
            break;
        }
        case Role::Light: {
            for (int i = 0; i < 3; ++i) {
                // The centre sits on the left or right edge, so half of each glow falls outside
                // and it looks like light leaking in. The colours go a, b, a.
                const double x = random.next() < 0.5 ? 0 : side;
                const double y = random.between(0, side);
                glow(cr, x, y, side * random.between(0.35, 0.6), i % 2 ? b : a, 0.75);
            }
            break;
        }
        case Role::Shade: {
            // The tint is clear within 48 points of the centre and would be solid at 120. The
            // middle of an edge, at 80, gets about 44% and a corner, at about 113, about 90%, so
            // even the corners stay slightly open.
            const double cx = side / 2, cy = side / 2;
            cairo_pattern_t* p =
                cairo_pattern_create_radial(cx, cy, side * 0.3, cx, cy, side * 0.75);
            cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 0);
            cairo_pattern_add_color_stop_rgba(p, 1, a.r * 0.55, a.g * 0.55, a.b * 0.55, 1);
            cairo_set_source(cr, p);
            cairo_paint(cr);
            cairo_pattern_destroy(p);
            break;
        }
        case Role::Decor: {
            // Gives 4.8 points, or 8 for a face variant. The line is centred on a rectangle inset
            // by its own width, so it covers 0.5 w to 1.5 w and leaves a clear margin of half a
            // line outside it.
            const double w = side * (face ? 0.05 : 0.03);
            cairo_set_line_width(cr, w);
            setColour(cr, b, 0.85);
            cairo_rectangle(cr, w, w, side - 2 * w, side - 2 * w);
            cairo_stroke(cr);
            glow(cr, side * 0.1, side * 0.1, side * 0.25, a, 0.5);
            break;
        }
        case Role::Veil:
            // Centred a little above the middle. The radius of 96 points exceeds the 80 to the
            // side edges, so the glow runs out of the picture sideways instead of ending in a
            // visible disc.
            glow(cr, side * 0.5, side * 0.45, side * 0.6, a, 0.35);
            break;
    }
}

// The silhouette and highland sets have their own scenery at the bottom and in the sky.
void scenery(cairo_t* cr, const Theme& theme, Role role, double side, bool face, Random& random) {
    // The plain texture goes underneath and must come first, or it would tint the skyline. It also
    // uses draws for some roles, so the skyline's shape depends on the role as well as on the
    // name.
    plain(cr, theme, role, side, face, random);
    // These two roles keep the plain texture alone, without the dark skyline below.
    if (role == Role::Light || role == Role::Veil)
        return;
    // Shade takes a pale grey because multiplying with the dark ink would blacken the foot of the
    // photo; Tone keeps the dark ink but at half opacity.
    const Rgb ink = role == Role::Shade ? Rgb{0.7, 0.7, 0.75} : Rgb{0.12, 0.1, 0.16};
    setColour(cr, ink, role == Role::Tone ? 0.5 : 0.9);
    cairo_move_to(cr, 0, side);
    double x = 0;
    // Each turn adds a flat top, and the jump to the next height makes an upright step. Widths are
    // at least 8 points, so the loop ends within 20 turns. The last block may pass the right edge,
    // where the overhang and the line closing it lie outside the picture.
    while (x < side) {
        // Heights run from 12.8 to 40 points, or 6.4 to 19.2 for a face variant, which keeps the
        // skyline lower there.
        const double h = side * random.between(face ? 0.04 : 0.08, face ? 0.12 : 0.25);
        const double w = side * random.between(0.05, 0.14);
        cairo_line_to(cr, x, side - h);
        cairo_line_to(cr, x + w, side - h);
        x += w;
    }
    cairo_line_to(cr, side, side);
    cairo_close_path(cr);
    cairo_fill(cr);
}

// Compares whole words with case, using the spellings of the texture list. For example,
// "colour-burn" gives Shade.
Role roleOf(const std::string& blend) {
    if (blend == "screen" || blend == "lighten" || blend == "colour-dodge")
        return Role::Light;
    if (blend == "multiply" || blend == "colour-burn")
        return Role::Shade;
    if (blend == "soft-light" || blend == "overlay" || blend == "hard-light")
        return Role::Tone;
    if (blend == "alpha-mix")
        return Role::Veil;
    // Takes "normal" and also any word not listed above, so a misspelt blend quietly becomes a
    // decor picture on a clear ground.
    return Role::Decor;
}

// The look's own name: without folder, face mark and the rest.
std::string lookName(const std::string& picture) {
    // Cuts through the first slash and nothing else: "face/hanabi_3_filter01.png" becomes
    // "hanabi_3_filter01.png". The "_3_" has to survive for drawTexture to find it, and the folder
    // has no part in the seed.
    std::string name =
        picture.substr(picture.find('/') == std::string::npos ? 0 : picture.find('/') + 1);
    return name;
}

// The size enters through the scale alone. Generator, theme and layout come from the name, which
// is how the full picture and its thumbnail agree.
void drawTexture(Context& context, Size size, const std::string& picture, Role role) {
    const std::string name = lookName(picture);
    // Both underscores are needed: "flower3_filter01.png" has a 3 but is no face variant, while
    // "flower3_3_filter01.png" is.
    const bool face = name.find("_3_") != std::string::npos;
    // Made afresh for every drawing; a generator shared between calls would make a picture depend
    // on what was drawn before it. The seed includes the layer number, so the layers of one look
    // differ in layout.
    Random random(name);
    const Theme& theme = themeOf(name);
    // The lambda refers to the locals above by reference, so it has to be run before this function
    // returns.
    context.drawWith([&](cairo_t* cr) {
        // Drawn in the full picture's points, whatever size is asked.
        cairo_scale(cr, size.width / kFullSide, size.height / kFullSide);
        // The ground is opaque for three of the roles and would hide anything painted before it.
        ground(cr, role, kFullSide);
        // This test is what guards the motif call in scatter. Themes without a motif are then told
        // apart by comparing prefix text, so renaming "silhouette" or "kogen" in the table also
        // means changing it here.
        if (theme.motif)
            scatter(cr, theme, role, kFullSide, face, random);
        else if (std::string(theme.prefix) == "silhouette" || std::string(theme.prefix) == "kogen")
            scenery(cr, theme, role, kFullSide, face, random);
        else
            plain(cr, theme, role, kFullSide, face, random);
    });
}

// Every overlay picture of the looks, with the blend it is used with: the catalogue's
// (package files, "normal/…" and "face/…", go under "catalogue/"), the static filters'
// and those of the shipped list.
const char* const kTextures[] = {
    "Ornaments_3_filter01.png screen",
    "Ornaments_3_filter02.png normal",
    "Ornaments_3_filter03.png lighten",
    "Ornaments_filter01.png screen",
    "Ornaments_filter02.png normal",
    "Ornaments_filter03.png lighten",
    "balloon_3_filter01.png screen",
    "balloon_3_filter02.png normal",
    "balloon_filter01.png screen",
    "balloon_filter02.png normal",
    "beauty_filter01.png alpha-mix",
    "butterfly_3_filter02.png screen",
    "butterfly_3_filter03.png normal",
    "butterfly_3_filter05.png soft-light",
    "butterfly_filter01.png lighten",
    "butterfly_filter02.png screen",
    "butterfly_filter03.png normal",
    "butterfly_filter04.png screen",
    "butterfly_filter05.png soft-light",
    "color_filter01.png overlay",
    "color_filter02-1.png screen",
    "color_filter02-2.png screen",
    "color_filter02-3.png screen",
    "cool_filter01.png hard-light",
    "cool_filter02.png normal",
    "delicious_filter01.png overlay",
    "face/Flower10_3_filter01.png normal",
    "face/butterfly02_3_filter01.png soft-light",
    "face/butterfly02_3_filter02.png normal",
    "face/butterfly02_3_filter03.png screen",
    "face/hanabi3_3_filter01.png lighten",
    "face/hanabi3_3_filter02.png screen",
    "face/hanabi_3_filter01.png screen",
    "face/kokage_3_filter01.png soft-light",
    "face/kokage_3_filter02.png colour-dodge",
    "face/kokage_3_filter03.png screen",
    "face/sakura_3_filter01.png normal",
    "face/sakura_3_filter02.png screen",
    "face/waterdrop_3_filter01.png screen",
    "face/waterdrop_3_filter02.png overlay",
    "face/waterdrop_3_filter03.png overlay",
    "flower1_3_filter01.png screen",
    "flower1_3_filter02.png normal",
    "flower1_3_filter03.png screen",
    "flower1_filter01.png screen",
    "flower1_filter02.png normal",
    "flower1_filter03.png screen",
    "flower2_3_filter01.png lighten",
    "flower2_3_filter02.png normal",
    "flower2_filter01.png lighten",
    "flower2_filter02.png normal",
    "flower2_filter03.png screen",
    "flower3_3_filter01.png screen",
    "flower3_3_filter02.png normal",
    "flower3_filter01.png screen",
    "flower3_filter02.png normal",
    "flower4_3_filter01.png soft-light",
    "flower4_3_filter03.png screen",
    "flower4_3_filter04.png normal",
    "flower4_3_filter05.png screen",
    "flower4_3_filter06.png normal",
    "flower4_3_filter07.png screen",
    "flower4_filter01.png soft-light",
    "flower4_filter02.png lighten",
    "flower4_filter03.png screen",
    "flower4_filter04.png normal",
    "flower4_filter05.png screen",
    "flower4_filter06.png normal",
    "flower4_filter07.png screen",
    "flower5_3_filter01.png soft-light",
    "flower5_3_filter02.png screen",
    "flower5_3_filter03.png normal",
    "flower5_3_filter04.png screen",
    "flower5_3_filter05.png soft-light",
    "flower5_filter01.png soft-light",
    "flower5_filter02.png screen",
    "flower5_filter03.png normal",
    "flower5_filter04.png screen",
    "flower5_filter05.png soft-light",
    "flower6_3_filter01.png screen",
    "flower6_3_filter02.png normal",
    "flower6_3_filter04.png screen",
    "flower6_filter01.png screen",
    "flower6_filter02.png normal",
    "flower6_filter03.png soft-light",
    "flower6_filter04.png screen",
    "flower7_3_filter01.png normal",
    "flower7_3_filter02.png soft-light",
    "flower7_3_filter03.png screen",
    "flower7_filter01.png normal",
    "flower7_filter02.png soft-light",
    "flower7_filter03.png screen",
    "flower8_3_filter01.png lighten",
    "flower8_3_filter02.png screen",
    "flower8_3_filter03.png normal",
    "flower8_filter01.png lighten",
    "flower8_filter02.png screen",
    "flower8_filter03.png normal",
    "flower9_3_filter01.png lighten",
    "flower9_3_filter02.png screen",
    "flower9_3_filter03.png normal",
    "flower9_filter01.png lighten",
    "flower9_filter02.png screen",
    "flower9_filter03.png normal",
    "goldfish1_3_filter01.png screen",
    "goldfish1_3_filter02.png normal",
    "goldfish1_3_filter03.png screen",
    "goldfish1_filter01.png screen",
    "goldfish1_filter02.png normal",
    "goldfish1_filter03.png screen",
    "goldfish1_filter04.png multiply",
    "goldfish2_3_filter01.png soft-light",
    "goldfish2_3_filter02.png normal",
    "goldfish2_3_filter03.png screen",
    "goldfish2_filter01.png soft-light",
    "goldfish2_filter02.png normal",
    "goldfish2_filter03.png screen",
    "hanabi1_3_filter01.png lighten",
    "hanabi1_filter01.png lighten",
    "hanabi1_filter02.png screen",
    "hanabi2_3_filter01.png screen",
    "hanabi2_filter01.png screen",
    "hefe_filter01.png multiply",
    "jellyfish_3_filter01.png normal",
    "jellyfish_3_filter02.png screen",
    "jellyfish_3_filter03.png soft-light",
    "jellyfish_3_filter04.png screen",
    "jellyfish_filter01.png normal",
    "jellyfish_filter02.png screen",
    "jellyfish_filter03.png soft-light",
    "jellyfish_filter04.png screen",
    "kogen_3_filter01.png overlay",
    "kogen_3_filter02.png normal",
    "kogen_3_filter03.png screen",
    "kogen_filter01.png overlay",
    "kogen_filter02.png normal",
    "kogen_filter03-1.png screen",
    "kogen_filter03-2.png screen",
    "light1_3_filter01.png lighten",
    "light1_3_filter02.png screen",
    "light1_filter01.png lighten",
    "light1_filter02.png screen",
    "light2_3_filter01.png screen",
    "light2_filter01.png screen",
    "light3_3_filter01.png lighten",
    "light3_3_filter02.png overlay",
    "light3_3_filter03.png screen",
    "light3_filter01.png lighten",
    "light3_filter02.png overlay",
    "light3_filter03.png screen",
    "light4_3_filter01.png screen",
    "light4_filter01.png screen",
    "line_3_filter01.png screen",
    "line_3_filter02.png normal",
    "line_3_filter03.png screen",
    "line_filter01.png screen",
    "line_filter02.png normal",
    "line_filter03.png screen",
    "lofi_filter01.png screen",
    "lofi_filter02.png normal",
    "monochrome_filter01.png multiply",
    "monochrome_filter02.png normal",
    "normal/Flower10_filter01.png normal",
    "normal/blue_filter01.png multiply",
    "normal/blue_filter02.png colour-burn",
    "normal/blue_filter03.png colour-burn",
    "normal/blue_filter04.png overlay",
    "normal/brannan_filter01.png screen",
    "normal/brannan_filter02.png colour-burn",
    "normal/butterfly02_filter01.png soft-light",
    "normal/butterfly02_filter02.png normal",
    "normal/butterfly02_filter03.png screen",
    "normal/hanabi3_filter01.png lighten",
    "normal/hanabi3_filter02.png screen",
    "normal/hanabi_filter01.png screen",
    "normal/kokage_filter01.png soft-light",
    "normal/kokage_filter02.png colour-dodge",
    "normal/kokage_filter03.png multiply",
    "normal/pink_filter01.png multiply",
    "normal/pink_filter02.png colour-burn",
    "normal/pink_filter03.png colour-burn",
    "normal/pink_filter04.png normal",
    "normal/red_filter01.png multiply",
    "normal/red_filter02.png colour-burn",
    "normal/red_filter03.png colour-burn",
    "normal/romance_filter01.png normal",
    "normal/romance_filter02.png multiply",
    "normal/romance_filter03.png lighten",
    "normal/romance_filter04.png screen",
    "normal/sakura_filter01.png normal",
    "normal/sakura_filter02.png screen",
    "normal/sutro_filter01.png lighten",
    "normal/sutro_filter02.png soft-light",
    "normal/sutro_filter03.png multiply",
    "normal/walden_filter01.png screen",
    "normal/walden_filter02.png multiply",
    "normal/waterdrop_filter01.png screen",
    "normal/waterdrop_filter02.png overlay",
    "normal/waterdrop_filter03.png overlay",
    "sepia_filter01.png soft-light",
    "sepia_filter02.png overlay",
    "sepia_filter03.png normal",
    "silhouette_3_filter01.png overlay",
    "silhouette_3_filter02.png normal",
    "silhouette_3_filter03.png screen",
    "silhouette_filter01.png overlay",
    "silhouette_filter02.png normal",
    "silhouette_filter03.png screen",
    "st_valentine_3_filter01.png normal",
    "st_valentine_3_filter02.png lighten",
    "st_valentine_3_filter03.png soft-light",
    "st_valentine_3_filter04.png screen",
    "st_valentine_filter01.png normal",
    "st_valentine_filter02.png lighten",
    "st_valentine_filter03.png soft-light",
    "st_valentine_filter04.png screen",
    "sweets_filter01.png soft-light",
    "sweets_filter02.png screen",
    "toy_filter01.png normal",
    "ume_3_filter01.png normal",
    "ume_3_filter02.png lighten",
    "ume_3_filter03.png screen",
    "ume_filter01.png normal",
    "ume_filter02.png lighten",
    "ume_filter03.png screen",
    "vintage_filter01.png screen",
    "vintage_filter02.png multiply",
    "vintage_filter03.png normal",
    "warm_filter01.png screen",
    "warm_filter02.png normal",
    "xpro2_filter01.png lighten",
    "xpro2_filter02.png multiply",
    "xpro2_filter03.png normal",
    "074_Fantasy_filter01.png soft-light",
    "074_Fantasy_filter02.png soft-light",
    "060_twinklepink_filter01.png lighten",
    "060_twinklepink_filter02.png lighten",
};

void registerTexture(const std::string& picture, const std::string& blend) {
    // Settled once here and captured below, so the blend word is not parsed again at each drawing.
    const Role role = roleOf(blend);
    // Package files go under catalogue/, as a package's normal/ and face/ folders.
    const bool package = picture.find('/') != std::string::npos;
    // The name must end in ".png": four characters are cut off without a check.
    // "face/hanabi_3_filter01.png" becomes "catalogue/face/hanabi_3_filter01", while
    // "hefe_filter01.png" becomes "hefe_filter01".
    const std::string base = (package ? "catalogue/" : "") +
                             picture.substr(0, picture.size() - std::string(".png").size());
    // Captured by value, so the function does not depend on the arguments of this call if it is
    // run later. It keeps the full picture name, not the registered one, so the thumbnail suffix
    // never reaches the seed.
    auto draw = [picture, role](Context& context, Size size) {
        drawTexture(context, size, picture, role);
    };
    imagegen::ImageRegistry::shared().add(base, {kFullSide, kFullSide}, draw);
    // The same drawing function under a second name; the smaller size is the whole difference.
    imagegen::ImageRegistry::shared().add(base + "_thumb", {kThumbSide, kThumbSide}, draw);
}

// --- Star sprites of the cross-light looks ---

void drawStar(Context& context, Size size, Rgb colour, bool strong) {
    context.drawWith([&](cairo_t* cr) {
        // Everything is a fraction of the width, so one drawing serves all sprite sizes. The
        // height is not read, which fits the square sizes registered below.
        const double s = size.width;
        const double c = s / 2;
        glow(cr, c, c, s * (strong ? 0.3 : 0.22), colour, strong ? 1.0 : 0.9);
        // Draws one ray as a thin triangle: its base, twice the width, lies across the centre and
        // its point is at the given length, with the colour fading out along the way.
        auto ray = [&](double angle, double length, double width, double alpha) {
            // Without the save and restore the translations and rotations would add up from ray to
            // ray.
            cairo_save(cr);
            cairo_translate(cr, c, c);
            cairo_rotate(cr, angle);
            cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, length, 0);
            cairo_pattern_add_color_stop_rgba(p, 0, colour.r, colour.g, colour.b, alpha);
            cairo_pattern_add_color_stop_rgba(p, 1, colour.r, colour.g, colour.b, 0);
            // cairo fixes a pattern to the matrix in force when it becomes the source, so this has
            // to come after the rotation for the fade to follow the ray.
            cairo_set_source(cr, p);
            cairo_move_to(cr, 0, -width);
            cairo_line_to(cr, length, 0);
            cairo_line_to(cr, 0, width);
            cairo_close_path(cr);
            cairo_fill(cr);
            cairo_pattern_destroy(p);
            cairo_restore(cr);
        };
        // The upright cross reaches the sprite's edge: half of 124 is 62 points. The diagonal rays
        // below are shorter, about 27 points there, or 40 for the strong star.
        for (int i = 0; i < 4; ++i)
            ray(i * kPi / 2, s * 0.5, s * (strong ? 0.035 : 0.025), 1.0);
        for (int i = 0; i < 4; ++i)
            ray(kPi / 4 + i * kPi / 2, s * (strong ? 0.32 : 0.22), s * 0.018, 0.8);
        // The white core comes last, to cover the place where the eight ray bases overlap.
        glow(cr, c, c, s * 0.07, {1, 1, 1}, 1.0);
    });
}

void registerSprites() {
    // A strong star has a larger glow, wider main rays and longer diagonal ones; the flag changes
    // no registered size.
    struct Sprite {
        const char* name;
        Rgb colour;
        bool strong;
    } sprites[] = {{"cross_filter_light", {1, 1, 1}, false},
                   {"cross_filter_light_strong", {1, 1, 0.96}, true},
                   {"060_twinklepink_t_xross_pink", {1, 0.6, 0.8}, false}};
    // The base sprite is 124 points, the larger classes 248 and 396 (their names).
    for (const auto& sprite : sprites) {
        // The list needs one common type, so all the sides are written as doubles: a plain 124
        // would make a different pair type and the list would not compile.
        for (const auto& [suffix, side] :
             {std::pair{"", 124.0}, std::pair{"_248", 248.0}, std::pair{"_396", 396.0}}) {
            // Nine entries in all, three sizes for each star. Colour and strength are copied into
            // the lambda because the sprite table is a local of this function.
            imagegen::ImageRegistry::shared().add(
                std::string(sprite.name) + suffix, {side, side},
                [colour = sprite.colour, strong = sprite.strong](Context& context, Size size) {
                    drawStar(context, size, colour, strong);
                });
        }
    }
}

// --- The four frames of the editor ---

void registerFrames() {
    // Wraps a frame drawing so that it can work in a fixed 320-point square whatever size is
    // asked. The function is captured by value, as the parameter is gone once add returns.
    auto add = [](const char* name, std::function<void(cairo_t*, double)> draw) {
        imagegen::ImageRegistry::shared().add(
            name, {kFrameSide, kFrameSide}, [draw](Context& context, Size size) {
                context.drawWith([&](cairo_t* cr) {
                    cairo_scale(cr, size.width / kFrameSide, size.height / kFrameSide);
                    draw(cr, kFrameSide);
                });
            });
    };
    // A plain white border.
    add("frame01", [](cairo_t* cr, double s) {
        // With the even-odd rule the area inside both rectangles counts as outside and stays
        // clear. Under cairo's default winding rule both run the same way round, and the whole
        // square would be filled.
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        cairo_rectangle(cr, 0, 0, s, s);
        cairo_rectangle(cr, 12, 12, s - 24, s - 24);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_fill(cr);
    });
    // Black with rounded inner corners.
    add("frame02", [](cairo_t* cr, double s) {
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        cairo_rectangle(cr, 0, 0, s, s);
        const double m = 10, r = 24;
        // After the rectangle cairo still has a current point, and the first arc would be joined
        // to it by a stray line; a new sub-path prevents that.
        cairo_new_sub_path(cr);
        // The corners go round from top right to top left, and cairo joins each arc to the next
        // with a straight side. With a margin of 10 the opening is 300 points wide, with corner
        // radii of 24.
        cairo_arc(cr, s - m - r, m + r, r, -kPi / 2, 0);
        cairo_arc(cr, s - m - r, s - m - r, r, 0, kPi / 2);
        cairo_arc(cr, m + r, s - m - r, r, kPi / 2, kPi);
        cairo_arc(cr, m + r, m + r, r, kPi, 3 * kPi / 2);
        cairo_close_path(cr);
        cairo_set_source_rgb(cr, 0.08, 0.08, 0.08);
        cairo_fill(cr);
    });
    // A film strip: dark bands with sprocket holes.
    add("frame03", [](cairo_t* cr, double s) {
        cairo_set_source_rgb(cr, 0.1, 0.09, 0.08);
        cairo_rectangle(cr, 0, 0, s, 26);
        cairo_rectangle(cr, 0, s - 26, s, 26);
        cairo_fill(cr);
        // From here on, filling erases to full transparency and the source colour plays no part.
        // The bands must already be painted, since the holes are cut out of them.
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        // Holes start at 6, 26 and so on up to 306, which makes 16 in each band, and the last ends
        // at 316, inside the picture. Each is 10 points high with 8 points of band above and
        // below.
        for (double x = 6; x < s; x += 20) {
            cairo_rectangle(cr, x, 8, 10, 10);
            cairo_rectangle(cr, x, s - 18, 10, 10);
        }
        cairo_fill(cr);
    });
    // An instant photo: cream border, wider at the bottom.
    add("frame04", [](cairo_t* cr, double s) {
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        cairo_rectangle(cr, 0, 0, s, s);
        // The opening is 288 wide and 256 high from (16, 16), which leaves 16 points at the top
        // and sides and 320 - 16 - 256 = 48 at the bottom.
        cairo_rectangle(cr, 16, 16, s - 32, s - 64);
        cairo_set_source_rgb(cr, 0.98, 0.96, 0.9);
        cairo_fill(cr);
    });
}

// Runs while the program's statics are set up, and the value exists just to trigger it. Everything
// here has internal linkage, so no other code refers to this object file; taken from a static
// library, a linker may leave it out and the pictures would not be registered. The texture list
// consists of constants and is ready by then.
const bool registered = [] {
    for (const char* line : kTextures) {
        const std::string entry(line);
        // Each entry is split at its first space, so picture names may not contain one.
        // "hefe_filter01.png multiply" gives the picture and the blend word that roleOf reads.
        const auto space = entry.find(' ');
        registerTexture(entry.substr(0, space), entry.substr(space + 1));
    }
    registerSprites();
    registerFrames();
    return true;
}();

}  // namespace
