#pragma once

#include <memory>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "platform/ui/View.h"

namespace ui {
class Button;
class TapGestureRecognizer;
}  // namespace ui

class NewMainBlurViewDelegate {
  public:
    virtual ~NewMainBlurViewDelegate() = default;
    virtual void applyBlurEffect(unsigned blurType) = 0;
};

// The blur panel: off, a circular focus area (1) or a straight focus band (2), and the
// parameters the edit screen hands to the blur group. The gestures that edit the focus
// area on the photo and the veils that show it are not part of this panel yet: the
// parameters keep their defaults.
class NewMainBlurView : public ui::View {
  public:
    explicit NewMainBlurView(const ui::Rect& frame);

    unsigned blurType() const { return blurType_; }
    void setBlurType(unsigned type);
    float blurSize() const { return blurSize_; }
    float blurRadius() const { return blurRadius_; }
    graphics::Point blurPoint() const { return blurPoint_; }
    float blurAngle() const { return blurAngle_; }
    float blurWidth() const { return blurWidth_; }

    void setBlurMenuDispFlg(bool armed);
    bool blurMenuDispFlg() const { return blurMenuDispFlg_; }
    void setTapRecognizerEnabled(bool enabled);
    bool tapRecognizerEnabled() const { return tapRecognizerEnabled_; }
    // The photo area the gestures and veils belong to (not retained).
    void setContainerView(const std::shared_ptr<ui::View>& view) { containerView_ = view; }
    void setDelegate(const std::shared_ptr<NewMainBlurViewDelegate>& delegate) {
        delegate_ = delegate;
    }
    const std::vector<std::shared_ptr<ui::Button>>& buttons() const { return buttons_; }

    void pressBlurTypeButton(const std::shared_ptr<ui::Button>& sender);

  private:
    void initBlurParamters();

    unsigned blurType_ = 0;
    float blurSize_ = 2.0f;
    float blurRadius_ = 0.25f;
    graphics::Point blurPoint_{0.5, 0.5};
    float blurAngle_ = 0;
    float blurWidth_ = 0.09375f;
    bool blurMenuDispFlg_ = false;
    bool blurMoveLogFlg_ = false;
    bool blurScailLogFlg_ = false;
    bool blurRotateLogFlg_ = false;
    bool tapRecognizerEnabled_ = true;
    std::vector<std::shared_ptr<ui::Button>> buttons_;
    std::weak_ptr<ui::View> containerView_;
    std::weak_ptr<NewMainBlurViewDelegate> delegate_;
};
