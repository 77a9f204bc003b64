/*
 * Draws a table row with a single label and measures how tall that row must be. Both public
 * setters end in setTitle, so the label shows whichever of inquiry or detail was set last.
 * heightForTableView runs the same layout as the screen does, at the table's width, and then reads
 * the label's height back.
 */
#include "app/account/LRVInquiryTableViewCell.h"

#include <algorithm>

#include "app/account/LRVInquiry.h"
#include "app/uikit/UILabel+LRVUtilities.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace {

constexpr double kLeft = 15;
// Taller text than one line starts this far from the top.
constexpr double kMultilineTop = 10;
constexpr double kMultilineThreshold = 24;
// Added to the text height for the row: text 40 high gives 61, while text 20 high gives 41, which
// is raised to 44.
constexpr double kTextPadding = 21;

}  // namespace

LRVInquiryTableViewCell::LRVInquiryTableViewCell(ui::TableViewCellStyle style,
                                                 const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    titleLabel_ = std::make_shared<ui::Label>(ui::Rect{kLeft, 0, 290, 44});
    titleLabel_->setFont(graphics::Font::systemFont(15));
    titleLabel_->setTextColor(graphics::Color::rgb255(60, 60, 64));
    titleLabel_->setNumberOfLines(0);
    contentView()->addSubview(titleLabel_);
    awakeFromNib();
}

void LRVInquiryTableViewCell::awakeFromNib() {
    ui::TableViewCell::awakeFromNib();
    setClipsToBounds(true);
}

void LRVInquiryTableViewCell::setInquiry(const std::shared_ptr<LRVInquiry>& inquiry) {
    inquiry_ = inquiry;
    // A category that is not text shows nothing.
    setTitle(inquiry && inquiry->category() ? *inquiry->category() : std::string());
}

void LRVInquiryTableViewCell::setDetail(const std::string& detail) {
    detail_ = detail;
    setTitle(detail);
}

void LRVInquiryTableViewCell::setTitle(const std::string& title) {
    titleLabel_->setText(title);
    titleLabel_->setAccessibilityLabel(title);
    setNeedsLayout();
}

double LRVInquiryTableViewCell::heightForTableView(ui::TableView& tableView) {
    ui::Rect frame = this->frame();
    // The new width stays on the cell after measuring; the text wraps by it, so it has to be set
    // before the layout is forced.
    setFrame({frame.x(), frame.y(), tableView.bounds().width(), frame.height()});
    setNeedsLayout();
    layoutIfNeeded();
    return std::max(kMinimumHeight, titleLabel_->frame().height() + kTextPadding);
}

void LRVInquiryTableViewCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    ui::Rect frame = titleLabel_->frame();
    // The last pass shrank the label to its text. It is widened again before measuring, less kLeft
    // on both sides, or a reused cell would wrap new text at the old width.
    titleLabel_->setFrame(
        {frame.x(), frame.y(), contentView()->bounds().width() - 30, frame.height()});
    graphics::Size text = LRVUtilities::sizeForText(*titleLabel_);
    // Text 18 high is centred at (44 - 18) / 2 = 13; text 36 high starts at 10.
    double y =
        text.height >= kMultilineThreshold ? kMultilineTop : (kMinimumHeight - text.height) / 2;
    titleLabel_->setFrame({frame.x(), y, text.width, text.height});
}
