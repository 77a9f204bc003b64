#include "platform/ui/ImagePickerCropViewController.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/Dispatch.h"
#include "platform/graphics/Context.h"

#include "platform/ui/Button.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/PinchGestureRecognizer.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/Screen.h"
#include "platform/ui/WorkingIndicator.h"

namespace ui {

namespace {

// The room kept above the frame for the title and below it for the buttons.
constexpr double kCropBarHeight = 64;

// Where a photo `extent` points long may start along an axis on which the frame spans
// [start, start + side]: covering the frame when it is longer, else centred on it.
double cropAxisOrigin(double origin, double extent, double start, double side) {
    if (extent <= side)
        return start + (side - extent) / 2;
    return std::clamp(origin, start + side - extent, start);
}

// The same moved to put a pixel's edge (`scale` points a pixel) on the frame's, within where it
// may lie: what the frame shows is then the whole pixels handed on (at a zoom of hundreds of
// points a pixel, half a pixel is half the frame).
double cropAxisLinedOrigin(double origin, double extent, double scale, double start, double side) {
    if (extent <= side)
        return origin;
    const double lined = start - std::round((start - origin) / scale) * scale;
    return std::clamp(lined, start + side - extent, start);
}

// The pixels of a photo `length` pixels long that a frame `side` pixels long and starting
// `offset` pixels into it takes: (first, count), whole pixels within the photo.
std::pair<int, int> cropAxisPixels(double offset, double side, int length) {
    const int count = std::max(1, int(std::lround(side)));
    if (count >= length)
        return {0, length};
    return {std::clamp(int(std::lround(offset)), 0, length - count), count};
}

// The room the frame takes on a screen: as wide as the screen, between the bars.
double frameSide(const Rect& screen) {
    return std::min(screen.width(), screen.height() - 2 * kCropBarHeight);
}

// A photo held whole: its parts are cut from it.
class HeldPhoto final : public ImagePickerCropViewController::Source {
  public:
    explicit HeldPhoto(graphics::Image photo) : photo_(std::move(photo)) {}
    std::optional<graphics::Image> part(const Rect& rect, int, std::string*) override {
        return photo_.cropped(int(rect.x()), int(rect.y()), int(rect.width()), int(rect.height()));
    }

