/*
 * Builds one row per spec and runs the touch cycle of a slider panel. Touch-down shows the
 * balloon, a value change snaps and moves it, and touch-up commits, records the value of every row
 * as last and schedules the hiding of the balloons. A pan on a row's label goes through the same
 * three handlers, so a drag behaves like a touch on the slider. The field last is the shared base
 * for change detection, snapping and drags.
 */
#include "app/camera/NewMainSliderPanelView.h"

#include <cmath>

#include "app/usage/UsageLogPort.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Localization.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/Slider.h"

namespace {

// Row n, counted from 0, starts at 14 + 40n, so three rows need 134 points of height and four need
// 174, the heights the editor gives its RGB and HSV panels.
constexpr double kRowHeight = 40;
constexpr double kTop = 14;
constexpr double kSliderX = 96;
constexpr double kBalloonWidth = 40;
constexpr double kBalloonHeight = 24;

}  // namespace

NewMainSliderPanelView::NewMainSliderPanelView(const ui::Rect& frame,
                                               const std::vector<RowSpec>& specs,
                                               std::shared_ptr<UsageLogPort> log)
    : ui::View(frame), log_(std::move(log)) {
    // Opaque: the filter strip lies under the panel, and its names must not show through.
    setBackgroundColor(graphics::Color::white(0.1));
    const double width = frame.size.width;
    const auto thumb = graphics::Image::named("c_edit_bar_circle.png");
    // Tags count from 1 in the order of the specs. The editor picks the colour value to change by
    // this tag, so reordering the specs changes what a slider sets.
    long tag = 1;
    for (const auto& spec : specs) {
        Row row;
        const double y = kTop + (tag - 1) * kRowHeight;
        row.label = std::make_shared<ui::Label>(ui::Rect(10, y, kSliderX - 14, 31));
        row.label->setText(foundation::localizedString(spec.nameKey));
        row.label->setTextColor(graphics::Color::white());
        row.label->setFont(graphics::Font::boldSystemFont(12));
        row.label->setAdjustsFontSizeToFitWidth(true);
        row.label->setMinimumScaleFactor(0.6);
        row.label->setUserInteractionEnabled(true);
        row.slider = std::make_shared<ui::Slider>(ui::Rect(kSliderX, y, width - kSliderX - 14, 31));
        row.slider->setTag(tag);
        row.slider->setMinimumValue(spec.minimum);
        row.slider->setMaximumValue(spec.maximum);
        row.slider->setValue(spec.initial);
        row.slider->setAccessibilityLabel(foundation::localizedString(spec.nameKey));
        row.slider->setThumbImage(thumb, ui::ControlStateNormal);
        const auto track = graphics::Image::named(spec.trackImage).stretchableImage(8, 0);
        row.slider->setMinimumTrackImage(track, ui::ControlStateNormal);
        row.slider->setMaximumTrackImage(track, ui::ControlStateNormal);
        row.slider->addTarget(this, &NewMainSliderPanelView::tapdownSlider,
                              ui::ControlEventTouchDown);
        row.slider->addTarget(this, &NewMainSliderPanelView::valueChangedSlider,
                              ui::ControlEventValueChanged);
        row.slider->addTarget(this, &NewMainSliderPanelView::tapSlider,
                              ui::ControlEventTouchUpInside | ui::ControlEventTouchUpOutside);
        auto balloon = std::make_shared<ui::ImageView>(
            ui::Rect(0, y - kBalloonHeight + 2, kBalloonWidth, kBalloonHeight));
        balloon->setImage(graphics::Image::named("c_edit_slider_balloon.png"));
        balloon->setHidden(true);
        row.balloon = balloon;
        row.valueLabel = std::make_shared<ui::Label>(ui::Rect(0, 1, kBalloonWidth, 18));
        row.valueLabel->setTextAlignment(ui::TextAlignment::Center);
        row.valueLabel->setTextColor(graphics::Color::white());
        row.valueLabel->setFont(graphics::Font::boldSystemFont(11));
        balloon->addSubview(row.valueLabel);
        row.stampCode = spec.stamp;
        row.last = 0;
        // The handler keeps the row's index, not its address: the row is moved into rows_ below,
        // and later push_back calls can move the whole vector.
        const std::size_t index = rows_.size();
        row.pan = std::make_shared<ui::PanGestureRecognizer>();
        row.pan->addHandler([this, index](ui::GestureRecognizer& recognizer) {
            dragged(index, static_cast<ui::PanGestureRecognizer&>(recognizer));
        });
        row.label->addGestureRecognizer(row.pan);
        addSubview(row.label);
        addSubview(row.slider);
        rows_.push_back(std::move(row));
        ++tag;
    }
    // Balloons above every row.
    for (auto& row : rows_)
        addSubview(row.balloon);
}

