#pragma once

#include <functional>
#include <memory>

#include "platform/graphics/Image.h"
#include "platform/ui/ViewController.h"

namespace ui {

class Button;
class ImageView;
class PanGestureRecognizer;
class PinchGestureRecognizer;

// The photo picker's editing step ("Move and Scale"): the chosen photo under a square frame
// across the screen. A drag moves the photo; a pinch (Ctrl + wheel on the desktop) zooms it
// about the fingers' middle, from the whole photo inside the frame up to kMaximumZoom times
// the scale at which it fills the frame. Along a side on which the shown photo is longer than
// the frame it always covers the frame; along a shorter one it stays centred in it. The step
// opens with the photo filling the frame, centred. "Choose" (Return) hands on the part of the
// photo inside the frame; "Cancel" (Escape) goes back to the photos.
//
// The step keeps the photo whole, for the part it hands on, but shows a copy no larger than
// the screen shows of it (its shorter side the frame's pixels as it opens): drawing the whole
// photo would cost the window a second full-size copy in its own format.
class ImagePickerCropViewController : public ViewController {
  public:
    static constexpr double kMaximumZoom = 4;

    using ChooseHandler = std::function<void(const Rect& cropRect)>;
    using CancelHandler = std::function<void()>;

    explicit ImagePickerCropViewController(graphics::Image photo);
    ~ImagePickerCropViewController() override;

    const graphics::Image& photo() const { return photo_; }
    // What the step shows of it.
    const graphics::Image& shownPhoto() const { return shown_; }
    // Lets go of the whole photo once its part is handed on (the step goes on showing its copy
    // while it is taken away).
    void releasePhoto() { photo_ = graphics::Image(); }
    // Each is called once at most: the step acts on the first of the two only.
    void setChooseHandler(ChooseHandler handler) { choose_ = std::move(handler); }
    void setCancelHandler(CancelHandler handler) { cancel_ = std::move(handler); }

    // The square frame, in the view's coordinates.
    Rect cropFrame() const { return cropFrame_; }
    // Points of the screen per pixel of the photo, and its bounds.
    double zoomScale() const { return scale_; }
    double minimumZoomScale() const;
    double maximumZoomScale() const;
    // Where the photo lies, in the view's coordinates.
    Rect photoFrame() const;
    // The part of the photo inside the frame, in whole pixels of the photo: a square, except
    // along a side on which the photo is shown shorter than the frame, which it takes whole.
    Rect cropRect() const;

    std::shared_ptr<Button> cancelButton() const { return cancelButton_; }
    std::shared_ptr<Button> chooseButton() const { return chooseButton_; }
    void pressChoose();
    void pressCancel();

    void loadView() override;
    bool keyPressed(Keyboard::Key key, unsigned modifiers) override;

  private:
    // Shows the photo at `scale` (within its bounds) with its top left corner at `origin`,
    // moved as little as keeps it where it may lie.
    void place(double scale, Point origin);
    void handlePan();
    void handlePinch();

    graphics::Image photo_;
    graphics::Image shown_;
    int photoWidth_ = 0;
    int photoHeight_ = 0;
    ChooseHandler choose_;
    CancelHandler cancel_;
    bool finished_ = false;

    Rect cropFrame_;
    double scale_ = 1;
    Point origin_;
    std::shared_ptr<ImageView> photoView_;
    std::shared_ptr<Button> cancelButton_;
    std::shared_ptr<Button> chooseButton_;
    std::shared_ptr<PanGestureRecognizer> pan_;
    std::shared_ptr<PinchGestureRecognizer> pinch_;
    // Where a gesture began: the photo's scale and corner, and the pinch's middle.
    double startScale_ = 1;
    Point startOrigin_;
    Point startCentre_;
};

}  // namespace ui
