#pragma once

#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

namespace ui {
class Button;
class Label;
class Switch;
}  // namespace ui

// The push row of the share and push settings: a title and a switch with a button over it.
class SettingViewPushCell : public ui::TableViewCell {
  public:
    SettingViewPushCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);

    std::shared_ptr<ui::Label> titleLabel() const { return titleLabel_; }
    std::shared_ptr<ui::Switch> pushSwitch() const { return pushSwitch_; }
    std::shared_ptr<ui::Button> pushButton() const { return pushButton_; }

  private:
    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<ui::Switch> pushSwitch_;
    std::shared_ptr<ui::Button> pushButton_;
};
