/*
 * Builds a strip cell around one link label, reached through a weak pointer since the view tree
 * owns it, and fits the label to the cell's width on each layout pass.
 */
#include "app/profile/LRVShopProfileDescriptionCell.h"

#include "app/uikit/UIColor+LirvaneColor.h"

LRVShopProfileDescriptionCell::LRVShopProfileDescriptionCell(const ui::Rect& frame)
    : ui::CollectionViewCell(frame) {
    auto label = std::make_shared<ui::LinkLabel>(ui::Rect(10, 47, 300, 66));
    label->setFont(graphics::Font::systemFont(12));
    label->setTextColor(graphics::Color::white());
    label->setBackgroundColor(graphics::Color::clear());
    label->setNumberOfLines(4);
    label->setAccessibilityLabel("Shop description");
    addSubview(label);
    descriptionLabel_ = label;
}

void LRVShopProfileDescriptionCell::awakeFromNib() {
    ui::CollectionViewCell::awakeFromNib();
    // The label is a child of the cell and not of contentView, so its links still take touches.
    contentView()->setUserInteractionEnabled(false);
    if (auto label = descriptionLabel()) {
        label->setLinkColor(LirvaneColor::lirvaneColorForBrandPinkColor());
        label->setLinkUnderlineStyle(graphics::UnderlineStyle::Single);
        label->setLineBreakMode(graphics::LineBreakMode::CharWrap);
        label->setEnabledTextCheckingTypes(ui::LinkLabel::TextCheckingTypeLink);
    }
}

void LRVShopProfileDescriptionCell::layoutSubviews() {
    ui::CollectionViewCell::layoutSubviews();
    // A cell 320 wide gives the label 300, leaving 10 on either side; this frame replaces the
    // constructor's.
    const ui::Rect b = bounds();
    if (auto label = descriptionLabel())
        label->setFrame({10, 22, b.width() - 20, 66});
}
