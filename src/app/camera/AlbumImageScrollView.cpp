/*
 * Places a photo behind a crop frame so that it can be moved and zoomed there. setPicture works
 * out the frame first and keeps it as content insets, then sets the image, sizes the image view to
 * cover the frame and applies the zoom last. layoutSubviews reads the same insets to centre an
 * image view smaller than the area they leave.
 */
#include "app/camera/AlbumImageScrollView.h"

#include "platform/ui/ImageView.h"

namespace {

using ui::Rect;

// The frame's offset from the top of the photo area on a 568-point screen, which the
// offset after a turn allows for.
constexpr double kFrameTop = 53;

}  // namespace

void AlbumImageScrollView::setImage(const graphics::Image& image) {
    auto view = imageView();
    if (!view)
        return;
    const ui::Size size = image.size();
    // Back to identity first: a frame set under a zoom transform would not give the view the
    // image's own size.
    view->setTransform(ui::AffineTransform());
    view->setFrame(ui::Rect(0, 0, size.width, size.height));
    view->setImage(image);
    setContentSize(size);
}

void AlbumImageScrollView::layoutSubviews() {
    ui::ScrollView::layoutSubviews();
    auto view = imageView();
    if (!view)
        return;
    const ui::Rect bounds = this->bounds();
    const ui::EdgeInsets insets = contentInset();
    const double width = bounds.width() - insets.left - insets.right;
    const double height = bounds.height() - insets.top - insets.bottom;
    ui::Rect frame = view->frame();
    // With 240 points between the insets, a view 200 wide starts at 20; one of 240 or more starts
    // at 0, so that scrolling reaches both its edges.
    frame.origin.x = frame.width() < width ? (width - frame.width()) / 2 : 0;
    frame.origin.y = frame.height() < height ? (height - frame.height()) / 2 : 0;
    view->setFrame(frame);
}

void AlbumImageScrollView::setPicture(const graphics::Image& image, double zoom, unsigned type) {
    // Done before the empty check, so the insets follow the aspect even when there is no photo.
    const Rect rect = resizeScrollRect(type);
    auto view = imageView();
    if (image.empty()) {
        view->setImage(graphics::Image());
        return;
    }
    setImage(image);
    setZoomScale(1.0);
    resizeImageViewWithScrollRect(rect);
    setContentSize(image.size());
    setZoomScale(zoom);
}

Rect AlbumImageScrollView::resizeScrollRect(unsigned type) {
    const double w = bounds().width();
    const double h = bounds().height();
    Rect frame;
    switch (type) {
        // The one case that may be limited by height. Bounds of 320 by 400 give 0.8, over 0.75, so
        // the frame is 300 by 400 at x 10; bounds of 320 by 568 give the full width and a height
        // of about 427.
        case 1:
            frame = w / h > 0.75 ? Rect((w - 0.75 * h) / 2, 0, 0.75 * h, h)
                                 : Rect(0, (h - 4 * w / 3) / 2, w, 4 * w / 3);
            break;
        case 2:
            frame = Rect(0, (h - 0.75 * w) / 2, w, 0.75 * w);
            break;
        default:
            frame = Rect(0, (h - w) / 2, w, w);
            break;
    }
    // The frame is centred, so its x and y serve for the opposite sides as well.
    setContentInset({frame.y(), frame.x(), frame.y(), frame.x()});
    return frame;
}

void AlbumImageScrollView::resizeImageViewWithScrollRect(const Rect& rect) {
    auto view = imageView();
    const graphics::Image& image = view->image();
    if (image.empty() || rect.height() <= 0)
        return;
    const double ratio = image.pointWidth() / image.pointHeight();
    double width, height;
    // The side that is short for the frame is fitted and the other overflows. In a 320 square, a
    // 4000 by 3000 photo becomes about 427 by 320, and a 3000 by 4000 one 320 by about 427.
    if (ratio > rect.width() / rect.height()) {
        height = rect.height();
        width = height * ratio;
    } else {
        width = rect.width();
        height = width / ratio;
    }
    const Rect frame = view->frame();
    view->setFrame(Rect(frame.x(), frame.y(), width, height));
}

void AlbumImageScrollView::reCalcOffset(ui::Point offset, unsigned type) {
    if (type != 0) {
        setContentOffset({0, 0});
        return;
    }
    const double contentWidth = contentSize().width;
    const double height = bounds().height();
    // The old y, measured from the far edge, becomes x, and the old x becomes y. With content 600
    // wide, bounds 568 high and an old offset of (10, 20), the result is (65, -43).
    setContentOffset({contentWidth - offset.y - height + kFrameTop, offset.x - kFrameTop});
}
