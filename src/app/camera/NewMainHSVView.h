#pragma once

#include <memory>

#include "app/camera/NewMainSliderPanelView.h"

class NewMainHSVView;

// The edit screen, told when a colour slider's touch ended with a change.
class NewMainHSVViewDelegate {
  public:
    virtual ~NewMainHSVViewDelegate() = default;
    virtual void hsvViewDidChangeValue(ui::Slider& slider) = 0;
};

// The colour-slider panel: brightness, saturation and contrast (−100 to 100) and skin
// smoothing (0 to 10).
class NewMainHSVView : public NewMainSliderPanelView {
  public:
    enum Tag : long { Bright = 1, Saido = 2, Contrast = 3, Bihada = 4 };

    NewMainHSVView(const ui::Rect& frame, std::shared_ptr<UsageLogPort> log);

    void setDelegate(const std::shared_ptr<NewMainHSVViewDelegate>& delegate) {
        delegate_ = delegate;
    }
    void setSliderValuesWithBright(float bright, float saido, float contrast, float bihada);
    void setAdjustmentMenuDispFlg(bool armed) { setLogFlags(armed); }
    void resetSliderValues();

  protected:
    std::string balloonText(const Row& row) const override;
    void snapToNeutral(Row& row) override;
    bool showsBalloonWhileChanging(const Row& row) const override;
    double panScale(const Row& row) const override;
    void commit(ui::Slider& slider) override;

  private:
    std::weak_ptr<NewMainHSVViewDelegate> delegate_;
};
