/*
 * Shows a section's validation messages in one wrapping label and reports the row height they
 * need. Setting the messages joins them into the label's text, and the height is measured from
 * that text, so the messages must be set before the height is asked for.
 */
#include "app/points/LRVSurveyValidationErrorCell.h"

#include <algorithm>

#include "platform/foundation/Text.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace {

constexpr double kErrorSideInset = 10;

}  // namespace

LRVSurveyValidationErrorCell::LRVSurveyValidationErrorCell(ui::TableViewCellStyle style,
                                                           const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    setBackgroundColor(std::nullopt);
    contentView()->setBackgroundColor(std::nullopt);
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    auto label = std::make_shared<ui::Label>();
    label->setFont(graphics::Font::systemFont(12));
    label->setTextColor(graphics::Color::rgb255(244, 70, 76));
    label->setNumberOfLines(0);
    label->setBackgroundColor(std::nullopt);
    contentView()->addSubview(label);
    errorsLabel_ = label;
}

void LRVSurveyValidationErrorCell::setValidationErrors(std::vector<std::string> errors) {
    validationErrors_ = std::move(errors);
    std::string joined;
    for (const std::string& message : validationErrors_) {
        // The line break goes in only once there is text, so "a" and "b" become two lines and an
        // empty first message leaves no blank line on top. An empty message between two others
        // does leave one.
        if (!joined.empty())
            joined += '\n';
        joined += message;
    }
    errorsLabel()->setText(foundation::text::trimmed(joined));
    setNeedsLayout();
}

void LRVSurveyValidationErrorCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const ui::Rect b = contentView()->bounds();
    errorsLabel()->setFrame({b.x() + kErrorSideInset, b.y(),
                             std::max(0.0, b.width() - 2 * kErrorSideInset), b.height()});
}

double LRVSurveyValidationErrorCell::heightForTableView(ui::TableView& tableView) {
    auto label = errorsLabel();
    const std::string text = label->text().value_or("");
    // Tests the label's text and not the list, so a list of blank messages also collapses the row.
    if (foundation::text::trimmed(text).empty())
        return 1;
    // Must take off the same side insets as layoutSubviews, or the text would wrap differently
    // from how it was measured: a table 320 wide leaves 300.
    const double width = std::max(0.0, tableView.bounds().width() - 2 * kErrorSideInset);
    return label->sizeThatFits({width, 1e9}).height + 1;
}
