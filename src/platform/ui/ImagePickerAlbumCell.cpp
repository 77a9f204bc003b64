/*
 * Lays out one album row from three subviews that are built once and refilled for each album the
 * row stands for. Texts and cover come by separate calls, as a cover may be read only after its
 * row is on screen.
 */
#include "platform/ui/ImagePickerAlbumCell.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace ui {

namespace {

constexpr double kCoverSide = 56;
constexpr double kAlbumMargin = 8;

}  // namespace

ImagePickerAlbumCell::ImagePickerAlbumCell()
    : TableViewCell(TableViewCellStyle::Default, kReuseIdentifier) {
    cover_ = std::make_shared<ImageView>(Rect(0, 0, kCoverSide, kCoverSide));
    cover_->setContentMode(ContentMode::ScaleAspectFill);
    cover_->setClipsToBounds(true);
    cover_->setBackgroundColor(graphics::Color::white(0.9));
    contentView()->addSubview(cover_);
    name_ = std::make_shared<Label>(Rect());
    name_->setFont(graphics::Font::systemFont(17));
    contentView()->addSubview(name_);
    count_ = std::make_shared<Label>(Rect());
    count_->setFont(graphics::Font::systemFont(13));
    count_->setTextColor(graphics::Color::white(0.4));
    contentView()->addSubview(count_);
    setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
}

void ImagePickerAlbumCell::showAlbum(const std::string& name, std::size_t count) {
    name_->setText(name);
    count_->setText(std::to_string(count));
    // What a person taps is the album, by its name.
    setAccessibilityLabel(name);
}

void ImagePickerAlbumCell::showCover(const graphics::Image& cover) {
    cover_->setImage(cover);
}

// Clears the cover alone: the list replaces both texts for a row in range but sets a cover only
// when its thumbnail is kept, so a recycled row would otherwise show another album's photo.
void ImagePickerAlbumCell::prepareForReuse() {
    cover_->setImage(graphics::Image());
}

void ImagePickerAlbumCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const Rect content = contentView()->bounds();
    cover_->setFrame(
        Rect(kAlbumMargin, (content.height() - kCoverSide) / 2, kCoverSide, kCoverSide));
    // The texts start past the cover and its two margins, 8 * 2 + 56 = 72; a content 320 wide
    // leaves them 320 - 72 - 8 = 240.
    const double x = kAlbumMargin * 2 + kCoverSide;
    const double width = std::max(0.0, content.width() - x - kAlbumMargin);
    name_->setFrame(Rect(x, content.height() / 2 - 22, width, 22));
    count_->setFrame(Rect(x, content.height() / 2 + 2, width, 18));
}

}  // namespace ui
