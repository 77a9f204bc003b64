/*
 * Runs the blur choice and the editing of the focus area on the photo. Choosing a type marks its
 * button, swaps the veil and gestures on the container, puts that mode's parameters back to their
 * defaults and then calls the delegate. The gesture handlers change the parameters in unit
 * coordinates and move the veil at once, but call the delegate only when the gesture is done. The
 * delegate is passed the type alone, so the parameters must be final before each call. Without a
 * container, choosing a mode builds no veil and attaches no gesture.
 */
#include "app/camera/NewMainBlurView.h"

#include <algorithm>

#include "app/camera/CameraGuidance.h"
#include "app/camera/NewMainFrameView.h"
#include "app/camera/OverlayCircleView.h"
#include "app/camera/OverlayRectView.h"
#include "app/usage/UsageLogPort.h"
#include "platform/foundation/Json.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/PinchGestureRecognizer.h"
#include "platform/ui/RotationGestureRecognizer.h"
#include "platform/ui/TapGestureRecognizer.h"

namespace {

// The position in this list is the button's tag and so the blur type; the labels below must keep
// the same order.
const char* const kBlurButtonImages[] = {"c_edit_blur_btn_off.png", "c_edit_blur_btn_circle.png",
                                         "c_edit_blur_btn_line.png"};
const char* const kBlurLabels[] = {"No blur", "Circle blur", "Line blur"};

// The focus area is set on the 320-point preview in unit coordinates.
constexpr double kPreviewSide = 320;
// Degrees the band turns per radian the fingers turn.
constexpr double kDegreesPerRadian = 40;
// The value of blurSize_ when no pinch is going on; a pinch holds it at 0 until it ends.
constexpr float kIdleBlurSize = 2.0f;
// Band widths are fractions of the preview side, so these limits are 3.2 and 128 points on 320.
constexpr float kMinimumBandWidth = 0.01f;
constexpr float kMaximumBandWidth = 0.4f;
constexpr double kShownAlpha = 0.6;

using State = ui::GestureRecognizerState;

bool inProgress(State state) {
    return state == State::Began || state == State::Changed;
}

// A gesture the system called off ends like one the user finished, so the veil does not
// stay up and the render is asked for.
bool isOver(State state) {
    return state == State::Ended || state == State::Cancelled || state == State::Failed;
}

// Tests both orders, since either recognizer of the pair may be passed first.
template <class A, class B>
bool isPair(const ui::GestureRecognizer& a, const ui::GestureRecognizer& b) {
    return (dynamic_cast<const A*>(&a) && dynamic_cast<const B*>(&b)) ||
           (dynamic_cast<const B*>(&a) && dynamic_cast<const A*>(&b));
}

}  // namespace

// The buttons must exist before initBlurParamters runs, because it marks the first of them as
// chosen. The log must not be null, as a stamp is made during construction.
NewMainBlurView::NewMainBlurView(const ui::Rect& frame, std::shared_ptr<UsageLogPort> log,
                                 std::shared_ptr<CameraGuidance> guidance)
    : ui::View(frame), log_(std::move(log)), guidance_(std::move(guidance)) {
    std::vector<graphics::Image> images;
    for (const char* name : kBlurButtonImages)
        images.push_back(graphics::Image::named(name));
    buttons_ = NewMainFrameView::choiceButtons(*this, images,
                                               {std::begin(kBlurLabels), std::end(kBlurLabels)});
    for (const auto& button : buttons_)
        button->addTarget(this, &NewMainBlurView::pressBlurTypeButton,
                          ui::ControlEventTouchUpInside);
    initBlurParamters();
}

NewMainBlurView::~NewMainBlurView() {
    // The container can outlive the panel, and the recognizers on it have this object as their
    // target.
    removePreviousBlurEffect();
}

// Neither container nor delegate can be set yet, so setBlurType(0) here only marks the "No blur"
// button and stamps type "0".
void NewMainBlurView::initBlurParamters() {
    blurSize_ = kIdleBlurSize;
    blurRadius_ = 0.25f;
    blurPoint_ = {0.5, 0.5};
    blurAngle_ = 0;
    blurWidth_ = 0.09375f;
    createGestureRecognizers();
    setBlurType(0);
}

