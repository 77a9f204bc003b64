/*
 * Gives the shared slider panel three gain rows that run from 0 to 2 and start at 1, shows each
 * gain as a signed percentage and passes commits to a weakly held delegate.
 */
#include "app/camera/NewMainRGBView.h"

#include <cmath>

#include "platform/ui/Slider.h"

NewMainRGBView::NewMainRGBView(const ui::Rect& frame, std::shared_ptr<UsageLogPort> log)
    : NewMainSliderPanelView(
          frame,
          {{"LABEL_SLIDER_RED", "c_edit_color_bar_red.png", UsageEvent::EditorRedTapped, 0, 2, 1},
           {"LABEL_SLIDER_GREEN", "c_edit_color_bar_green.png", UsageEvent::EditorGreenTapped, 0, 2,
            1},
           {"LABEL_SLIDER_BLUE", "c_edit_color_bar_blue.png", UsageEvent::EditorBlueTapped, 0, 2,
            1}},
          std::move(log)) {
    // The last values stay 0 until the first commit or load.
    setLogFlags(false);
}

void NewMainRGBView::setSliderValuesWithRed(float red, float green, float blue) {
    setSliderValues({red, green, blue});
}

// A gain of 1.5 reads 50 and one of 0.5 reads -50; floor rounds downwards, so 0.995 reads -1.
std::string NewMainRGBView::balloonText(const Row& row) const {
    const float percent = static_cast<float>(row.slider->value()) * 100.0f - 100.0f;
    return std::to_string(static_cast<long>(std::floor(percent)));
}

// With last at 0.8, a move to 1.05 lands on 1 while 1.2 is kept; a last of exactly 1 never snaps.
void NewMainRGBView::snapToNeutral(Row& row) {
    const float v = static_cast<float>(row.slider->value());
    if ((row.last < 1 && 1 < v && v < 1.1f) || (row.last > 1 && 0.9f < v && v < 1))
        row.slider->setValue(1);
}

void NewMainRGBView::commit(ui::Slider& slider) {
    if (auto delegate = delegate_.lock())
        delegate->rgbViewDidChangeValue(slider);
}
