/*
 * Lays out an icon and a line of text as one group and refits them when the text changes.
 * setText() measures the new text, sizes the label to it and forces a layout at once, in which
 * layoutSubviews() sets the horizontal positions. The view tree keeps both subviews alive and this
 * class holds them weakly, so its methods leave things alone or return no text once they are gone.
 */
#include "app/profile/LRVLikePhotoLabelView.h"

#include "platform/graphics/Image.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

LRVLikePhotoLabelView::LRVLikePhotoLabelView(const ui::Rect& frame) : ui::View(frame) {
    auto icon = std::make_shared<ui::ImageView>(ui::Rect(0, (frame.height() - 20) / 2, 20, 20));
    icon->setImage(graphics::Image::named("btn_like_on.png"));
    icon->setContentMode(ui::ContentMode::ScaleAspectFit);
    addSubview(icon);
    iconImageView_ = icon;
    auto text = std::make_shared<ui::Label>(ui::Rect(24, 0, 0, frame.height()));
    text->setFont(graphics::Font::boldSystemFont(16));
    text->setTextColor(graphics::Color::white());
    text->setBackgroundColor(graphics::Color::clear());
    addSubview(text);
    label_ = text;
    awakeFromNib();
}

void LRVLikePhotoLabelView::awakeFromNib() {
    ui::View::awakeFromNib();
    setClipsToBounds(true);
}

void LRVLikePhotoLabelView::layoutSubviews() {
    ui::View::layoutSubviews();
    auto icon = iconImageView();
    auto text = label();
    if (!icon || !text)
        return;
    const double width = bounds().width();
    ui::Rect iconFrame = icon->frame();
    ui::Rect textFrame = text->frame();
    const double needed = iconFrame.width() + textFrame.width() + kGap;
    // In a view 80 wide, a 20-point icon and a 30-point text need 54, so the icon starts at 13 and
    // the text at 37. A text of 56 still fits exactly.
    if (needed <= width) {
        iconFrame.origin.x = (width - needed) / 2;
        textFrame.origin.x = iconFrame.x() + iconFrame.width() + kGap;
    } else {
        iconFrame.origin.x = 0;
        textFrame.origin.x = iconFrame.width();
        textFrame.size.width = width - iconFrame.width() + kGap;
    }
    icon->setFrame(iconFrame);
    text->setFrame(textFrame);
}

std::optional<std::string> LRVLikePhotoLabelView::text() const {
    auto text = label();
    return text ? text->text() : std::nullopt;
}

void LRVLikePhotoLabelView::setText(const std::optional<std::string>& value) {
    auto text = label();
    if (!text)
        return;
    // The width is measured afresh for each text, because the last layout may have changed the
    // label's width to suit the text before. A missing text is measured as an empty one.
    ui::Rect frame = text->frame();
    const auto size = graphics::TextLayout::sizeOfLine(value.value_or(""), text->font());
    frame.size = {size.width, frame.height()};
    text->setFrame(frame);
    text->setText(value);
    setNeedsLayout();
    layoutIfNeeded();
}
