/*
 * Keeps a picture, an optional highlighted one and an animation's timing, and works out where the
 * picture lies in the view and what it covers. Most answers go through the picture currently
 * shown, so highlighting changes the geometry and the opacity together. Whether that picture is
 * opaque is found by scanning it once and remembered; a change of picture or highlight must forget
 * that answer and ask for a redraw.
 */
#include "platform/ui/ImageView.h"

#include <algorithm>

#include "platform/foundation/Clock.h"

namespace ui {

ImageView::ImageView() {
    setUserInteractionEnabled(false);
}

ImageView::ImageView(const Rect& frame) : View(frame) {
    setUserInteractionEnabled(false);
}

ImageView::ImageView(const graphics::Image& image)
    : View(Rect(0, 0, image.pointWidth(), image.pointHeight())), image_(image) {
    setUserInteractionEnabled(false);
}

void ImageView::setImage(const graphics::Image& image) {
    image_ = image;
    stream_ = false;
    opaque_.reset();
    setNeedsDisplay();
}

// Puts in a new picture and returns the old one by swapping, so the caller gets its storage back
// and no pixels are copied.
graphics::Image ImageView::exchangeImage(graphics::Image image) {
    // A picture of the same size in place of the one shown (a camera's next frame) is drawn
    // where the old one was: only that area changes.
    const bool inPlace = &currentImage() == &image_ && !image_.empty() && !image.empty() &&
                         !image_.isResizable() && !image.isResizable() &&
                         image_.width() == image.width() && image_.height() == image.height() &&
                         image_.scale() == image.scale();
    std::swap(image_, image);
    stream_ = true;
    opaque_.reset();
    if (inPlace)
        setNeedsDisplayInRect(imageRect());
    else
        setNeedsDisplay();
    return image;
}

void ImageView::setHighlightedImage(const graphics::Image& image) {
    highlightedImage_ = image;
    opaque_.reset();
    setNeedsDisplay();
}

void ImageView::setHighlighted(bool highlighted) {
    highlighted_ = highlighted;
    opaque_.reset();
    setNeedsDisplay();
}

const graphics::Image& ImageView::currentImage() const {
    // A highlighted view without a highlighted picture goes on showing the normal one.
    if (highlighted_ && !highlightedImage_.empty())
        return highlightedImage_;
    return image_;
}

void ImageView::startAnimating() {
    if (!animationImages_.empty())
        animationStart_ = foundation::Clock::current().now();
}

void ImageView::stopAnimating() {
    // A negative start means not animating.
    animationStart_ = -1;
}

bool ImageView::isAnimating() const {
    if (animationStart_ < 0)
        return false;
    // A repeat count of zero or less runs until stopped.
    if (animationRepeatCount_ <= 0)
        return true;
    // Without a set duration a picture lasts a thirtieth of a second: 15 pictures take 0.5
    // seconds, and repeated twice the animation ends after 1.
    double duration = animationDuration_ > 0 ? animationDuration_ : animationImages_.size() / 30.0;
    return foundation::Clock::current().now() < animationStart_ + duration * animationRepeatCount_;
}

Rect ImageView::imageRect() const {
    const auto& img = currentImage();
    Rect b = bounds();
    double iw = img.pointWidth(), ih = img.pointHeight();
    // An empty picture has no size to divide by below, so it gets an empty rectangle at the view's
    // corner.
    if (img.empty())
        return Rect(b.origin, Size{0, 0});
    double x = b.origin.x, y = b.origin.y, w = b.size.width, h = b.size.height;
    switch (contentMode()) {
        case ContentMode::ScaleToFill:
        case ContentMode::Redraw:
            return b;
        case ContentMode::ScaleAspectFit:
        case ContentMode::ScaleAspectFill: {
            // A picture of 100 by 50 in a view of 60 by 60 has ratios 0.6 and 1.2. Fitting takes
            // 0.6 and gives 60 by 30, starting 15 down; filling takes 1.2 and gives 120 by 60,
            // starting 30 left of the view.
            double sx = w / iw, sy = h / ih;
            double s =
                contentMode() == ContentMode::ScaleAspectFit ? std::min(sx, sy) : std::max(sx, sy);
            return Rect(x + (w - iw * s) / 2, y + (h - ih * s) / 2, iw * s, ih * s);
        }
        case ContentMode::Center:
            return Rect(x + (w - iw) / 2, y + (h - ih) / 2, iw, ih);
        case ContentMode::Top:
            return Rect(x + (w - iw) / 2, y, iw, ih);
        case ContentMode::Bottom:
            return Rect(x + (w - iw) / 2, y + h - ih, iw, ih);
        case ContentMode::Left:
            return Rect(x, y + (h - ih) / 2, iw, ih);
        case ContentMode::Right:
            return Rect(x + w - iw, y + (h - ih) / 2, iw, ih);
        case ContentMode::TopLeft:
            return Rect(x, y, iw, ih);
        case ContentMode::TopRight:
            return Rect(x + w - iw, y, iw, ih);
        case ContentMode::BottomLeft:
            return Rect(x, y + h - ih, iw, ih);
        case ContentMode::BottomRight:
            return Rect(x + w - iw, y + h - ih, iw, ih);
    }
    return b;
}

// Takes in the picture as well as the bounds, since filling or an unscaled mode can place it
// partly outside the view.
Rect ImageView::drawingExtent() const {
    if (currentImage().empty())
        return bounds();
    return RectUnion(bounds(), imageRect());
}

// Gives the picture's area when none of its pixels lets anything through, else what the base class
// says. The area is worked out afresh on each call, so a resize or a new content mode needs no new
// scan.
Rect ImageView::opaqueRect() const {
    const graphics::Image& image = currentImage();
    if (image.empty() || image.isResizable())
        return View::opaqueRect();
    if (!opaque_) {
        const std::uint8_t* p = image.data();
        const std::size_t bytes = std::size_t(image.width()) * std::size_t(image.height()) * 4;
        bool opaque = true;
        // Pixels take four bytes with alpha last, so the scan starts at byte 3 and steps by 4; it
        // ends at the first alpha below 255.
        for (std::size_t i = 3; i < bytes && opaque; i += 4)
            opaque = p[i] == 255;
        opaque_ = opaque;
    }
    return *opaque_ ? imageRect() : View::opaqueRect();
}

// The offered size is ignored: the picture's own size in points is the answer, which may be
// larger.
Size ImageView::sizeThatFits(Size) {
    const auto& img = currentImage();
    return {img.pointWidth(), img.pointHeight()};
}

}  // namespace ui
