#include "imagegen/Pictograms.h"

#include <algorithm>
#include <cmath>

#include <cairo.h>

#include "platform/graphics/Context.h"

namespace imagegen::pictogram {

namespace {

constexpr double kPi = 3.14159265358979323846;

void source(cairo_t* cr, const Color& color) {
    cairo_set_source_rgba(cr, color.redComponent(), color.greenComponent(), color.blueComponent(),
                          color.alpha());
}

// Runs `draw` with the box mapped to a unit square (0..1 on both axes, centred when the
// box is not square), the colour as source and round strokes of `weight` units.
template <class Draw>
void inUnit(Context& context, const Rect& box, const Color& color, double weight, Draw draw) {
    context.drawWith([&](cairo_t* cr) {
        double side = std::min(box.width(), box.height());
        cairo_translate(cr, box.x() + (box.width() - side) / 2,
                        box.y() + (box.height() - side) / 2);
        cairo_scale(cr, side, side);
        source(cr, color);
        cairo_set_line_width(cr, weight);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_new_path(cr);
        draw(cr);
    });
}

void roundedRectPath(cairo_t* cr, double x, double y, double w, double h, double r) {
    r = std::min({r, w / 2, h / 2});
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
    cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
    cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
}

void starPath(cairo_t* cr, double cx, double cy, double outer, double inner, int points) {
    for (int i = 0; i < points * 2; ++i) {
        double radius = i % 2 == 0 ? outer : inner;
        double angle = -kPi / 2 + i * kPi / points;
        double x = cx + radius * std::cos(angle), y = cy + radius * std::sin(angle);
        if (i == 0)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
}

// An arrow head at (x, y) pointing along `angle`.
void arrowHead(cairo_t* cr, double x, double y, double angle, double size) {
    cairo_move_to(cr, x + size * std::cos(angle + 2.5), y + size * std::sin(angle + 2.5));
    cairo_line_to(cr, x, y);
    cairo_line_to(cr, x + size * std::cos(angle - 2.5), y + size * std::sin(angle - 2.5));
}

}  // namespace

void roundedPanel(Context& context, const Rect& rect, double radius, const Color& fill,
                  const Color* border, double borderWidth) {
    context.drawWith([&](cairo_t* cr) {
        cairo_new_path(cr);
        roundedRectPath(cr, rect.x(), rect.y(), rect.width(), rect.height(), radius);
        source(cr, fill);
        cairo_fill(cr);
        if (border) {
            double inset = borderWidth / 2;
            roundedRectPath(cr, rect.x() + inset, rect.y() + inset, rect.width() - borderWidth,
                            rect.height() - borderWidth, std::max(0.0, radius - inset));
            source(cr, *border);
            cairo_set_line_width(cr, borderWidth);
            cairo_stroke(cr);
        }
    });
}

void chevronVertical(Context& context, const Rect& box, bool down, const Color& color,
                     double lineWidth) {
    context.setStrokeColor(color);
    context.setLineWidth(lineWidth);
    context.beginPath();
    const double ends = down ? box.y() : box.maxY();
    const double point = down ? box.maxY() : box.y();
    context.moveTo(box.x(), ends);
    context.lineTo(box.x() + box.width() / 2, point);
    context.lineTo(box.maxX(), ends);
    context.strokePath();
}

void verticalGradient(Context& context, const Rect& rect, const Color& top, const Color& bottom) {
    context.save();
    context.clipToRect(rect);
    context.drawLinearGradient({{0, top}, {1, bottom}}, {rect.x(), rect.y()},
                               {rect.x(), rect.maxY()});
    context.restore();
}

void disc(Context& context, const Rect& box, const Color& fill) {
    context.setFillColor(fill);
    context.fillEllipse(box);
}

void chevronLeft(Context& context, const Rect& box, const Color& color) {
    inUnit(context, box, color, 0.12, [](cairo_t* cr) {
        cairo_move_to(cr, 0.62, 0.2);
        cairo_line_to(cr, 0.32, 0.5);
        cairo_line_to(cr, 0.62, 0.8);
        cairo_stroke(cr);
    });
}

void chevronRight(Context& context, const Rect& box, const Color& color) {
    inUnit(context, box, color, 0.12, [](cairo_t* cr) {
        cairo_move_to(cr, 0.38, 0.2);
        cairo_line_to(cr, 0.68, 0.5);
        cairo_line_to(cr, 0.38, 0.8);
        cairo_stroke(cr);
    });
}

void cross(Context& context, const Rect& box, const Color& color) {
    inUnit(context, box, color, 0.11, [](cairo_t* cr) {
        cairo_move_to(cr, 0.25, 0.25);
        cairo_line_to(cr, 0.75, 0.75);
        cairo_move_to(cr, 0.75, 0.25);
        cairo_line_to(cr, 0.25, 0.75);
        cairo_stroke(cr);
    });
}

void star(Context& context, const Rect& box, const Color& color) {
    inUnit(context, box, color, 0.06, [](cairo_t* cr) {
        starPath(cr, 0.5, 0.54, 0.46, 0.19, 5);
        cairo_fill_preserve(cr);
        cairo_stroke(cr);
    });
}

void sparkle(Context& context, const Rect& box, const Color& color) {
    inUnit(context, box, color, 0.04, [](cairo_t* cr) {
        starPath(cr, 0.42, 0.55, 0.38, 0.09, 4);
        cairo_fill(cr);
        starPath(cr, 0.78, 0.22, 0.17, 0.05, 4);
        cairo_fill(cr);
    });
}

void house(Context& context, const Rect& box, const Color& color) {
    inUnit(context, box, color, 0.09, [](cairo_t* cr) {
        cairo_move_to(cr, 0.12, 0.5);
        cairo_line_to(cr, 0.5, 0.15);
        cairo_line_to(cr, 0.88, 0.5);
        cairo_stroke(cr);
        cairo_move_to(cr, 0.24, 0.42);
        cairo_line_to(cr, 0.24, 0.85);
        cairo_line_to(cr, 0.76, 0.85);
        cairo_line_to(cr, 0.76, 0.42);
        cairo_stroke(cr);
        cairo_rectangle(cr, 0.42, 0.6, 0.16, 0.25);
        cairo_fill(cr);
    });
}

void lightning(Context& context, const Rect& box, const Color& color) {
    inUnit(context, box, color, 0.04, [](cairo_t* cr) {
        cairo_move_to(cr, 0.58, 0.08);
        cairo_line_to(cr, 0.24, 0.56);
        cairo_line_to(cr, 0.48, 0.56);
        cairo_line_to(cr, 0.4, 0.92);
        cairo_line_to(cr, 0.76, 0.42);
        cairo_line_to(cr, 0.52, 0.42);
        cairo_close_path(cr);
        cairo_fill_preserve(cr);
        cairo_stroke(cr);
    });
}

void clock(Context& context, const Rect& box, const Color& color) {
    inUnit(context, box, color, 0.09, [](cairo_t* cr) {
        cairo_arc(cr, 0.5, 0.5, 0.36, 0, 2 * kPi);
        cairo_stroke(cr);
        cairo_move_to(cr, 0.5, 0.3);
        cairo_line_to(cr, 0.5, 0.5);
        cairo_line_to(cr, 0.64, 0.6);
        cairo_stroke(cr);
    });
}

void camera(Context& context, const Rect& box, const Color& color) {
    inUnit(context, box, color, 0.08, [](cairo_t* cr) {
        roundedRectPath(cr, 0.1, 0.3, 0.8, 0.52, 0.08);
        cairo_stroke(cr);
        cairo_move_to(cr, 0.34, 0.3);
        cairo_line_to(cr, 0.4, 0.18);
        cairo_line_to(cr, 0.6, 0.18);
        cairo_line_to(cr, 0.66, 0.3);
        cairo_stroke(cr);
        cairo_arc(cr, 0.5, 0.56, 0.14, 0, 2 * kPi);
        cairo_stroke(cr);
    });
}

void cameraSwitch(Context& context, const Rect& box, const Color& color) {
    inUnit(context, box, color, 0.08, [](cairo_t* cr) {
        cairo_arc(cr, 0.5, 0.5, 0.3, kPi * 1.1, kPi * 1.9);
        cairo_stroke(cr);
        arrowHead(cr, 0.5 + 0.3 * std::cos(kPi * 1.9), 0.5 + 0.3 * std::sin(kPi * 1.9),
                  kPi * 1.9 + kPi / 2, 0.13);
        cairo_stroke(cr);
        cairo_arc(cr, 0.5, 0.5, 0.3, kPi * 0.1, kPi * 0.9);
        cairo_stroke(cr);
        arrowHead(cr, 0.5 + 0.3 * std::cos(kPi * 0.9), 0.5 + 0.3 * std::sin(kPi * 0.9),
                  kPi * 0.9 + kPi / 2, 0.13);
        cairo_stroke(cr);
    });
}

void photoGrid(Context& context, const Rect& box, const Color& color) {
    inUnit(context, box, color, 0.0, [](cairo_t* cr) {
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < 3; ++col)
                roundedRectPath(cr, 0.14 + col * 0.25, 0.14 + row * 0.25, 0.2, 0.2, 0.03);
        }
        cairo_fill(cr);
    });
}

