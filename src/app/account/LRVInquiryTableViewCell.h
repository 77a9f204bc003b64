#pragma once

#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

namespace ui {
class Label;
class TableView;
}  // namespace ui
class LRVInquiry;

// A row of the inquiry screens: a category's title or a detail line, on as many lines as
// it needs.
class LRVInquiryTableViewCell : public ui::TableViewCell {
  public:
    static constexpr double kMinimumHeight = 44;

    LRVInquiryTableViewCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);

    void awakeFromNib() override;
    void layoutSubviews() override;

    const std::shared_ptr<LRVInquiry>& inquiry() const { return inquiry_; }
    void setInquiry(const std::shared_ptr<LRVInquiry>& inquiry);
    const std::string& detail() const { return detail_; }
    void setDetail(const std::string& detail);
    // The row's height for what the cell shows: its text's height and 21, at least 44.
    double heightForTableView(ui::TableView& tableView);

    std::shared_ptr<ui::Label> titleLabel() const { return titleLabel_; }

  private:
    void setTitle(const std::string& title);

    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<LRVInquiry> inquiry_;
    std::string detail_;
};
