/*
 * Tests and resets one filter's colour settings, and converts between slider positions and stored
 * values with a signed square curve and its inverse.
 */
#include "app/camera/ColorParams.h"

#include <cmath>

bool ColorParams::isHSVDefault() const {
    return brightness_ == 0 && saturation_ == 0 && contrast_ == 0 && bihada_ == 0;
}

bool ColorParams::isRGBDefault() const {
    return red_ == 1 && green_ == 1 && blue_ == 1;
}

void ColorParams::setDefaultHSV() {
    brightness_ = saturation_ = contrast_ = bihada_ = 0;
}

void ColorParams::setDefaultRGB() {
    red_ = green_ = blue_ = 1;
}

// Multiplying by the magnitude keeps the sign: 50 gives 25, −50 gives −25.
float ColorParams::easedSliderValue(float position) {
    return position * std::fabs(position) / 100.0f;
}

float ColorParams::sliderPositionForValue(float value) {
    return std::copysign(std::sqrt(std::fabs(value) * 100.0f), value);
}

// Mirrored around 1: 1.5 gives 1.25, 0.5 gives 0.75.
float ColorParams::easedGain(float position) {
    const float d = position - 1.0f;
    return 1.0f + d * std::fabs(d);
}

float ColorParams::gainPositionForValue(float gain) {
    const float d = gain - 1.0f;
    return 1.0f + std::copysign(std::sqrt(std::fabs(d)), d);
}