// The recognizers are made once and kept for the panel's life; changing the mode only attaches and
// detaches them.
void NewMainBlurView::createGestureRecognizers() {
    panGesture_ = std::make_shared<ui::PanGestureRecognizer>();
    panGesture_->setMaximumNumberOfTouches(1);
    panGesture_->addTarget(this, &NewMainBlurView::handlePan);
    pinchGesture_ = std::make_shared<ui::PinchGestureRecognizer>();
    pinchGesture_->addTarget(this, &NewMainBlurView::handlePinchGesture);
    rotateGesture_ = std::make_shared<ui::RotationGestureRecognizer>();
    rotateGesture_->addTarget(this, &NewMainBlurView::handleRotation);
    tapGesture_ = std::make_shared<ui::TapGestureRecognizer>();
    tapGesture_->addTarget(this, &NewMainBlurView::handleTapGesture);
}

// blurType_ is stored first because applyBlurEffect picks the veil to animate through
// currentOverlay, which reads it. Each call restores the chosen mode's default area, so calling it
// again with the same type discards the user's edits.
void NewMainBlurView::setBlurType(unsigned type) {
    blurType_ = type;
    NewMainFrameView::markChoice(buttons_, type);
    applyBlurEffect(type);
    log_->stamp(UsageEvent::EditorBlurTypeTapped, Json{{"type", std::to_string(type)}});
    // The order of the test matters: firstTime is not asked for type 0, so the call from the
    // constructor does not touch the guidance.
    if (type != 0 && guidance_->firstTime("KEY_SHOW_GUIDANCE_BLUR"))
        guidance_->showGuidance(4);
}

void NewMainBlurView::pressBlurTypeButton(const std::shared_ptr<ui::Button>& sender) {
    // The tag was set by choiceButtons to the button's place in the row, which is the blur type.
    if (sender)
        setBlurType(static_cast<unsigned>(sender->tag()));
}

// Arms or silences the move, size and turn stamps together. Each goes out at most once per arming,
// because stampOnce clears its flag.
void NewMainBlurView::setBlurMenuDispFlg(bool armed) {
    blurMenuDispFlg_ = armed;
    blurMoveLogFlg_ = blurScailLogFlg_ = blurRotateLogFlg_ = armed;
}

void NewMainBlurView::setTapRecognizerEnabled(bool enabled) {
    tapGesture_->setEnabled(enabled);
}

bool NewMainBlurView::tapRecognizerEnabled() const {
    return tapGesture_->isEnabled();
}

// The old mode is cleared first, otherwise its tap or rotation recognizer would stay active in the
// new one. The delegate comes last so that it reads the restored parameters.
void NewMainBlurView::applyBlurEffect(unsigned type) {
    removePreviousBlurEffect();
    if (type == 1)
        buildOverlayCircleView();
    else if (type == 2)
        buildOverlayLineView();
    animateOverlayViewAppearance();
    if (auto delegate = delegate_.lock())
        delegate->applyBlurEffect(type);
}

void NewMainBlurView::removePreviousBlurEffect() {
    auto container = containerView_.lock();
    if (!container)
        return;
    // The casts give the braced list one element type, without which the loop would not compile.
    for (const std::shared_ptr<ui::GestureRecognizer>& recognizer :
         {std::static_pointer_cast<ui::GestureRecognizer>(tapGesture_),
          std::static_pointer_cast<ui::GestureRecognizer>(panGesture_),
          std::static_pointer_cast<ui::GestureRecognizer>(pinchGesture_),
          std::static_pointer_cast<ui::GestureRecognizer>(rotateGesture_)}) {
        // Recognizers the last mode did not use are not on the container and are passed over. The
        // veils are taken off but kept, and are shown again when their mode returns.
        if (recognizer && recognizer->viewPointer() == container.get())
            container->removeGestureRecognizer(recognizer);
    }
    for (const std::shared_ptr<ui::View>& overlay :
         {std::static_pointer_cast<ui::View>(overlayCircleView_),
          std::static_pointer_cast<ui::View>(overlayLinerView_)}) {
        if (overlay && overlay->superview() == container)
            overlay->removeFromSuperview();
    }
}

