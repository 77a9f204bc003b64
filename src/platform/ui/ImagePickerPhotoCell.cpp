/*
 * Draws a photo's square as two overlapping views, a picture and a text label, over a background
 * whose colour tells the states apart. A cell starts unread; a thumbnail or a failure then
 * replaces that state, and reuse brings the unread look back before the cell serves another photo.
 * The picture view holds the thumbnail itself, so no second copy is kept here.
 */
#include "platform/ui/ImagePickerPhotoCell.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace ui {

namespace {

// A light cell until its picture has been read; a darker one, not a hole, for a photo that
// cannot be.
const graphics::Color kPickerCellUnread = graphics::Color::white(0.9);
const graphics::Color kPickerCellFailed = graphics::Color::white(0.75);

}  // namespace

ImagePickerPhotoCell::ImagePickerPhotoCell(const Rect& frame) : CollectionViewCell(frame) {
    imageView_ = std::make_shared<ImageView>(contentView()->bounds());
    imageView_->setContentMode(ContentMode::ScaleAspectFill);
    imageView_->setClipsToBounds(true);
    contentView()->addSubview(imageView_);
    failureLabel_ = std::make_shared<Label>(contentView()->bounds());
    failureLabel_->setFont(graphics::Font::systemFont(11));
    failureLabel_->setTextColor(graphics::Color::white(0.2));
    failureLabel_->setTextAlignment(TextAlignment::Center);
    failureLabel_->setNumberOfLines(0);
    failureLabel_->setHidden(true);
    contentView()->addSubview(failureLabel_);
    contentView()->setBackgroundColor(kPickerCellUnread);
}

void ImagePickerPhotoCell::showPhoto(long index) {
    setAccessibilityLabel("Photo " + std::to_string(index));
}

// Hides the label as well, since it lies above the picture and would cover it.
void ImagePickerPhotoCell::showThumbnail(const graphics::Image& thumbnail) {
    failed_ = false;
    imageView_->setImage(thumbnail);
    failureLabel_->setHidden(true);
}

void ImagePickerPhotoCell::showFailure(const std::string& reason) {
    failed_ = true;
    imageView_->setImage(graphics::Image());
    contentView()->setBackgroundColor(kPickerCellFailed);
    // An empty reason gets a text of its own, so the first character read next exists. "the
    // picture is too large" becomes "The picture is too large"; a reason starting with anything
    // but a to z is left as it is.
    std::string text = reason.empty() ? "cannot be opened" : reason;
    if (text[0] >= 'a' && text[0] <= 'z')
        text[0] = char(text[0] - 'a' + 'A');
    failureLabel_->setText(text);
    failureLabel_->setHidden(false);
}

const graphics::Image& ImagePickerPhotoCell::thumbnail() const {
    return imageView_->image();
}

// Clears what the last photo left, or the next one would show the wrong picture or reason until
// its own is read.
void ImagePickerPhotoCell::prepareForReuse() {
    failed_ = false;
    imageView_->setImage(graphics::Image());
    failureLabel_->setHidden(true);
    contentView()->setBackgroundColor(kPickerCellUnread);
}

void ImagePickerPhotoCell::layoutSubviews() {
    CollectionViewCell::layoutSubviews();
    const Rect b = contentView()->bounds();
    imageView_->setFrame(b);
    // Insets the text by 4 on each side; a cell narrower than 8 gets a width of zero, not a
    // negative one.
    failureLabel_->setFrame(
        Rect(4, 4, std::max(0.0, b.width() - 8), std::max(0.0, b.height() - 8)));
}

}  // namespace ui
