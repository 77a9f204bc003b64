/*
 * Shows an answer in a label that wraps over as many lines as it needs, and measures the row
 * height for it. The height comes from the label's current text, so setText must run before
 * heightForTableView.
 */
#include "app/points/LRVSurveyAnswerReviewCell.h"

#include <algorithm>

#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace {

// The label's side margins in the cell, the check mark's room included.
constexpr double kTextMargins = 15 + 15 + 40;

}  // namespace

LRVSurveyAnswerReviewCell::LRVSurveyAnswerReviewCell(ui::TableViewCellStyle style,
                                                     const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    textLabel()->setFont(graphics::Font::systemFont(14));
    textLabel()->setNumberOfLines(0);
}

void LRVSurveyAnswerReviewCell::setText(const std::optional<std::string>& text,
                                        bool showsCheckMark) {
    textLabel()->setText(text);
    // The empty image clears a check mark left from the cell's previous use.
    imageView()->setImage(showsCheckMark ? graphics::Image::named("s_icon_check.png")
                                         : graphics::Image());
    setNeedsLayout();
}

double LRVSurveyAnswerReviewCell::heightForTableView(ui::TableView& tableView) {
    // A table 320 wide leaves 250 for the text; one narrower than the margins gives 0, not a
    // negative width.
    const double width = std::max(0.0, tableView.bounds().width() - kTextMargins);
    const double fitted = textLabel()->sizeThatFits({width, 1e9}).height;
    return std::max(fitted + 24, tableView.rowHeight());
}