// Does nothing for a recognizer already on the container. Making the panel the delegate routes
// questions about pairs of gestures to gestureRecognizer below. The constructor never gets as far
// as self(), since no container is set by then.
void NewMainBlurView::attach(const std::shared_ptr<ui::GestureRecognizer>& recognizer) {
    auto container = containerView_.lock();
    if (!container || recognizer->viewPointer() == container.get())
        return;
    recognizer->setDelegate(
        std::static_pointer_cast<ui::GestureRecognizerDelegate>(self<NewMainBlurView>()));
    container->addGestureRecognizer(recognizer);
}

// Circle mode uses pan, pinch and tap, but no rotation. The veil takes the container's bounds only
// when first made. It starts with radius 0.25 * 320 = 80 points, centred at (160, 160).
void NewMainBlurView::buildOverlayCircleView() {
    auto container = containerView_.lock();
    if (!container)
        return;
    if (!overlayCircleView_)
        overlayCircleView_ = std::make_shared<OverlayCircleView>(container->bounds());
    attach(panGesture_);
    attach(pinchGesture_);
    attach(tapGesture_);
    blurRadius_ = 0.25f;
    blurPoint_ = {0.5, 0.5};
    blurSize_ = kIdleBlurSize;
    gesturePinch_ = gesturePinchInPan_ = false;
    overlayCircleView_->setRadius(blurRadius_ * kPreviewSide);
    overlayCircleView_->setCircleCenter({blurPoint_.x * kPreviewSide, blurPoint_.y * kPreviewSide});
    // Starts invisible so that animateOverlayViewAppearance can fade it in.
    overlayCircleView_->setAlpha(0);
    container->addSubview(overlayCircleView_);
}

// Band mode takes rotation in place of tap. The band starts level through the centre, 0.09375 *
// 320 = 30 points wide; blurRadius_ keeps its value.
void NewMainBlurView::buildOverlayLineView() {
    auto container = containerView_.lock();
    if (!container)
        return;
    if (!overlayLinerView_)
        overlayLinerView_ = std::make_shared<OverlayRectView>(container->bounds());
    attach(panGesture_);
    attach(pinchGesture_);
    attach(rotateGesture_);
    blurPoint_ = {0.5, 0.5};
    blurSize_ = kIdleBlurSize;
    blurAngle_ = 0;
    blurWidth_ = 0.09375f;
    overlayLinerView_->setBandCenter({kPreviewSide / 2, kPreviewSide / 2});
    overlayLinerView_->setSizeWidth(blurWidth_ * kPreviewSide);
    overlayLinerView_->setAngle(0);
    overlayLinerView_->setAlpha(0);
    container->addSubview(overlayLinerView_);
}

ui::Point NewMainBlurView::tapPointWithGesture(const ui::GestureRecognizer& recognizer) const {
    auto container = containerView_.lock();
    // A pinch is read at its first touch, so that the finger left on the photo can drag the
    // centre.
    if (dynamic_cast<const ui::PinchGestureRecognizer*>(&recognizer))
        return recognizer.locationOfTouch(0, container);
    return recognizer.locationInView(container);
}

void NewMainBlurView::moveBlurPointBy(ui::Point location) {
    blurPoint_.x =
        std::clamp(blurPoint_.x + (location.x - lastTapPoint_.x) / kPreviewSide, 0.0, 1.0);
    blurPoint_.y =
        std::clamp(blurPoint_.y + (location.y - lastTapPoint_.y) / kPreviewSide, 0.0, 1.0);
    // Updated even when the centre was held at an edge, so moving the finger back moves the centre
    // at once.
    lastTapPoint_ = location;
    updateAfterBlurPointIsChanged();
}

