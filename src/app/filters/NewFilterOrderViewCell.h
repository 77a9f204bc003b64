/*
 * Declares a table row that only holds its views: the accessors hand them out, and the table's
 * data source writes a filter's state into them each time the row is used.
 */
#pragma once

#include <memory>

#include "platform/ui/MoveTableViewCell.h"

namespace ui {
class ImageView;
class Label;
class Switch;
}  // namespace ui

// One row of the filter order screen: the filter's picture, its name and its switch.
class NewFilterOrderViewCell : public ui::MoveTableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "Cell";
    // The title takes its height from this, but the picture (6 + 58 + 6) and the switch have
    // frames written for 70.
    static constexpr double kRowHeight = 70;

    NewFilterOrderViewCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);

    const std::shared_ptr<ui::ImageView>& thumbnailImageView() const { return thumbnailImageView_; }
    const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<ui::Switch>& toggleSwitch() const { return toggleSwitch_; }
    const std::shared_ptr<ui::ImageView>& markImageView() const { return markImageView_; }

  private:
    std::shared_ptr<ui::ImageView> thumbnailImageView_;
    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<ui::Switch> toggleSwitch_;
    std::shared_ptr<ui::ImageView> markImageView_;
};