  private:
    const graphics::Image photo_;
};

// The copy is coarse for a zoom when the screen shows more than a little more of its pixels
// than it has.
constexpr double kDetailSlack = 1.05;

}  // namespace

ImagePickerCropViewController::ImagePickerCropViewController(graphics::Image photo)
    : source_(std::make_shared<HeldPhoto>(photo)),
      photo_(std::move(photo)),
      photoWidth_(photo_.width()),
      photoHeight_(photo_.height()) {}

ImagePickerCropViewController::ImagePickerCropViewController(std::shared_ptr<Source> source,
                                                             int width, int height,
                                                             graphics::Image shown)
    : source_(std::move(source)),
      shown_(std::move(shown)),
      photoWidth_(width),
      photoHeight_(height) {}

ImagePickerCropViewController::~ImagePickerCropViewController() = default;

ImagePickerCropViewController::ShownBounds ImagePickerCropViewController::shownCopyBounds() {
    const double side = frameSide(Screen::mainScreen().bounds());
    return {std::max(1, int(std::lround(side * Screen::mainScreen().scale()))), kLongestShownSide};
}

double ImagePickerCropViewController::minimumZoomScale() const {
    const int longer = std::max(photoWidth_, photoHeight_);
    return longer > 0 ? cropFrame_.width() / longer : 1;
}

double ImagePickerCropViewController::maximumZoomScale() const {
    const int shorter = std::min(photoWidth_, photoHeight_);
    return shorter > 0 ? kMaximumZoom * cropFrame_.width() / shorter : 1;
}

Rect ImagePickerCropViewController::photoFrame() const {
    return {origin_.x, origin_.y, photoWidth_ * scale_, photoHeight_ * scale_};
}

Rect ImagePickerCropViewController::cropRect() const {
    const double side = cropFrame_.width() / scale_;
    const auto [x, width] =
        cropAxisPixels((cropFrame_.x() - origin_.x) / scale_, side, photoWidth_);
    const auto [y, height] =
        cropAxisPixels((cropFrame_.y() - origin_.y) / scale_, side, photoHeight_);
    return {double(x), double(y), double(width), double(height)};
}

void ImagePickerCropViewController::place(double scale, Point origin) {
    scale_ = std::clamp(scale, minimumZoomScale(), maximumZoomScale());
    const double width = photoWidth_ * scale_, height = photoHeight_ * scale_;
    // Gestures go on from where they put it; it is shown lined up.
    placedOrigin_ = {cropAxisOrigin(origin.x, width, cropFrame_.x(), cropFrame_.width()),
                     cropAxisOrigin(origin.y, height, cropFrame_.y(), cropFrame_.height())};
    origin_ = {
        cropAxisLinedOrigin(placedOrigin_.x, width, scale_, cropFrame_.x(), cropFrame_.width()),
        cropAxisLinedOrigin(placedOrigin_.y, height, scale_, cropFrame_.y(), cropFrame_.height())};
    if (photoView_)
        photoView_->setFrame(photoFrame());
    placeDetail();
    refreshDetail();
}

void ImagePickerCropViewController::placeDetail() {
    if (!detailView_)
        return;
    detailView_->setHidden(detail_.empty());
    detailView_->setFrame({origin_.x + detailRect_.x() * scale_,
                           origin_.y + detailRect_.y() * scale_, detailRect_.width() * scale_,
                           detailRect_.height() * scale_});
}

void ImagePickerCropViewController::refreshDetail() {
    if (!detailView_ || !source_ || finished_ || detailFailed_ || photoWidth_ <= 0 ||
        photoHeight_ <= 0)
        return;
    // Pixels of the screen a pixel of the photo takes, and of the copy (along its coarser
    // side: a long strip's copy may keep every pixel across it and few along it). Past the
    // photo's own pixels, nothing is sharper than they are.
    const double screenPixels = std::min(1.0, scale_ * Screen::mainScreen().scale());
    const double copyPixels =
        std::min(double(shown_.width()) / photoWidth_, double(shown_.height()) / photoHeight_);
    if (screenPixels <= copyPixels * kDetailSlack) {
        // The copy is sharp enough: a part read for a closer zoom is let go.
        detail_ = graphics::Image();
        detailRect_ = Rect();
        placeDetail();
        return;
    }
    // The part of the photo on the screen, in whole pixels, its edges on the 8-pixel grid of a
    // decoder's coarsest reading (so that a part read at a fraction of its pixels lies where it
    // was asked for).
    const Rect bounds = view()->bounds();
    const auto low = [&](double at, int length) {
        return std::clamp(std::floor(at / scale_ / 8) * 8, 0.0, double(length));
    };
    const auto high = [&](double at, int length) {
        return std::clamp(std::ceil(at / scale_ / 8) * 8, 0.0, double(length));
    };
    const double x0 = low(bounds.x() - origin_.x, photoWidth_);
    const double y0 = low(bounds.y() - origin_.y, photoHeight_);
    const double x1 = high(RectGetMaxX(bounds) - origin_.x, photoWidth_);
    const double y1 = high(RectGetMaxY(bounds) - origin_.y, photoHeight_);
    if (x1 <= x0 || y1 <= y0)
        return;
    const Rect wanted{x0, y0, x1 - x0, y1 - y0};
    const int atLeast = int(std::ceil(std::max(wanted.width(), wanted.height()) * screenPixels));
    // What was read covers it at as many pixels: nothing to read.
    if (!detail_.empty() && RectContainsRect(detailRect_, wanted) &&
        std::min(detail_.width() / detailRect_.width(), detail_.height() / detailRect_.height()) *
                kDetailSlack >=
            screenPixels)
        return;
    // One read at a time; when it ends the step looks again.
    if (detailReading_)
        return;
    detailReading_ = true;
    const std::uint64_t serial = ++detailSerial_;
    std::weak_ptr<ViewController> weakSelf = self<ViewController>();
    foundation::dispatch::global([weakSelf, source = source_, wanted, atLeast, serial] {
        auto part = source->part(wanted, atLeast, nullptr);
        foundation::dispatch::main([weakSelf, wanted, serial, part = std::move(part)] {
            auto me = std::dynamic_pointer_cast<ImagePickerCropViewController>(weakSelf.lock());
            if (!me || serial != me->detailSerial_)
                return;
            me->detailReading_ = false;
            // A photo that cannot be read again (gone, or changed) is shown by its copy alone.
            me->detailFailed_ = !part || part->empty();
            if (!me->detailFailed_ && !me->finished_) {
                me->detail_ = *part;
                me->detailRect_ = wanted;
                me->detailView_->setImage(me->detail_);
                me->placeDetail();
            }
            me->refreshDetail();
        });
    });
}

void ImagePickerCropViewController::loadView() {
    const Rect screen = Screen::mainScreen().bounds();
    auto root = std::make_shared<View>(screen);
    root->setBackgroundColor(graphics::Color::black());
    root->setClipsToBounds(true);

    const double side = frameSide(screen);
    cropFrame_ = {(screen.width() - side) / 2, (screen.height() - side) / 2, side, side};

    // The copy shown of a photo held whole: its shorter side at the frame's pixels at most, as
    // the step opens with it.
    if (shown_.empty() && !photo_.empty()) {
        const int shorterSide = std::max(1, std::min(photoWidth_, photoHeight_));
        const int longerSide = std::max(photoWidth_, photoHeight_);
        const ShownBounds bounds = shownCopyBounds();
        const double factor = std::min({1.0, double(bounds.shorterSide) / shorterSide,
                                        double(bounds.longerSide) / std::max(1, longerSide)});
        shown_ = factor < 1 ? photo_.resized(std::max(1, int(std::lround(photoWidth_ * factor))),
                                             std::max(1, int(std::lround(photoHeight_ * factor))),
                                             graphics::InterpolationQuality::High)
                            : photo_;
    }
    photoView_ = std::make_shared<ImageView>(shown_);
    photoView_->setContentMode(ContentMode::ScaleToFill);
    photoView_->setUserInteractionEnabled(false);
    photoView_->setAccessibilityLabel(std::string("Photo"));
    root->addSubview(photoView_);
    // The part on the screen read at the zoom's pixels, over the copy.
    detailView_ = std::make_shared<ImageView>(graphics::Image());
    detailView_->setContentMode(ContentMode::ScaleToFill);
    detailView_->setUserInteractionEnabled(false);
    detailView_->setHidden(true);
    root->addSubview(detailView_);

    // What lies outside the frame is dimmed: above, below, left and right of it.
    const double right = RectGetMaxX(cropFrame_), bottom = RectGetMaxY(cropFrame_);
    const Rect dimmed[4] = {
        {0, 0, screen.width(), cropFrame_.y()},
        {0, bottom, screen.width(), screen.height() - bottom},
        {0, cropFrame_.y(), cropFrame_.x(), side},
        {right, cropFrame_.y(), screen.width() - right, side},
    };
    for (const Rect& band : dimmed) {
        auto dim = std::make_shared<View>(band);
        dim->setBackgroundColor(graphics::Color::white(0, 0.55));
        dim->setUserInteractionEnabled(false);
        root->addSubview(dim);
    }
    auto frame = std::make_shared<View>(cropFrame_);
    frame->setBackgroundColor(std::nullopt);
    frame->setOpaque(false);
    frame->layer().setBorderWidth(1);
    frame->layer().setBorderColor(graphics::Color::white(1, 0.8));
    frame->setUserInteractionEnabled(false);
    root->addSubview(frame);

    auto title = std::make_shared<Label>(Rect(0, 20, screen.width(), kCropBarHeight - 20));
    title->setText(std::string("Move and Scale"));
    title->setFont(graphics::Font::systemFont(17));
    title->setTextColor(graphics::Color::white());
    title->setTextAlignment(TextAlignment::Center);
    title->setUserInteractionEnabled(false);
    root->addSubview(title);

    auto bar = std::make_shared<View>(
        Rect(0, screen.height() - kCropBarHeight, screen.width(), kCropBarHeight));
    bar->setBackgroundColor(graphics::Color::white(0, 0.4));
    std::weak_ptr<ViewController> weakSelf = self<ViewController>();
    auto button = [&](const std::string& title, const Rect& frame, bool bold, auto action) {
        auto b = Button::buttonWithType(ButtonType::System);
        b->setFrame(frame);
        b->setTitle(title, ControlStateNormal);
        b->setTitleColor(graphics::Color::white(), ControlStateNormal);
        b->setTitleColor(graphics::Color::white(0.6), ControlStateHighlighted);
        b->titleLabel()->setFont(bold ? graphics::Font::boldSystemFont(17)
                                      : graphics::Font::systemFont(17));
        b->addEventHandler(
            [weakSelf, action](Control&) {
                if (auto me =
                        std::dynamic_pointer_cast<ImagePickerCropViewController>(weakSelf.lock()))
                    ((*me).*action)();
            },
            ControlEventTouchUpInside);
        bar->addSubview(b);
        return b;
    };
    cancelButton_ = button("Cancel", Rect(8, 0, 88, kCropBarHeight), false,
                           &ImagePickerCropViewController::pressCancel);
    chooseButton_ = button("Choose", Rect(screen.width() - 96, 0, 88, kCropBarHeight), true,
                           &ImagePickerCropViewController::pressChoose);
    root->addSubview(bar);

    // The photo moves under a drag anywhere but the buttons, and zooms under a pinch.
    pan_ = std::make_shared<PanGestureRecognizer>();
    pan_->setMaximumNumberOfTouches(1);
    pan_->addHandler([weakSelf](GestureRecognizer&) {
        if (auto me = std::dynamic_pointer_cast<ImagePickerCropViewController>(weakSelf.lock()))
            me->handlePan();
    });
    root->addGestureRecognizer(pan_);
    pinch_ = std::make_shared<PinchGestureRecognizer>();
    pinch_->addHandler([weakSelf](GestureRecognizer&) {
        if (auto me = std::dynamic_pointer_cast<ImagePickerCropViewController>(weakSelf.lock()))
            me->handlePinch();
    });
    root->addGestureRecognizer(pinch_);
    setView(root);

    // It starts filling the frame, centred.
    const int shorter = std::max(1, std::min(photoWidth_, photoHeight_));
    const double fill = side / shorter;
    place(fill, {cropFrame_.x() + (side - photoWidth_ * fill) / 2,
                 cropFrame_.y() + (side - photoHeight_ * fill) / 2});
}

void ImagePickerCropViewController::handlePan() {
    if (working_.working())
        return;
    using S = GestureRecognizerState;
    switch (pan_->state()) {
        case S::Began:
            startOrigin_ = placedOrigin_;
            [[fallthrough]];
        case S::Changed:
        case S::Ended: {
            const Point moved = pan_->translationInView(view().get());
            place(scale_, {startOrigin_.x + moved.x, startOrigin_.y + moved.y});
            break;
        }
        default:
            break;
    }
}

void ImagePickerCropViewController::handlePinch() {
    if (working_.working())
        return;
    using S = GestureRecognizerState;
    const Point centre = pinch_->locationInView(view().get());
    switch (pinch_->state()) {
        case S::Began:
            startScale_ = scale_;
            startOrigin_ = placedOrigin_;
            startCentre_ = centre;
            [[fallthrough]];
        case S::Changed: {
            // The point of the photo under the fingers' middle when they went down stays
            // under it (and follows it as they move).
            const double scale =
                std::clamp(startScale_ * pinch_->scale(), minimumZoomScale(), maximumZoomScale());
            const double grown = scale / startScale_;
            place(scale, {centre.x - (startCentre_.x - startOrigin_.x) * grown,
                          centre.y - (startCentre_.y - startOrigin_.y) * grown});
            break;
        }
        default:
            break;
    }
}

void ImagePickerCropViewController::pressChoose() {
    if (finished_)
        return;
    finished_ = true;
    const Rect crop = cropRect();
    // Nothing else is taken meanwhile: the buttons are off, the gestures and keys ignored, and
    // a choice that takes more than a moment shows a spinner that holds every touch.
    cancelButton_->setEnabled(false);
    chooseButton_->setEnabled(false);
    working_.begin();
    std::weak_ptr<ViewController> weakSelf = self<ViewController>();
    foundation::dispatch::global([weakSelf, source = source_, crop, atLeast = chosenMinimumSide_] {
        std::string failure;
        auto part = source->part(crop, atLeast, &failure);
        foundation::dispatch::main([weakSelf, crop, part = std::move(part), failure] {
            if (auto me = std::dynamic_pointer_cast<ImagePickerCropViewController>(weakSelf.lock()))
                me->finishChoice(crop, part, failure);
        });
    });
}

void ImagePickerCropViewController::finishChoice(const Rect& crop,
                                                 std::optional<graphics::Image> part,
                                                 const std::string& failure) {
    working_.end();
    if (!part || part->empty()) {
        // The photo went or changed since it was opened: the step stays, for Cancel.
        finished_ = false;
        cancelButton_->setEnabled(true);
        chooseButton_->setEnabled(true);
        ProgressOverlay::showErrorWithStatus(
            ImagePickerController::unreadablePhotoMessage(failure));
        return;
    }
    // What is on the screen is not read again.
    detail_ = graphics::Image();
    detailView_->setImage(detail_);
    if (choose_)
        choose_(crop, *part);
}

void ImagePickerCropViewController::pressCancel() {
    if (finished_ || working_.working())
        return;
    finished_ = true;
    if (cancel_)
        cancel_();
}

bool ImagePickerCropViewController::keyPressed(Keyboard::Key key, unsigned modifiers) {
    if (modifiers & Keyboard::kControl)
        return false;
    // A key pressed while the choice is read is this step's, and does nothing.
    if (working_.working())
        return key == Keyboard::Key::Return || key == Keyboard::Key::Escape;
    if (key == Keyboard::Key::Return) {
        pressChoose();
        return true;
    }
    if (key == Keyboard::Key::Escape) {
        pressCancel();
        return true;
    }
    return false;
}

}  // namespace ui