void NewMainBlurView::updateAfterBlurPointIsChanged() {
    const ui::Point p{blurPoint_.x * kPreviewSide, blurPoint_.y * kPreviewSide};
    if (blurType_ == 1) {
        if (overlayCircleView_)
            overlayCircleView_->setCircleCenter(p);
    } else if (overlayLinerView_) {
        overlayLinerView_->setBandCenter(p);
    }
}

std::shared_ptr<ui::View> NewMainBlurView::currentOverlay() const {
    if (blurType_ == 1)
        return overlayCircleView_;
    if (blurType_ == 2)
        return overlayLinerView_;
    // Type 0 has no veil, which turns both fade methods into no-ops.
    return nullptr;
}

void NewMainBlurView::animateOverlayViewAppearance() {
    auto overlay = currentOverlay();
    if (!overlay)
        return;
    // The lambdas hold the veil by shared pointer, so it lives through both fades even if the
    // panel goes away. The fade-out is started from the completion of the fade-in.
    ui::View::animateWithDuration(
        0.2, [overlay] { overlay->setAlpha(kShownAlpha); },
        [overlay](bool) {
            ui::View::animateWithDuration(0.35, 0.2, ui::AnimationOptions{},
                                          [overlay] { overlay->setAlpha(0); });
        });
}

// Unlike animateOverlayViewAppearance, showing here leaves the veil up until a later call hides
// it.
void NewMainBlurView::toggleBlurOverlayView(bool show) {
    auto overlay = currentOverlay();
    if (!overlay)
        return;
    if (show)
        ui::View::animateWithDuration(0.2, [overlay] { overlay->setAlpha(kShownAlpha); });
    else
        ui::View::animateWithDuration(0.35, 0.2, ui::AnimationOptions{},
                                      [overlay] { overlay->setAlpha(0); });
}

// Reports edited parameters without going through applyBlurEffect, which would rebuild the mode
// and reset the focus area.
void NewMainBlurView::sendApplyBlurEffect() {
    if (auto delegate = delegate_.lock())
        delegate->applyBlurEffect(blurType_);
}

// The flag is taken by reference so the caller's own one is cleared: three drags after one arming
// give one stamp.
void NewMainBlurView::stampOnce(bool& armed, const char* type) {
    if (!armed)
        return;
    armed = false;
    log_->stamp(UsageEvent::EditorBlurDetailTapped, Json{{"type", type}});
}

void NewMainBlurView::handleTapGesture(
    const std::shared_ptr<ui::TapGestureRecognizer>& recognizer) {
    // Ignores taps while a pinch is under way, so that they do not move the centre.
    if (gesturePinch_ || gesturePinchInPan_)
        return;
    const ui::Point p = tapPointWithGesture(*recognizer);
    // A tap at (80, 240) puts the centre at (0.25, 0.75).
    blurPoint_ = {p.x / kPreviewSide, p.y / kPreviewSide};
    updateAfterBlurPointIsChanged();
    animateOverlayViewAppearance();
    sendApplyBlurEffect();
}

void NewMainBlurView::handlePan(const std::shared_ptr<ui::PanGestureRecognizer>& recognizer) {
    const ui::Point p = tapPointWithGesture(*recognizer);
    const State state = recognizer->state();
    if (state == State::Began) {
        toggleBlurOverlayView(true);
        // Without this the first change would be measured from the previous gesture's last point.
        lastTapPoint_ = p;
    } else if (state == State::Changed) {
        moveBlurPointBy(p);
    } else if (isOver(state)) {
        blurSize_ = kIdleBlurSize;
        // If a pinch is still going, its own end hides the veil and calls the delegate, so neither
        // is done here.
        if (!gesturePinch_) {
            toggleBlurOverlayView(false);
            sendApplyBlurEffect();
        }
        stampOnce(blurMoveLogFlg_, "1");
    }
}

