/*
 * Shows a section title in a wrapping label inside the header's content view, and measures how
 * tall the header must be at a table's width. Construction builds the label once and keeps only a
 * weak pointer to it, so the content view is what keeps it alive. Measuring and layout take off
 * the same insets, so the height computed for a title matches the room its label later gets. The
 * title has to be set before the height is asked for.
 */
#include "app/points/LRVSurveySectionHeaderView.h"

#include <algorithm>

#include "app/uikit/UIColor+LirvaneColor.h"
#include "platform/foundation/Localization.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace {

constexpr double kHeaderSideInset = 15;
constexpr double kHeaderVerticalInset = 5;

}  // namespace

LRVSurveySectionHeaderView::LRVSurveySectionHeaderView()
    : LRVSurveySectionHeaderView(std::string()) {}

LRVSurveySectionHeaderView::LRVSurveySectionHeaderView(const std::string& reuseIdentifier)
    : ui::TableViewHeaderFooterView(reuseIdentifier) {
    setUp();
}

void LRVSurveySectionHeaderView::setUp() {
    setFrame({0, 0, 320, 44});
    contentView()->setBackgroundColor(std::nullopt);
    defaultTitleColor_ = graphics::Color::rgb255(48, 48, 48);
    auto label = std::make_shared<ui::Label>();
    label->setBackgroundColor(std::nullopt);
    label->setFont(graphics::Font::systemFont(14));
    label->setNumberOfLines(0);
    label->setLineBreakMode(graphics::LineBreakMode::TruncateTail);
    label->setTextColor(*defaultTitleColor_);
    contentView()->addSubview(label);
    titleLabel_ = label;
}

// The marked form joins two coloured runs, the pink mark with a space and then the title; the
// plain form is one string in the label's own colour.
void LRVSurveySectionHeaderView::setTitle(const std::optional<std::string>& title,
                                          bool isAttention) {
    auto label = titleLabel();
    if (!isAttention) {
        // Header views are reused, so a marked title left from an earlier section is cleared
        // before the plain one is set.
        label->setAttributedText(std::nullopt);
        label->setText(title);
        return;
    }
    // Both runs take the label's current font, so a font changed from outside also applies to a
    // marked title.
    const graphics::Font font = label->font();
    graphics::AttributedString text(
        foundation::localizedString("RIDD_FORM_LABEL_ATTENTION_MARK") + " ", font,
        LirvaneColor::lirvaneColorForBrandPinkColor());
    text.append(graphics::AttributedString(title.value_or(""), font,
                                           defaultTitleColor_.value_or(label->textColor())));
    label->setAttributedText(text);
}

void LRVSurveySectionHeaderView::layoutSubviews() {
    ui::TableViewHeaderFooterView::layoutSubviews();
    const ui::Rect b = contentView()->bounds();
    // The lower bound of 0 keeps the size from going negative when the content view is narrower
    // than 30 or lower than 10.
    titleLabel()->setFrame({b.x() + kHeaderSideInset, b.y() + kHeaderVerticalInset,
                            std::max(0.0, b.width() - 2 * kHeaderSideInset),
                            std::max(0.0, b.height() - 2 * kHeaderVerticalInset)});
}

// Measures the title now in the label: a table 320 wide leaves 290 for the text, and text 40 high
// gives 50. It also changes the header's own frame to the table's width.
double LRVSurveySectionHeaderView::heightForTableView(ui::TableView& tableView) {
    ui::Rect frame = this->frame();
    setFrame({frame.x(), frame.y(), tableView.bounds().width(), frame.height()});
    auto label = titleLabel();
    const double width = std::max(0.0, tableView.bounds().width() - 2 * kHeaderSideInset);
    // The huge height leaves the text unbounded, so wrapped lines are counted in full.
    const double height = label->sizeThatFits({width, 1e9}).height + 2 * kHeaderVerticalInset;
    return std::max(height, tableView.sectionFooterHeight());
}
