#pragma once

#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

namespace ui {
class ImageView;
class Label;
}  // namespace ui

// A row of the notification settings: a title and the check mark of the chosen row.
class SettingSNSNotificationViewCell : public ui::TableViewCell {
  public:
    SettingSNSNotificationViewCell(ui::TableViewCellStyle style,
                                   const std::string& reuseIdentifier);

    std::shared_ptr<ui::Label> titleLabel() const { return titleLabel_; }
    std::shared_ptr<ui::ImageView> checkImage() const { return checkImage_; }

  private:
    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<ui::ImageView> checkImage_;
};