NewMainSliderPanelView::Row* NewMainSliderPanelView::rowOf(const ui::Slider* slider) {
    for (auto& row : rows_) {
        if (row.slider.get() == slider)
            return &row;
    }
    return nullptr;
}

bool NewMainSliderPanelView::isChanged() const {
    for (const auto& row : rows_) {
        if (static_cast<float>(row.slider->value()) != row.last)
            return true;
    }
    return false;
}

void NewMainSliderPanelView::setLogFlags(bool armed) {
    for (auto& row : rows_)
        row.logFlg = armed;
}

// Values go to the rows in order; surplus values are ignored, and rows without one keep their
// position. Setting last along with the slider means that a touch which moves nothing finds no
// change to commit.
void NewMainSliderPanelView::setSliderValues(const std::vector<float>& values) {
    for (std::size_t i = 0; i < rows_.size() && i < values.size(); ++i) {
        rows_[i].slider->setValue(values[i]);
        rows_[i].last = values[i];
    }
}

void NewMainSliderPanelView::tapdownSlider(const std::shared_ptr<ui::Slider>& slider) {
    Row* row = rowOf(slider.get());
    if (!row)
        return;
    row->balloon->setHidden(false);
    moveBalloon(*row);
    if (row->logFlg) {
        log_->stamp(row->stampCode, Json());
        row->logFlg = false;
    }
}

void NewMainSliderPanelView::valueChangedSlider(const std::shared_ptr<ui::Slider>& slider) {
    Row* row = rowOf(slider.get());
    if (!row)
        return;
    // Snap first, so the balloon is placed and labelled with the value the slider ends up at.
    snapToNeutral(*row);
    if (showsBalloonWhileChanging(*row))
        row->balloon->setHidden(false);
    moveBalloon(*row);
}

void NewMainSliderPanelView::moveBalloon(Row& row) {
    row.valueLabel->setText(balloonText(row));
    const auto& s = *row.slider;
    const auto frame = s.frame();
    // The centre stays 10 points inside either end of the slider. For a slider at x 96, 210 wide,
    // with range 0 to 2, value 1 gives 96 + 190 * 1 / 2 + 10 = 201. The range is the divisor, so
    // minimum and maximum must differ.
    const double x = frame.origin.x +
                     (frame.size.width - 20) * (s.value() - s.minimumValue()) /
                         (s.maximumValue() - s.minimumValue()) +
                     10;
    row.balloon->setCenter({x, std::floor(row.balloon->center().y)});
}

// The commit check comes before last is updated, because isChanged compares the sliders with the
// old values.
void NewMainSliderPanelView::tapSlider(const std::shared_ptr<ui::Slider>& slider) {
    if (slider && isChanged())
        commit(*slider);
    for (auto& row : rows_)
        row.last = static_cast<float>(row.slider->value());
    // The weak pointer lets the panel go away during the delay; the callback then does nothing.
    std::weak_ptr<NewMainSliderPanelView> weak = self<NewMainSliderPanelView>();
    foundation::dispatch::after(kBalloonHideDelay, [weak] {
        if (auto panel = weak.lock())
            panel->setAllBalloonHidden();
    });
}

void NewMainSliderPanelView::setAllBalloonHidden() {
    for (auto& row : rows_)
        row.balloon->setHidden(true);
}

void NewMainSliderPanelView::dragged(std::size_t index, ui::PanGestureRecognizer& pan) {
    if (index >= rows_.size())
        return;
    Row& row = rows_[index];
    const auto state = pan.state();
    if (state == ui::GestureRecognizerState::Began)
        tapdownSlider(row.slider);
    // The moves before have already set the value, so the end of a pan only runs the touch-up
    // path.
    if (state == ui::GestureRecognizerState::Ended) {
        tapSlider(row.slider);
        return;
    }
    // Travel counts from the start of the pan, so it is added to last, which stays fixed until
    // touch-up; adding it to the current value would count earlier travel again. With last at 10,
    // a scale of 0.5 and 30 points of travel, the slider goes to 25.
    const double travel = pan.translationInView(this).x;
    row.slider->setValue(row.last + travel * panScale(row));
    valueChangedSlider(row.slider);
}
