/*
 * Builds the two-paragraph header in code and sizes it to its localized texts. headerViewFromNib
 * creates the labels with provisional frames and then calls awakeFromNib, which fills them,
 * measures them and stacks them from the top down. The heights and the second label's position set
 * at creation are therefore overwritten.
 */
#include "app/points/LRVRewardPointItemsHeaderView.h"

#include "app/uikit/UILabel+LRVUtilities.h"
#include "platform/foundation/Localization.h"
#include "platform/graphics/AttributedString.h"
#include "platform/ui/Label.h"

namespace {

constexpr double kHeaderMargin = 15;
constexpr double kHeaderGap = 8;

std::shared_ptr<ui::Label> infoLabel(double y, double fontSize, const graphics::Color& color) {
    auto label = std::make_shared<ui::Label>(ui::Rect(kHeaderMargin, y, 290, 16));
    label->setFont(graphics::Font::systemFont(fontSize));
    label->setTextColor(color);
    label->setNumberOfLines(0);
    label->setBackgroundColor(graphics::Color::clear());
    return label;
}

// The text in the label's own font, its lines 1.3 × the font's size apart.
void setSpacedText(ui::Label& label, const std::string& text) {
    // Font and colour are read from the label, so both must be set before this is called.
    graphics::AttributedString spaced(text, label.font(), label.textColor());
    graphics::ParagraphStyle style;
    // The 13-point text gets 16.9 and the 11-point text 14.3.
    style.lineSpacing = 1.3 * label.font().pointSize();
    spaced.setParagraphStyle(style);
    label.setAttributedText(spaced);
}

}  // namespace

std::shared_ptr<LRVRewardPointItemsHeaderView> LRVRewardPointItemsHeaderView::headerViewFromNib() {
    auto header = std::make_shared<LRVRewardPointItemsHeaderView>();
    header->setFrame({0, 0, 320, 80});
    header->setBackgroundColor(graphics::Color::rgb255(246, 246, 248));
    auto info = infoLabel(12, 13, graphics::Color::rgb255(58, 58, 64));
    auto getInfo = infoLabel(50, 11, graphics::Color::rgb255(143, 143, 148));
    header->addSubview(info);
    header->addSubview(getInfo);
    header->pointInfoLabel_ = info;
    header->pointGetInfoLabel_ = getInfo;
    // Must follow the two assignments above: without both labels awakeFromNib returns early,
    // leaving the texts empty and the height at 80.
    header->awakeFromNib();
    return header;
}

void LRVRewardPointItemsHeaderView::awakeFromNib() {
    ui::View::awakeFromNib();
    auto info = pointInfoLabel();
    auto getInfo = pointGetInfoLabel();
    if (!info || !getInfo)
        return;
    setSpacedText(*info, foundation::localizedString("REWARD_POINTGET_INFO_TEXT1"));
    setSpacedText(*getInfo, foundation::localizedString("REWARD_POINTGET_INFO_TEXT2"));
    ui::Rect frame = info->frame();
    // Measured after the text is set, because the height depends on it.
    frame.size.height = LRVUtilities::sizeForAttributedText(*info).height;
    info->setFrame(frame);
    ui::Rect below = getInfo->frame();
    // A first text 40 high ends at 12 + 40 = 52, which puts the second at 60.
    below.origin.y = frame.maxY() + kHeaderGap;
    below.size.height = LRVUtilities::sizeForAttributedText(*getInfo).height;
    getInfo->setFrame(below);
    ui::Rect whole = this->frame();
    // Leaves 12 below the second text, the same as above the first; a second text ending at 90
    // makes the header 102 high.
    whole.size.height = below.maxY() + 12;
    setFrame(whole);
}