void menuLines(Context& context, const Rect& box, const Color& color) {
    inUnit(context, box, color, 0.09, [](cairo_t* cr) {
        for (double y : {0.28, 0.5, 0.72}) {
            cairo_move_to(cr, 0.2, y);
            cairo_line_to(cr, 0.8, y);
        }
        cairo_stroke(cr);
    });
}

void slideArrows(Context& context, const Rect& box, const Color& color) {
    inUnit(context, box, color, 0.08, [](cairo_t* cr) {
        cairo_move_to(cr, 0.14, 0.5);
        cairo_line_to(cr, 0.86, 0.5);
        cairo_stroke(cr);
        arrowHead(cr, 0.12, 0.5, kPi, 0.16);
        arrowHead(cr, 0.88, 0.5, 0, 0.16);
        cairo_stroke(cr);
    });
}

void rotateArrow(Context& context, const Rect& box, const Color& color) {
    inUnit(context, box, color, 0.09, [](cairo_t* cr) {
        cairo_arc(cr, 0.5, 0.52, 0.3, kPi * 0.75, kPi * 2.25);
        cairo_stroke(cr);
        double a = kPi * 2.25;
        arrowHead(cr, 0.5 + 0.3 * std::cos(a), 0.52 + 0.3 * std::sin(a), a + kPi / 2, 0.15);
        cairo_stroke(cr);
    });
}

