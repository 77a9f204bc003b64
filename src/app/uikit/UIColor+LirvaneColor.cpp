/*
 * Composites a tint over any colour and supplies the fixed tint and brand colours; touchedColor is
 * that compositing with touchedTint.
 */
#include "app/uikit/UIColor+LirvaneColor.h"

namespace LirvaneColor {

graphics::Color lirvaneColorForBrandPinkColor() {
    return graphics::Color(0.86, 0.34, 0.45, 1.0);
}

graphics::Color lirvaneColorForNormalGrayText() {
    return graphics::Color(143 / 255.0, 143 / 255.0, 148 / 255.0, 1.0);
}

graphics::Color touchedTint() {
    return graphics::Color::white(0, 0.2);
}

graphics::Color tintedColorUsingColor(const graphics::Color& color, const graphics::Color& tint) {
    double r, g, b, a, tr, tg, tb, ta;
    color.getRed(&r, &g, &b, &a);
    tint.getRed(&tr, &tg, &tb, &ta);
    double alpha = ta + (1 - ta) * a;
    // Two fully transparent colours give alpha 0, which mix would divide by.
    if (alpha <= 0)
        return graphics::Color(0, 0, 0, 0);
    // Black at 0.2 over an opaque component of 0.86 gives 0.86 · 0.8 / 1 = 0.688.
    auto mix = [&](double t, double c) { return (t * ta + c * a * (1 - ta)) / alpha; };
    return graphics::Color(mix(tr, r), mix(tg, g), mix(tb, b), alpha);
}

graphics::Color touchedColor(const graphics::Color& color) {
    return tintedColorUsingColor(color, touchedTint());
}

}  // namespace LirvaneColor
