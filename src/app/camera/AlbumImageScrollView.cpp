#include "app/camera/AlbumImageScrollView.h"

#include "platform/ui/ImageView.h"

void AlbumImageScrollView::setImage(const graphics::Image& image) {
    auto view = imageView();
    if (!view)
        return;
    const ui::Size size = image.size();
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
    frame.origin.x = frame.width() < width ? (width - frame.width()) / 2 : 0;
    frame.origin.y = frame.height() < height ? (height - frame.height()) / 2 : 0;
    view->setFrame(frame);
}
