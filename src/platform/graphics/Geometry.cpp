/*
 * Does the arithmetic of rectangles, points and affine transforms on plain values, with no shared
 * state. Most rectangle functions standardize their input first, so a negative width or height
 * describes the same area as its positive form. A null rectangle, marked by an infinite origin,
 * means no rectangle at all: intersections and insets that leave nothing return it, and unions
 * skip it. It differs from an empty rectangle, which still has a position.
 */
#include "platform/graphics/Geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace graphics {

AffineTransform AffineTransform::makeRotation(double angle) {
    double s = std::sin(angle);
    double c = std::cos(angle);
    // With y down, a positive angle turns clockwise on screen: a quarter turn takes (1, 0) to (0,
    // 1), below the origin.
    return {c, s, -s, c, 0, 0};
}

AffineTransform AffineTransform::concat(const AffineTransform& o) const {
    return {a * o.a + b * o.c, a * o.b + b * o.d,          c * o.a + d * o.c,
            c * o.b + d * o.d, tx * o.a + ty * o.c + o.tx, tx * o.b + ty * o.d + o.ty};
}

AffineTransform AffineTransform::translate(double x, double y) const {
    // The new offset passes through this transform: makeScale(2, 2).translate(10, 0) has tx 20,
    // whereas concat with the translation would give 10.
    return makeTranslation(x, y).concat(*this);
}

AffineTransform AffineTransform::scale(double sx, double sy) const {
    return makeScale(sx, sy).concat(*this);
}

AffineTransform AffineTransform::rotate(double angle) const {
    return makeRotation(angle).concat(*this);
}

AffineTransform AffineTransform::invert() const {
    double det = a * d - b * c;
    // Only an exact zero counts, as for makeScale(0, 1); a tiny determinant is still inverted,
    // with very large results.
    if (det == 0)
        return *this;
    AffineTransform r;
    r.a = d / det;
    r.b = -b / det;
    r.c = -c / det;
    r.d = a / det;
    // Uses the inverted a to d set just above, so it must follow them. Scale 2 with tx 10 gives
    // r.a 0.5 and r.tx -5, and 2x + 10 maps back to x.
    r.tx = -(tx * r.a + ty * r.c);
    r.ty = -(tx * r.b + ty * r.d);
    return r;
}

Rect RectStandardize(const Rect& r) {
    Rect s = r;
    if (s.size.width < 0) {
        // The origin moves before the sign flips: x 10 with width -4 becomes x 6 with width 4.
        s.origin.x += s.size.width;
        s.size.width = -s.size.width;
    }
    if (s.size.height < 0) {
        s.origin.y += s.size.height;
        s.size.height = -s.size.height;
    }
    return s;
}

double RectGetMinX(const Rect& r) {
    return RectStandardize(r).origin.x;
}
double RectGetMinY(const Rect& r) {
    return RectStandardize(r).origin.y;
}
double RectGetMaxX(const Rect& r) {
    auto s = RectStandardize(r);
    return s.origin.x + s.size.width;
}
double RectGetMaxY(const Rect& r) {
    auto s = RectStandardize(r);
    return s.origin.y + s.size.height;
}
double RectGetMidX(const Rect& r) {
    return (RectGetMinX(r) + RectGetMaxX(r)) / 2;
}
double RectGetMidY(const Rect& r) {
    return (RectGetMinY(r) + RectGetMaxY(r)) / 2;
}
double RectGetWidth(const Rect& r) {
    return std::fabs(r.size.width);
}
double RectGetHeight(const Rect& r) {
    return std::fabs(r.size.height);
}

Rect RectNull() {
    double inf = std::numeric_limits<double>::infinity();
    return Rect(inf, inf, 0, 0);
}

bool RectIsNull(const Rect& r) {
    // One infinite coordinate is enough, whatever the size.
    return std::isinf(r.origin.x) || std::isinf(r.origin.y);
}