void radialBlur(Context& context, const Rect& box, const Color& color) {
    inUnit(context, box, color, 0.05, [&](cairo_t* cr) {
        cairo_arc(cr, 0.5, 0.5, 0.13, 0, 2 * kPi);
        cairo_fill(cr);
        for (double radius : {0.26, 0.38}) {
            cairo_arc(cr, 0.5, 0.5, radius, 0, 2 * kPi);
            cairo_stroke(cr);
        }
    });
}

void linearBlur(Context& context, const Rect& box, const Color& color) {
    inUnit(context, box, color, 0.05, [](cairo_t* cr) {
        cairo_rectangle(cr, 0.1, 0.4, 0.8, 0.2);
        cairo_fill(cr);
        for (double y : {0.26, 0.74, 0.14, 0.86}) {
            cairo_move_to(cr, 0.12, y);
            cairo_line_to(cr, 0.88, y);
        }
        cairo_stroke(cr);
    });
}

void frame(Context& context, const Rect& box, const Color& color) {
    inUnit(context, box, color, 0.1, [](cairo_t* cr) {
        roundedRectPath(cr, 0.14, 0.14, 0.72, 0.72, 0.04);
        cairo_stroke(cr);
        cairo_set_line_width(cr, 0.04);
        roundedRectPath(cr, 0.3, 0.3, 0.4, 0.4, 0.02);
        cairo_stroke(cr);
    });
}

void download(Context& context, const Rect& box, const Color& color) {
    inUnit(context, box, color, 0.09, [](cairo_t* cr) {
        cairo_move_to(cr, 0.5, 0.12);
        cairo_line_to(cr, 0.5, 0.6);
        cairo_stroke(cr);
        arrowHead(cr, 0.5, 0.62, kPi / 2, 0.2);
        cairo_stroke(cr);
        cairo_move_to(cr, 0.16, 0.66);
        cairo_line_to(cr, 0.16, 0.86);
        cairo_line_to(cr, 0.84, 0.86);
        cairo_line_to(cr, 0.84, 0.66);
        cairo_stroke(cr);
    });
}

void paletteDots(Context& context, const Rect& box, const Color& color) {
    inUnit(context, box, color, 0.07, [&](cairo_t* cr) {
        const double centres[3][2] = {{0.36, 0.38}, {0.64, 0.38}, {0.5, 0.64}};
        for (const auto& c : centres) {
            cairo_new_sub_path(cr);
            cairo_arc(cr, c[0], c[1], 0.22, 0, 2 * kPi);
        }
        cairo_stroke(cr);
    });
}

void dotPattern(Context& context, const Rect& box, const Color& color) {
    inUnit(context, box, color, 0.0, [](cairo_t* cr) {
        for (int row = 0; row < 4; ++row) {
            for (int col = 0; col < 4; ++col) {
                double shift = row % 2 ? 0.1 : 0.0;
                cairo_new_sub_path(cr);
                cairo_arc(cr, 0.18 + col * 0.2 + shift, 0.2 + row * 0.2, 0.055, 0, 2 * kPi);
            }
        }
        cairo_fill(cr);
    });
}

void moreDots(Context& context, const Rect& box, const Color& color) {
    inUnit(context, box, color, 0.0, [](cairo_t* cr) {
        for (double x : {0.22, 0.5, 0.78}) {
            cairo_new_sub_path(cr);
            cairo_arc(cr, x, 0.5, 0.09, 0, 2 * kPi);
        }
        cairo_fill(cr);
    });
}

void pinch(Context& context, const Rect& box, const Color& color) {
    inUnit(context, box, color, 0.05, [](cairo_t* cr) {
        // Two finger tips moving apart along a diagonal.
        for (double t : {0.34, 0.66}) {
            cairo_new_sub_path(cr);
            cairo_arc(cr, t, 1 - t, 0.09, 0, 2 * kPi);
        }
        cairo_fill(cr);
        cairo_move_to(cr, 0.26, 0.74);
        cairo_line_to(cr, 0.12, 0.88);
        cairo_move_to(cr, 0.74, 0.26);
        cairo_line_to(cr, 0.88, 0.12);
        cairo_stroke(cr);
        arrowHead(cr, 0.1, 0.9, kPi * 0.75, 0.09);
        arrowHead(cr, 0.9, 0.1, -kPi * 0.25, 0.09);
        cairo_stroke(cr);
    });
}

}  // namespace imagegen::pictogram
