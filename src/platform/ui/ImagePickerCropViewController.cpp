#include "platform/ui/ImagePickerCropViewController.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/Context.h"

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/PinchGestureRecognizer.h"
#include "platform/ui/Screen.h"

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

// The pixels of a photo `length` pixels long that a frame `side` pixels long and starting
// `offset` pixels into it takes: (first, count), whole pixels within the photo.
std::pair<int, int> cropAxisPixels(double offset, double side, int length) {
    const int count = std::max(1, int(std::lround(side)));
    if (count >= length)
        return {0, length};
    return {std::clamp(int(std::lround(offset)), 0, length - count), count};
}

}  // namespace

// The most pixels the copy shown takes along the photo's longer side: a long panorama at the
// frame's height is shown sharp across a screen and more, and costs no more than a screen.
constexpr int kLongestShownSide = 4096;

ImagePickerCropViewController::ImagePickerCropViewController(graphics::Image photo)
    : photo_(std::move(photo)), photoWidth_(photo_.width()), photoHeight_(photo_.height()) {}

ImagePickerCropViewController::~ImagePickerCropViewController() = default;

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
    origin_ = {
        cropAxisOrigin(origin.x, photoWidth_ * scale_, cropFrame_.x(), cropFrame_.width()),
        cropAxisOrigin(origin.y, photoHeight_ * scale_, cropFrame_.y(), cropFrame_.height())};
    if (photoView_)
        photoView_->setFrame(photoFrame());
}

void ImagePickerCropViewController::loadView() {
    const Rect screen = Screen::mainScreen().bounds();
    auto root = std::make_shared<View>(screen);
    root->setBackgroundColor(graphics::Color::black());
    root->setClipsToBounds(true);

    const double side = std::min(screen.width(), screen.height() - 2 * kCropBarHeight);
    cropFrame_ = {(screen.width() - side) / 2, (screen.height() - side) / 2, side, side};

    // The copy shown: the photo's shorter side at the frame's pixels at most, as the step
    // opens with it.
    const int shorterSide = std::max(1, std::min(photoWidth_, photoHeight_));
    const int longerSide = std::max(photoWidth_, photoHeight_);
    const double framePixels = side * Screen::mainScreen().scale();
    const double factor = std::min(
        {1.0, framePixels / shorterSide, double(kLongestShownSide) / std::max(1, longerSide)});
    shown_ = factor < 1 ? photo_.resized(std::max(1, int(std::lround(photoWidth_ * factor))),
                                         std::max(1, int(std::lround(photoHeight_ * factor))),
                                         graphics::InterpolationQuality::High)
                        : photo_;
    photoView_ = std::make_shared<ImageView>(shown_);
    photoView_->setContentMode(ContentMode::ScaleToFill);
    photoView_->setUserInteractionEnabled(false);
    photoView_->setAccessibilityLabel(std::string("Photo"));
    root->addSubview(photoView_);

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
    using S = GestureRecognizerState;
    switch (pan_->state()) {
        case S::Began:
            startOrigin_ = origin_;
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
    using S = GestureRecognizerState;
    const Point centre = pinch_->locationInView(view().get());
    switch (pinch_->state()) {
        case S::Began:
            startScale_ = scale_;
            startOrigin_ = origin_;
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
    if (choose_)
        choose_(cropRect());
}

void ImagePickerCropViewController::pressCancel() {
    if (finished_)
        return;
    finished_ = true;
    if (cancel_)
        cancel_();
}

bool ImagePickerCropViewController::keyPressed(Keyboard::Key key, unsigned modifiers) {
    if (modifiers & Keyboard::kControl)
        return false;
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