// Two fingers resize the area, one remaining finger drags it, and the end of the gesture falls
// through to the common finish below, whatever the number of touches.
void NewMainBlurView::handlePinchGesture(
    const std::shared_ptr<ui::PinchGestureRecognizer>& recognizer) {
    const State state = recognizer->state();
    if (recognizer->numberOfTouches() >= 2) {
        if (state == State::Began) {
            toggleBlurOverlayView(true);
            gesturePinch_ = true;
        }
        if (inProgress(state)) {
            blurSize_ = 0;
            const auto s = static_cast<float>(recognizer->scale());
            if (blurType_ == 1) {
                blurRadius_ *= s;
                if (overlayCircleView_)
                    overlayCircleView_->setRadius(blurRadius_ * kPreviewSide);
            } else {
                // A width of 0.3 with a scale of 1.5 would be 0.45 and is held at 0.4.
                blurWidth_ =
                    std::max(std::min(blurWidth_ * s, kMaximumBandWidth), kMinimumBandWidth);
                if (overlayLinerView_)
                    overlayLinerView_->setSizeWidth(blurWidth_ * kPreviewSide);
            }
            // Resetting the scale makes the next one relative to this change; otherwise the
            // multiplications above would compound the whole pinch each time.
            recognizer->setScale(1);
            // With two fingers down again, a later one-finger drag must take a new starting point.
            gesturePinchInPan_ = false;
            return;
        }
    } else if (inProgress(state)) {
        // One finger left: it drags the centre from where it is, without a jump.
        const ui::Point p = tapPointWithGesture(*recognizer);
        if (!gesturePinchInPan_) {
            lastTapPoint_ = p;
            gesturePinchInPan_ = true;
        }
        blurSize_ = 0;
        moveBlurPointBy(p);
        return;
    }
    if (!isOver(state))
        return;
    // Fingers lift one at a time: a pinch whose last change was made with two fingers
    // counts as a two-finger pinch; one that a single finger went on dragging does not.
    const bool twoFingers = gesturePinch_ && !gesturePinchInPan_;
    // Set before sendApplyBlurEffect so the delegate reads 2 and not the 0 used during the pinch.
    blurSize_ = kIdleBlurSize;
    toggleBlurOverlayView(false);
    sendApplyBlurEffect();
    if (twoFingers)
        stampOnce(blurScailLogFlg_, "2");
    // Cleared last; until then handleTapGesture ignores taps and the end of a pan leaves the
    // finish to the pinch.
    gesturePinch_ = gesturePinchInPan_ = false;
}

void NewMainBlurView::handleRotation(
    const std::shared_ptr<ui::RotationGestureRecognizer>& recognizer) {
    const State state = recognizer->state();
    // The rotation is treated as the total since the gesture began, so only its growth since the
    // last change is added. Totals of 0.5 and then 0.75 radians give 20 and 30, adding 20 and then
    // 10 degrees.
    const double r = recognizer->rotation() * kDegreesPerRadian;
    if (state == State::Began) {
        toggleBlurOverlayView(true);
    } else if (state == State::Changed) {
        blurAngle_ += static_cast<float>(r - lastRotation_);
        if (overlayLinerView_)
            overlayLinerView_->setAngle(blurAngle_);
        lastRotation_ = r;
    } else if (isOver(state)) {
        toggleBlurOverlayView(false);
        sendApplyBlurEffect();
        // The next gesture counts from zero again; the angle reached stays in blurAngle_.
        lastRotation_ = 0;
        stampOnce(blurRotateLogFlg_, "3");
    }
}

// In circle mode the answer is false only for tap with pinch. Otherwise it is false for pan with
// pinch and pan with rotation, while pinch with rotation gets true, so the band can be sized and
// turned together.
bool NewMainBlurView::gestureRecognizer(ui::GestureRecognizer& gestureRecognizer,
                                        ui::GestureRecognizer& other) {
    if (blurType_ == 1)
        return !isPair<ui::TapGestureRecognizer, ui::PinchGestureRecognizer>(gestureRecognizer,
                                                                             other);
    return !isPair<ui::PanGestureRecognizer, ui::PinchGestureRecognizer>(gestureRecognizer,
                                                                         other) &&
           !isPair<ui::PanGestureRecognizer, ui::RotationGestureRecognizer>(gestureRecognizer,
                                                                            other);
}