bool RectIsEmpty(const Rect& r) {
    // Compares with zero only, since a negative side still covers area; Rect::empty() counts such
    // a rectangle as empty.
    return RectIsNull(r) || r.size.width == 0 || r.size.height == 0;
}

bool RectContainsPoint(const Rect& r, Point p) {
    if (RectIsNull(r))
        return false;
    // The minimum edges belong to the rectangle and the maximum edges do not, so a point on the
    // border of two adjoining rectangles is in just one.
    return p.x >= RectGetMinX(r) && p.x < RectGetMaxX(r) && p.y >= RectGetMinY(r) &&
           p.y < RectGetMaxY(r);
}

bool RectContainsRect(const Rect& outer, const Rect& inner) {
    if (RectIsNull(outer) || RectIsNull(inner))
        return false;
    // Edges may coincide here, so a rectangle contains itself.
    return RectGetMinX(inner) >= RectGetMinX(outer) && RectGetMaxX(inner) <= RectGetMaxX(outer) &&
           RectGetMinY(inner) >= RectGetMinY(outer) && RectGetMaxY(inner) <= RectGetMaxY(outer);
}

Rect RectIntersection(const Rect& r1, const Rect& r2) {
    if (RectIsNull(r1) || RectIsNull(r2))
        return RectNull();
    double x1 = std::max(RectGetMinX(r1), RectGetMinX(r2));
    double y1 = std::max(RectGetMinY(r1), RectGetMinY(r2));
    double x2 = std::min(RectGetMaxX(r1), RectGetMaxX(r2));
    double y2 = std::min(RectGetMaxY(r1), RectGetMaxY(r2));
    // Strict, so touching rectangles give an empty result rather than a null one: spans 0 to 10
    // and 10 to 20 meet at x 10 with width 0. RectIntersectsRect still answers false for them.
    if (x2 < x1 || y2 < y1)
        return RectNull();
    return Rect(x1, y1, x2 - x1, y2 - y1);
}

bool RectIntersectsRect(const Rect& r1, const Rect& r2) {
    auto i = RectIntersection(r1, r2);
    return !RectIsNull(i) && i.size.width > 0 && i.size.height > 0;
}

Rect RectUnion(const Rect& r1, const Rect& r2) {
    // An infinite origin would stretch the union without end. Empty rectangles that are not null
    // do extend it.
    if (RectIsNull(r1))
        return RectStandardize(r2);
    if (RectIsNull(r2))
        return RectStandardize(r1);
    double x1 = std::min(RectGetMinX(r1), RectGetMinX(r2));
    double y1 = std::min(RectGetMinY(r1), RectGetMinY(r2));
    double x2 = std::max(RectGetMaxX(r1), RectGetMaxX(r2));
    double y2 = std::max(RectGetMaxY(r1), RectGetMaxY(r2));
    return Rect(x1, y1, x2 - x1, y2 - y1);
}

Rect RectOffset(const Rect& r, double dx, double dy) {
    auto s = RectStandardize(r);
    s.origin.x += dx;
    s.origin.y += dy;
    return s;
}

Rect RectInset(const Rect& r, double dx, double dy) {
    auto s = RectStandardize(r);
    s.origin.x += dx;
    s.origin.y += dy;
    s.size.width -= 2 * dx;
    s.size.height -= 2 * dy;
    // A width of 10 inset by 5 leaves width 0 and is kept; by 6 it would be -2, hence null.
    // Negative insets grow the rectangle.
    if (s.size.width < 0 || s.size.height < 0)
        return RectNull();
    return s;
}

Rect RectIntegral(const Rect& r) {
    if (RectIsNull(r))
        return r;
    auto s = RectStandardize(r);
    // The edges are rounded outwards, not the width: x 0.5 with width 1 spans 0.5 to 1.5 and
    // becomes 0 to 2.
    double x1 = std::floor(s.origin.x), y1 = std::floor(s.origin.y);
    double x2 = std::ceil(s.origin.x + s.size.width), y2 = std::ceil(s.origin.y + s.size.height);
    return Rect(x1, y1, x2 - x1, y2 - y1);
}

