#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/usage/UsageEvent.h"
#include "platform/ui/View.h"

class UsageLogPort;
namespace ui {
class Label;
class PanGestureRecognizer;
class Slider;
}  // namespace ui

// What the colour-slider and RGB panels share: a row per slider with its name, a value
// balloon shown while the slider is in use, the value last committed, and a usage stamp
// for the first touch after the host armed it. A slider's touch-up commits (tells the
// host) only when some value moved; the balloons go half a second later.
class NewMainSliderPanelView : public ui::View {
  public:
    struct Row {
        std::shared_ptr<ui::Slider> slider;
        std::shared_ptr<ui::Label> label;
        std::shared_ptr<ui::View> balloon;
        std::shared_ptr<ui::Label> valueLabel;
        std::shared_ptr<ui::PanGestureRecognizer> pan;
        float last = 0;
        bool logFlg = false;
        UsageEvent stampCode{};
    };
    // Name key, track image, first-touch stamp, range.
    struct RowSpec {
        const char* nameKey;
        const char* trackImage;
        UsageEvent stamp;
        double minimum;
        double maximum;
        double initial;
    };

    static constexpr double kBalloonHideDelay = 0.5;

    // `log` takes the first-touch stamps.
    NewMainSliderPanelView(const ui::Rect& frame, const std::vector<RowSpec>& rows,
                           std::shared_ptr<UsageLogPort> log);

    const std::vector<Row>& rows() const { return rows_; }
    bool isChanged() const;
    // Arms (or disarms) every slider's first-touch stamp.
    void setLogFlags(bool armed);
    // Positions without a commit, balloon or stamp; they become the last values.
    void setSliderValues(const std::vector<float>& values);

    // Control handlers (any slider of the panel).
    void tapdownSlider(const std::shared_ptr<ui::Slider>& slider);
    void valueChangedSlider(const std::shared_ptr<ui::Slider>& slider);
    void tapSlider(const std::shared_ptr<ui::Slider>& slider);
    // Fine adjustment: half the pan's travel (scaled further by `panScale` of the row).
    void dragged(std::size_t index, ui::PanGestureRecognizer& pan);
    void setAllBalloonHidden();

  protected:
    // The value shown in a slider's balloon.
    virtual std::string balloonText(const Row& row) const = 0;
    // A slider that crossed its neutral value from the last one stays there until pulled
    // further (true when it snapped).
    virtual void snapToNeutral(Row& row) = 0;
    // Whether a value change shows the balloon (the touch-down always does).
    virtual bool showsBalloonWhileChanging(const Row& row) const { return true; }
    virtual double panScale(const Row& row) const { return 0.5; }
    // Tells the host a slider's touch ended with something changed.
    virtual void commit(ui::Slider& slider) = 0;
    Row* rowOf(const ui::Slider* slider);

  private:
    void moveBalloon(Row& row);

    std::vector<Row> rows_;
    std::shared_ptr<UsageLogPort> log_;
    std::uint64_t hideTimer_ = 0;
};
