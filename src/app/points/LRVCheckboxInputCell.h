#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/TableViewCell.h"

namespace ui {
class ImageView;
class Label;
class TableView;
}  // namespace ui

// A questionnaire yes/no row: a box, a check mark in it when chosen, and a wrapping title.
class LRVCheckboxInputCell : public ui::TableViewCell {
  public:
    LRVCheckboxInputCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);

    bool isChecked() const { return checked_; }
    void setIsChecked(bool checked);
    void setOptionTitle(const std::optional<std::string>& title);
    // The row's height with the title fitted, plus 1, at least the table's row height.
    double heightForTableView(ui::TableView& tableView);

    std::shared_ptr<ui::Label> titleLabel() const { return titleLabel_.lock(); }
    std::shared_ptr<ui::View> checkBoxView() const { return checkBoxView_.lock(); }
    std::shared_ptr<ui::ImageView> checkMarkView() const { return checkMarkView_.lock(); }

    bool canBecomeFirstResponder() const override { return false; }
    void layoutSubviews() override;

  private:
    double titleWidth(double cellWidth) const;

    bool checked_ = false;
    std::weak_ptr<ui::Label> titleLabel_;
    std::weak_ptr<ui::View> checkBoxView_;
    std::weak_ptr<ui::ImageView> checkMarkView_;
};
