#pragma once

// The colour settings of one filter while a photo is edited: the colour sliders'
// brightness, saturation and contrast (eased, −100 to 100), skin smoothing ("bihada", 0 to
// 10, not eased) and the RGB gains (eased, around 1).
class ColorParams {
  public:
    float brightness() const { return brightness_; }
    void setBrightness(float v) { brightness_ = v; }
    float saturation() const { return saturation_; }
    void setSaturation(float v) { saturation_ = v; }
    float contrast() const { return contrast_; }
    void setContrast(float v) { contrast_ = v; }
    float bihada() const { return bihada_; }
    void setBihada(float v) { bihada_ = v; }
    float red() const { return red_; }
    void setRed(float v) { red_ = v; }
    float green() const { return green_; }
    void setGreen(float v) { green_ = v; }
    float blue() const { return blue_; }
    void setBlue(float v) { blue_ = v; }

    bool isHSVDefault() const;
    bool isRGBDefault() const;
    void setDefaultHSV();
    void setDefaultRGB();

    // A colour slider's position (−100 to 100) as the stored value: v·|v|/100.
    static float easedSliderValue(float position);
    // The position that gives a stored value, so a panel reloaded from a record moves on
    // from where the user left it.
    static float sliderPositionForValue(float value);
    // An RGB slider's position (around 1) as the stored gain: 1 + (v − 1)·|v − 1|.
    static float easedGain(float position);
    static float gainPositionForValue(float gain);

  private:
    float brightness_ = 0;
    float saturation_ = 0;
    float contrast_ = 0;
    float bihada_ = 0;
    float red_ = 1;
    float green_ = 1;
    float blue_ = 1;
};
