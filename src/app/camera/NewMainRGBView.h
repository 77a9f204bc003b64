#pragma once

#include <memory>

#include "app/camera/NewMainSliderPanelView.h"

// The edit screen, told when a gain slider's touch ended with a change.
class NewMainRGBViewDelegate {
  public:
    virtual ~NewMainRGBViewDelegate() = default;
    virtual void rgbViewDidChangeValue(ui::Slider& slider) = 0;
};

// The RGB panel: red, green and blue gains around 1 (0 to 2 on this layout).
class NewMainRGBView : public NewMainSliderPanelView {
  public:
    enum Tag : long { Red = 1, Green = 2, Blue = 3 };

    NewMainRGBView(const ui::Rect& frame, std::shared_ptr<UsageLogPort> log);

    void setDelegate(const std::shared_ptr<NewMainRGBViewDelegate>& delegate) {
        delegate_ = delegate;
    }
    void setSliderValuesWithRed(float red, float green, float blue);
    void setRgbMenuDispFlg(bool armed) { setLogFlags(armed); }

  protected:
    std::string balloonText(const Row& row) const override;
    void snapToNeutral(Row& row) override;
    void commit(ui::Slider& slider) override;

  private:
    std::weak_ptr<NewMainRGBViewDelegate> delegate_;
};
