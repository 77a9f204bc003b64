/*
 * Sets up a panel of four sliders, for brightness, saturation, contrast and skin, and gives the
 * rules by which its rows differ. The skin row, known by the tag Bihada, runs from 0 to 10 and is
 * the exception in most of them. Committed changes go to the delegate.
 */
#include "app/camera/NewMainHSVView.h"

#include <cmath>

#include "platform/foundation/Format.h"
#include "platform/ui/Slider.h"

// The row order must match the value lists passed to setSliderValues below.
NewMainHSVView::NewMainHSVView(const ui::Rect& frame, std::shared_ptr<UsageLogPort> log)
    : NewMainSliderPanelView(frame,
                             {{"LABEL_SLIDER_BRIGHT", "c_edit_hsv_bar_lightness.png",
                               UsageEvent::EditorBrightnessTapped, -100, 100, 0},
                              {"LABEL_SLIDER_SAIDO", "c_edit_hsv_bar_chroma.png",
                               UsageEvent::EditorSaturationTapped, -100, 100, 0},
                              {"LABEL_SLIDER_CONTRAST", "c_edit_hsv_bar_contrast.png",
                               UsageEvent::EditorContrastTapped, -100, 100, 0},
                              {"LABEL_SLIDER_BIHADA", "c_edit_hsv_bar_skin.png",
                               UsageEvent::EditorSkinTapped, 0, 10, 0}},
                             std::move(log)) {
    resetSliderValues();
}

void NewMainHSVView::setSliderValuesWithBright(float bright, float saido, float contrast,
                                               float bihada) {
    setSliderValues({bright, saido, contrast, bihada});
}

void NewMainHSVView::resetSliderValues() {
    setSliderValues({0, 0, 0, 0});
}

std::string NewMainHSVView::balloonText(const Row& row) const {
    // Rounds down, not towards zero: 2.7 shows 2 and -0.5 shows -1.
    return std::to_string(static_cast<long>(std::floor(row.slider->value())));
}

// Stops a slider at 0 when it has just crossed it: from 5 to -4 gives 0, but from 5 to -15 stays.
// A last value of 0 never snaps, so the slider can leave the middle.
void NewMainHSVView::snapToNeutral(Row& row) {
    if (row.slider->tag() == Bihada)
        return;
    const double v = row.slider->value();
    if ((row.last > 0 && -10 < v && v < 0) || (row.last < 0 && 0 < v && v < 10))
        row.slider->setValue(0);
}

bool NewMainHSVView::showsBalloonWhileChanging(const Row& row) const {
    return row.slider->tag() != Bihada;
}

double NewMainHSVView::panScale(const Row& row) const {
    // The skin range is far shorter, 10 against 200, so its scale is 0.05 instead of 0.5.
    return row.slider->tag() == Bihada ? 0.5 * 0.1 : 0.5;
}

void NewMainHSVView::commit(ui::Slider& slider) {
    if (auto delegate = delegate_.lock())
        delegate->hsvViewDidChangeValue(slider);
}
