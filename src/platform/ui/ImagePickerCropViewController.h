#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/Image.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WorkingIndicator.h"

namespace ui {

class Button;
class ImageView;
class PanGestureRecognizer;
class PinchGestureRecognizer;

// The photo picker's editing step ("Move and Scale"): the chosen photo under a square frame
// across the screen. A drag moves the photo; a pinch (Ctrl + wheel on the desktop) zooms it
// about the fingers' middle, from the whole photo inside the frame up to kMaximumZoom times
// the scale at which it fills the frame. Along a side on which the shown photo is longer than
// the frame it always covers the frame, its pixels lined up with the frame's edge (so that the
// frame shows whole pixels, the ones handed on); along a shorter one it stays centred in it.
// The step opens with the photo filling the frame, centred. "Choose" (Return) hands on the part
// of the photo inside the frame; "Cancel" (Escape) goes back to the photos.
//
// The step shows a copy of the photo no larger than the screen shows of it (its shorter side the
// frame's pixels as it opens): drawing the whole photo would cost the window a second full-size
// copy in its own format. Zoomed past that copy's pixels, it reads the part on the screen again
// at the zoom's own pixels and draws it over the copy. A photo read from a Source is never held
// whole: the part on the screen and the part handed on are read from it off the main thread,
// and while the part handed on is read the step takes no touch or key, and shows that it works
// when that takes more than a moment.
class ImagePickerCropViewController : public ViewController {
  public:
    static constexpr double kMaximumZoom = 4;
    // The most pixels the copy shown takes along the photo's longer side: a long panorama at
    // the frame's height is shown sharp across a screen and more, and costs no more than a
    // screen.
    static constexpr int kLongestShownSide = 4096;

    // Where a photo's pixels are read from. Called off the main thread, one call at a time.
    class Source {
      public:
        virtual ~Source() = default;
        // The part `rect` (pixels of the whole photo) with at least `atLeast` pixels along its
        // longer side, or every pixel (0); nothing, with `failure` saying why, when it cannot be
        // read.
        virtual std::optional<graphics::Image> part(const Rect& rect, int atLeast,
                                                    std::string* failure) = 0;
    };

    // The handed-on part's pixels of the photo and the part itself.
    using ChooseHandler = std::function<void(const Rect& cropRect, const graphics::Image& part)>;
    using CancelHandler = std::function<void()>;

    // A photo held whole.
    explicit ImagePickerCropViewController(graphics::Image photo);
    // A photo of `width` × `height` pixels read from `source` as the step needs it; `shown` is
    // the whole of it scaled down (see shownCopyBounds).
    ImagePickerCropViewController(std::shared_ptr<Source> source, int width, int height,
                                  graphics::Image shown);
    ~ImagePickerCropViewController() override;

    // The most pixels the copy shown has along its shorter and its longer side, on this
    // screen: what a caller reading a photo for the step makes it.
    struct ShownBounds {
        int shorterSide = 0;
        int longerSide = 0;
    };
    static ShownBounds shownCopyBounds();

    // The photo when the step holds it whole (empty when it reads it from a source).
    const graphics::Image& photo() const { return photo_; }
    int photoWidth() const { return photoWidth_; }
    int photoHeight() const { return photoHeight_; }
    // What the step shows of it: the copy, and, when zoomed past it, the part on the screen at
    // the zoom's pixels with the pixels of the photo it covers (nothing till it has been read).
    const graphics::Image& shownPhoto() const { return shown_; }
    const graphics::Image& shownDetail() const { return detail_; }
    Rect shownDetailRect() const { return detailRect_; }
    // Whether a read for the part on the screen is under way.
    bool readingDetail() const { return detailReading_; }
    // Lets go of the whole photo once its part is handed on (the step goes on showing its copy
    // while it is taken away).
    void releasePhoto() {
        photo_ = graphics::Image();
        source_.reset();
    }
    // Each is called once at most: the step acts on the first of the two only.
    void setChooseHandler(ChooseHandler handler) { choose_ = std::move(handler); }
    void setCancelHandler(CancelHandler handler) { cancel_ = std::move(handler); }
    // The part handed on has at least this many pixels along its longer side where the photo
    // has them, as few more as its source's reading allows (0, as it starts: every pixel).
    void setChosenPartMinimumSide(int pixels) { chosenMinimumSide_ = pixels; }
    // Whether the part handed on is being read.
    bool working() const { return working_.working(); }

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
    // Reads the part on the screen again when the copy is too coarse for the zoom.
    void refreshDetail();
    void placeDetail();
    void finishChoice(const Rect& crop, std::optional<graphics::Image> part,
                      const std::string& failure);

    std::shared_ptr<Source> source_;
    graphics::Image photo_;
    graphics::Image shown_;
    int photoWidth_ = 0;
    int photoHeight_ = 0;
    ChooseHandler choose_;
    CancelHandler cancel_;
    int chosenMinimumSide_ = 0;
    bool finished_ = false;
    WorkingIndicator working_;

    // The part of the photo on the screen read at the zoom's pixels, and where it lies (pixels
    // of the photo); a read under way, and the part wanted when it ends.
    graphics::Image detail_;
    Rect detailRect_;
    std::shared_ptr<ImageView> detailView_;
    bool detailReading_ = false;
    bool detailFailed_ = false;
    std::uint64_t detailSerial_ = 0;

    Rect cropFrame_;
    double scale_ = 1;
    // Where the photo lies, and where the gestures put it (before its pixels are lined up with
    // the frame's edge).
    Point origin_;
    Point placedOrigin_;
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
