/*
 * Shows a count on a badge that hides itself for the text "0" and widens to the left when the text
 * needs more room. `setCount` goes through `setCountString`, where the resizing is done.
 */
#include "app/news/OtherMenuBudgeView.h"

#include "app/support/NSString+LRVUtilities.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

OtherMenuBudgeView::OtherMenuBudgeView(const ui::Rect& frame) : ui::View(frame) {
    bgView_ = std::make_shared<ui::ImageView>(ui::Rect{0, 0, frame.width(), frame.height()});
    bgView_->setImage(graphics::Image::named("c_menu_budge_bg"));
    bgView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth |
                                 ui::ViewAutoresizingFlexibleHeight);
    addSubview(bgView_);
    label_ = std::make_shared<ui::Label>(ui::Rect{0, 0, frame.width(), frame.height()});
    label_->setFont(graphics::Font::boldSystemFont(13));
    label_->setTextColor(graphics::Color::white());
    label_->setTextAlignment(graphics::TextAlignment::Center);
    label_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    addSubview(label_);
    // The width it was made with: it grows only past it.
    loadedWidth_ = frame.width();
}

void OtherMenuBudgeView::setCount(long count) {
    count_ = count;
    setCountString(std::to_string(count));
}

void OtherMenuBudgeView::setCountString(const std::string& text) {
    setHidden(text == "0");
    const double textWidth = LRVUtilities::sizeForOneLineTextWithFont(text, label_->font()).width;
    // Made 20 wide, a text 18 wide needs 18 + 6 = 24: from width 20 the origin moves 4 to the
    // left, so the right edge stays.
    if (loadedWidth_ <= textWidth + 6) {
        ui::Rect grown = frame();
        const double width = textWidth + 6;
        grown.origin.x -= width - grown.width();
        grown.size.width = width;
        setFrame(grown);
        // The outer 13 points at the left and right keep their shape; only the middle stretches.
        bgView_->setImage(
            bgView_->image().resizableImage({0, 13, 0, 13}, graphics::ResizingMode::Stretch));
    }
    label_->setText(text);
    ui::Rect place = label_->frame();
    // Moves "12" one point left, but not "1" or "21"; the size test also keeps `front` from an
    // empty text.
    place.origin.x = text.size() > 1 && text.front() == '1' ? -1 : 0;
    label_->setFrame(place);
}
