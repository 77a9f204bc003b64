#pragma once

#include <memory>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/View.h"

namespace ui {
class Button;
class PanGestureRecognizer;
class PinchGestureRecognizer;
class RotationGestureRecognizer;
class TapGestureRecognizer;
}  // namespace ui
class CameraGuidance;
class UsageLogPort;
class OverlayCircleView;
class OverlayRectView;

class NewMainBlurViewDelegate {
  public:
    virtual ~NewMainBlurViewDelegate() = default;
    virtual void applyBlurEffect(unsigned blurType) = 0;
};

// The blur panel: off, a circular focus area (1) or a straight focus band (2), and the
// parameters the edit screen hands to the blur group. In the two focus modes the focus
// area is edited on the photo: drag to move it, pinch to size it, turn the band with two
// fingers, tap to put the circle; a veil shows the area while a finger is down.
class NewMainBlurView : public ui::View, public ui::GestureRecognizerDelegate {
  public:
    // `log` takes the panel's stamps; `guidance` shows the blur guidance the first time a focus
    // mode is chosen.
    NewMainBlurView(const ui::Rect& frame, std::shared_ptr<UsageLogPort> log,
                    std::shared_ptr<CameraGuidance> guidance);
    ~NewMainBlurView() override;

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
    bool tapRecognizerEnabled() const;
    // The photo area the gestures and veils belong to (not retained).
    void setContainerView(const std::shared_ptr<ui::View>& view) { containerView_ = view; }
    void setDelegate(const std::shared_ptr<NewMainBlurViewDelegate>& delegate) {
        delegate_ = delegate;
    }
    const std::vector<std::shared_ptr<ui::Button>>& buttons() const { return buttons_; }

    void pressBlurTypeButton(const std::shared_ptr<ui::Button>& sender);

    // The veils (null until their mode was first chosen).
    const std::shared_ptr<OverlayCircleView>& overlayCircleView() const {
        return overlayCircleView_;
    }
    const std::shared_ptr<OverlayRectView>& overlayLinerView() const { return overlayLinerView_; }

    // The gestures on the photo.
    void handleTapGesture(const std::shared_ptr<ui::TapGestureRecognizer>& recognizer);
    void handlePan(const std::shared_ptr<ui::PanGestureRecognizer>& recognizer);
    void handlePinchGesture(const std::shared_ptr<ui::PinchGestureRecognizer>& recognizer);
    void handleRotation(const std::shared_ptr<ui::RotationGestureRecognizer>& recognizer);

    bool gestureRecognizer(ui::GestureRecognizer& gestureRecognizer,
                           ui::GestureRecognizer& other) override;
    using ui::GestureRecognizerDelegate::gestureRecognizer;

  private:
    void initBlurParamters();
    void createGestureRecognizers();
    void applyBlurEffect(unsigned type);
    void removePreviousBlurEffect();
    void buildOverlayCircleView();
    void buildOverlayLineView();
    void attach(const std::shared_ptr<ui::GestureRecognizer>& recognizer);
    ui::Point tapPointWithGesture(const ui::GestureRecognizer& recognizer) const;
    void moveBlurPointBy(ui::Point location);
    void updateAfterBlurPointIsChanged();
    std::shared_ptr<ui::View> currentOverlay() const;
    void animateOverlayViewAppearance();
    void toggleBlurOverlayView(bool show);
    void sendApplyBlurEffect();
    void stampOnce(bool& armed, const char* type);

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
    ui::Point lastTapPoint_;
    double lastRotation_ = 0;
    bool gesturePinch_ = false;
    bool gesturePinchInPan_ = false;
    std::shared_ptr<UsageLogPort> log_;
    std::shared_ptr<CameraGuidance> guidance_;
    std::vector<std::shared_ptr<ui::Button>> buttons_;
    std::weak_ptr<ui::View> containerView_;
    std::weak_ptr<NewMainBlurViewDelegate> delegate_;
    std::shared_ptr<ui::TapGestureRecognizer> tapGesture_;
    std::shared_ptr<ui::PinchGestureRecognizer> pinchGesture_;
    std::shared_ptr<ui::PanGestureRecognizer> panGesture_;
    std::shared_ptr<ui::RotationGestureRecognizer> rotateGesture_;
    std::shared_ptr<OverlayCircleView> overlayCircleView_;
    std::shared_ptr<OverlayRectView> overlayLinerView_;
};
