#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/TableViewCell.h"

namespace ui {
class Label;
class TableView;
}  // namespace ui

// The messages under a questionnaire section, one a line, in red; a hair-thin row when
// there are none.
class LRVSurveyValidationErrorCell : public ui::TableViewCell {
  public:
    LRVSurveyValidationErrorCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);

    const std::vector<std::string>& validationErrors() const { return validationErrors_; }
    void setValidationErrors(std::vector<std::string> errors);
    // 1 without text, else the row with the messages fitted, plus 1.
    double heightForTableView(ui::TableView& tableView);
    std::shared_ptr<ui::Label> errorsLabel() const { return errorsLabel_.lock(); }

    void layoutSubviews() override;

  private:
    std::vector<std::string> validationErrors_;
    std::weak_ptr<ui::Label> errorsLabel_;
};
