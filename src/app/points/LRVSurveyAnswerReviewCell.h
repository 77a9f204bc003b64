#pragma once

#include <optional>
#include <string>

#include "platform/ui/TableViewCell.h"

namespace ui {
class TableView;
}

// One answer on the questionnaire's review: its text, with a check mark for a yes.
class LRVSurveyAnswerReviewCell : public ui::TableViewCell {
  public:
    LRVSurveyAnswerReviewCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);

    void setText(const std::optional<std::string>& text, bool showsCheckMark);
    // The row with the text fitted, plus 24, at least the table's row height.
    double heightForTableView(ui::TableView& tableView);
};
