/*
 * Centres the image view on each layout: an image 200 wide on a page 320 wide starts at 60, a
 * wider one at 0.
 */
#include "app/social/ImageScrollView.h"

#include "platform/ui/ImageView.h"

void ImageScrollView::layoutSubviews() {
    ui::ScrollView::layoutSubviews();
    if (!imageView_)
        return;
    const ui::Rect page = bounds();
    ui::Rect frame = imageView_->frame();
    frame.origin.x = page.width() > frame.width() ? (page.width() - frame.width()) / 2 : 0;
    frame.origin.y = page.height() > frame.height() ? (page.height() - frame.height()) / 2 : 0;
    imageView_->setFrame(frame);
}
