/*
 * Shows a number on a stretchable background and resizes itself to fit. A new count is stored and
 * laid out at once, and the drawing callback repeats the layout only if the shown count is out of
 * date.
 */
#include "app/uikit/BadgeView.h"

#include <string>

#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

BadgeView::BadgeView(const graphics::Rect& frame) : ui::View(frame) {
    setBackgroundColor(graphics::Color::clear());
    graphics::Rect all = bounds();
    _bgView = std::make_shared<ui::ImageView>(all);
    // The fixed edges of 11 and 11 add up to 22, the narrowest width redraw() gives the badge.
    _bgView->setImage(
        graphics::Image::named("tabbar_badge_bg.png").resizableImage({11, 11, 11, 11}));
    addSubview(_bgView);
    _countlabel = std::make_shared<ui::Label>(all);
    _countlabel->setBackgroundColor(graphics::Color::clear());
    _countlabel->setTextAlignment(graphics::TextAlignment::Center);
    _countlabel->setTextColor(graphics::Color::white());
    _countlabel->setFont(graphics::Font::boldSystemFont(10));
    _countlabel->setText(std::string("0"));
    addSubview(_countlabel);
    _defaultCenter = center();
}

void BadgeView::setBadgeCount(long count) {
    _badgeCount = count;
    redraw();
}

void BadgeView::drawRect(const graphics::Rect&) {
    // The first draw finds -1 against 0 and so hides a badge whose count was never set.
    if (_drawnCount != _badgeCount)
        redraw();
}

void BadgeView::redraw() {
    _drawnCount = _badgeCount;
    if (_badgeCount < 1) {
        setHidden(true);
        return;
    }
    setHidden(false);
    _countlabel->setText(std::to_string(_badgeCount));
    _countlabel->sizeToFit();
    double labelWidth = _countlabel->frame().width();
    graphics::Rect frame = this->frame();
    // A label 12 wide gives 22, one 20 wide gives 30.
    frame.size.width = labelWidth > 14 ? labelWidth + 10 : 22;
    setFrame(frame);
    // Changing the width moved the centre, so it is put back.
    setCenter(_defaultCenter);
    graphics::Rect label = _countlabel->frame();
    _countlabel->setFrame({label.x(), label.y(), frame.width(), frame.height()});
    _bgView->setFrame(bounds());
}
