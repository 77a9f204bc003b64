#include "platform/graphics/Color.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/Hex.h"

namespace graphics {
namespace {

double clamp01(double v) {
    if (std::isnan(v))
        return 0.0;
    return std::clamp(v, 0.0, 1.0);
}

unsigned char toByte(double v) {
    return static_cast<unsigned char>(std::lround(clamp01(v) * 255.0));
}

}  // namespace

Color::Color(double red, double green, double blue, double alpha)
    : r_(clamp01(red)), g_(clamp01(green)), b_(clamp01(blue)), a_(clamp01(alpha)) {}

Color Color::rgb(double red, double green, double blue, double alpha) {
    return Color(red, green, blue, alpha);
}

Color Color::rgb255(int red, int green, int blue, double alpha) {
    return Color(red / 255.0, green / 255.0, blue / 255.0, alpha);
}

Color Color::white(double white, double alpha) {
    Color c(white, white, white, alpha);
    c.whiteForm_ = true;
    return c;
}

Color Color::fromHex(const std::string& hex, bool* ok) {
    std::string_view s = hex;
    if (!s.empty() && s.front() == '#')
        s.remove_prefix(1);
    if (s.size() != 6 && s.size() != 8) {
        if (ok)
            *ok = false;
        return clear();
    }
    int bytes[4] = {0, 0, 0, 255};
    for (std::size_t i = 0; i < s.size() / 2; ++i) {
        int hi = foundation::hex::digitValue(s[2 * i]),
            lo = foundation::hex::digitValue(s[2 * i + 1]);
        if (hi < 0 || lo < 0) {
            if (ok)
                *ok = false;
            return clear();
        }
        bytes[i] = hi * 16 + lo;
    }
    if (ok)
        *ok = true;
    return rgb255(bytes[0], bytes[1], bytes[2], bytes[3] / 255.0);
}

double Color::whiteLevel() const {
    return whiteForm_ ? r_ : (r_ + g_ + b_) / 3.0;
}

bool Color::getRed(double* red, double* green, double* blue, double* alpha) const {
    if (red)
        *red = r_;
    if (green)
        *green = g_;
    if (blue)
        *blue = b_;
    if (alpha)
        *alpha = a_;
    return true;
}

bool Color::getWhite(double* white, double* alpha) const {
    if (!whiteForm_)
        return false;
    if (white)
        *white = r_;
    if (alpha)
        *alpha = a_;
    return true;
}

Color Color::withAlpha(double alpha) const {
    Color c = *this;
    c.a_ = clamp01(alpha);
    return c;
}

unsigned char Color::red8() const {
    return toByte(r_);
}
unsigned char Color::green8() const {
    return toByte(g_);
}
unsigned char Color::blue8() const {
    return toByte(b_);
}
unsigned char Color::alpha8() const {
    return toByte(a_);
}

bool Color::operator==(const Color& o) const {
    // Components within a tiny epsilon: colours built by different routes (white form
    // vs RGB, 255-based vs unit) compare equal when they denote the same colour.
    constexpr double eps = 1e-9;
    return std::fabs(r_ - o.r_) < eps && std::fabs(g_ - o.g_) < eps && std::fabs(b_ - o.b_) < eps &&
           std::fabs(a_ - o.a_) < eps;
}

}  // namespace graphics
