#pragma once

#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

namespace ui {
class ActivityIndicatorView;
class TableView;
}  // namespace ui

// The load-more row at the end of paged lists: an activity indicator in the middle.
class MoreLoadCell : public ui::TableViewCell {
  public:
    MoreLoadCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);

    static double heightForTableView(const ui::TableView& tableView) { return 44; }
    void layoutSubviews() override;

    std::shared_ptr<ui::ActivityIndicatorView> indicator() const { return indicator_.lock(); }

  private:
    std::weak_ptr<ui::ActivityIndicatorView> indicator_;
};
