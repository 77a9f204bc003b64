#pragma once

#include "platform/graphics/Color.h"

// The colours every picture of the application is drawn from: one brand pink, neutral
// inks and grounds, and a few accents. Pictures stay flat: fills, at most a soft two-stop
// gradient, and hairlines.
namespace imagegen::palette {

inline graphics::Color brand() {
    return graphics::Color::rgb255(219, 87, 115);  // the brand pink (0.86, 0.34, 0.45)
}
inline graphics::Color brandLight() {
    return graphics::Color::rgb255(232, 116, 141);
}
inline graphics::Color brandDark() {
    return graphics::Color::rgb255(186, 64, 92);
}
inline graphics::Color ink() {
    return graphics::Color::rgb255(58, 58, 64);  // text and pictograms on light grounds
}
inline graphics::Color inkSoft() {
    return graphics::Color::rgb255(143, 143, 148);  // secondary text grey
}
inline graphics::Color line() {
    return graphics::Color::rgb255(214, 214, 218);  // hairlines and borders
}
inline graphics::Color ground() {
    return graphics::Color::rgb255(240, 240, 240);  // screen background
}
inline graphics::Color paper() {
    return graphics::Color::rgb255(255, 255, 255);
}
inline graphics::Color shade() {
    return graphics::Color::rgb255(44, 44, 50);  // dark panels (tips)
}
inline graphics::Color gold() {
    return graphics::Color::rgb255(247, 186, 62);
}
inline graphics::Color sky() {
    return graphics::Color::rgb255(84, 160, 220);
}
inline graphics::Color leaf() {
    return graphics::Color::rgb255(98, 180, 120);
}

}  // namespace imagegen::palette