Rect EdgeInsetsInsetRect(const Rect& r, const EdgeInsets& i) {
    // Neither standardized nor clamped, unlike RectInset: insets of 6 on both sides of width 10
    // give width -2.
    return Rect(r.origin.x + i.left, r.origin.y + i.top, r.size.width - i.left - i.right,
                r.size.height - i.top - i.bottom);
}

void RectDivide(const Rect& r, Rect* slice, Rect* remainder, double amount, RectEdge edge) {
    auto s = RectStandardize(r);
    // Both parts start as the whole and each case trims them along one axis. The amount is clamped
    // to that side, so the parts always add up to it: 3 from MaxX of 0 to 10 gives a slice of 7 to
    // 10 and a remainder of 0 to 7.
    Rect a = s, b = s;
    switch (edge) {
        case RectEdge::MinX:
            amount = std::clamp(amount, 0.0, s.size.width);
            a.size.width = amount;
            b.origin.x += amount;
            b.size.width -= amount;
            break;
        case RectEdge::MaxX:
            amount = std::clamp(amount, 0.0, s.size.width);
            a.origin.x = RectGetMaxX(s) - amount;
            a.size.width = amount;
            b.size.width -= amount;
            break;
        case RectEdge::MinY:
            amount = std::clamp(amount, 0.0, s.size.height);
            a.size.height = amount;
            b.origin.y += amount;
            b.size.height -= amount;
            break;
        case RectEdge::MaxY:
            amount = std::clamp(amount, 0.0, s.size.height);
            a.origin.y = RectGetMaxY(s) - amount;
            a.size.height = amount;
            b.size.height -= amount;
            break;
    }
    // Written last, from copies, so either output may be `r` itself; either may also be nullptr.
    if (slice)
        *slice = a;
    if (remainder)
        *remainder = b;
}

Point PointApplyAffineTransform(Point p, const AffineTransform& t) {
    return {t.a * p.x + t.c * p.y + t.tx, t.b * p.x + t.d * p.y + t.ty};
}

Size SizeApplyAffineTransform(Size s, const AffineTransform& t) {
    // The translation is left out because a size has no position. A mirroring transform gives
    // negative sides.
    return {t.a * s.width + t.c * s.height, t.b * s.width + t.d * s.height};
}

Rect RectApplyAffineTransform(const Rect& r, const AffineTransform& t) {
    // Infinity times a zero coefficient is NaN, which RectIsNull would no longer recognise.
    if (RectIsNull(r))
        return r;
    auto s = RectStandardize(r);
    // A rotation can make any corner the outermost, so all four are mapped: a unit square turned
    // by 45 degrees needs a box about 1.41 wide.
    Point corners[4] = {
        PointApplyAffineTransform(s.origin, t),
        PointApplyAffineTransform({s.origin.x + s.size.width, s.origin.y}, t),
        PointApplyAffineTransform({s.origin.x, s.origin.y + s.size.height}, t),
        PointApplyAffineTransform({s.origin.x + s.size.width, s.origin.y + s.size.height}, t),
    };
    double x1 = corners[0].x, x2 = corners[0].x, y1 = corners[0].y, y2 = corners[0].y;
    for (const auto& c : corners) {
        x1 = std::min(x1, c.x);
        x2 = std::max(x2, c.x);
        y1 = std::min(y1, c.y);
        y2 = std::max(y2, c.y);
    }
    return Rect(x1, y1, x2 - x1, y2 - y1);
}

std::string toString(const Point& p) {
    char buf[64];
    // %g keeps six significant digits, so 1234567 prints as 1.23457e+06, and two such numbers fit
    // the buffer easily.
    std::snprintf(buf, sizeof buf, "{%g, %g}", p.x, p.y);
    return buf;
}

std::string toString(const Size& s) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "{%g, %g}", s.width, s.height);
    return buf;
}

std::string toString(const Rect& r) {
    std::string text = "{";
    text += toString(r.origin);
    text += ", ";
    text += toString(r.size);
    text += "}";
    return text;
}

}  // namespace graphics
