#pragma once

#include <string>

namespace graphics {

// Geometry of drawing, text layout, views and the image pipeline, in points unless said
// otherwise: origin at the top left, y down.
struct Point {
    double x = 0;
    double y = 0;
    bool operator==(const Point&) const = default;
};

struct Size {
    double width = 0;
    double height = 0;
    bool operator==(const Size&) const = default;
};

struct Rect {
    Point origin;
    Size size;

    Rect() = default;
    Rect(Point o, Size s) : origin(o), size(s) {}
    Rect(double x, double y, double width, double height) : origin{x, y}, size{width, height} {}

    double x() const { return origin.x; }
    double y() const { return origin.y; }
    double width() const { return size.width; }
    double height() const { return size.height; }
    double maxX() const { return origin.x + size.width; }
    double maxY() const { return origin.y + size.height; }
    bool empty() const { return size.width <= 0 || size.height <= 0; }
    bool operator==(const Rect&) const = default;
};

struct EdgeInsets {
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;
    bool operator==(const EdgeInsets&) const = default;
};

// A 2-D affine transform: x' = a·x + c·y + tx, y' = b·x + d·y + ty.
struct AffineTransform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static AffineTransform identity() { return {}; }
    static AffineTransform makeTranslation(double tx, double ty) { return {1, 0, 0, 1, tx, ty}; }
    static AffineTransform makeScale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    static AffineTransform makeRotation(double angle);

    bool isIdentity() const { return *this == AffineTransform{}; }
    // This transform followed by `other`.
    AffineTransform concat(const AffineTransform& other) const;
    // `translate`/`scale`/`rotate` apply the new step before this transform, the way
    // the platform's helpers do.
    AffineTransform translate(double tx, double ty) const;
    AffineTransform scale(double sx, double sy) const;
    AffineTransform rotate(double angle) const;
    // The inverse; the transform itself when it cannot be inverted.
    AffineTransform invert() const;
    bool operator==(const AffineTransform&) const = default;
};

// The platform's rectangle helpers, as free functions.
double RectGetMinX(const Rect& r);
double RectGetMidX(const Rect& r);
double RectGetMaxX(const Rect& r);
double RectGetMinY(const Rect& r);
double RectGetMidY(const Rect& r);
double RectGetMaxY(const Rect& r);
double RectGetWidth(const Rect& r);
double RectGetHeight(const Rect& r);
// A copy with non-negative width and height.
Rect RectStandardize(const Rect& r);
bool RectIsEmpty(const Rect& r);
bool RectIsNull(const Rect& r);
Rect RectNull();
bool RectContainsPoint(const Rect& r, Point p);
bool RectContainsRect(const Rect& outer, const Rect& inner);
bool RectIntersectsRect(const Rect& r1, const Rect& r2);
Rect RectIntersection(const Rect& r1, const Rect& r2);  // RectNull() when apart
Rect RectUnion(const Rect& r1, const Rect& r2);
Rect RectOffset(const Rect& r, double dx, double dy);
Rect RectInset(const Rect& r, double dx, double dy);
Rect RectIntegral(const Rect& r);
Rect EdgeInsetsInsetRect(const Rect& r, const EdgeInsets& insets);
// Splits `r` into the slice of `amount` from `edge` and the remainder.
enum class RectEdge { MinX, MinY, MaxX, MaxY };
void RectDivide(const Rect& r, Rect* slice, Rect* remainder, double amount, RectEdge edge);

Point PointApplyAffineTransform(Point p, const AffineTransform& t);
Size SizeApplyAffineTransform(Size s, const AffineTransform& t);
// The bounding box of the transformed rectangle.
Rect RectApplyAffineTransform(const Rect& r, const AffineTransform& t);

std::string toString(const Point& p);
std::string toString(const Size& s);
std::string toString(const Rect& r);

}  // namespace graphics
