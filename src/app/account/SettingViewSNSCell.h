#pragma once

#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

namespace ui {
class Button;
class ImageView;
class Label;
class Switch;
}  // namespace ui

// A sharing row of the share and push settings: the network's logo, its title, the linked
// account's name and a switch that only shows the state (a button laid over it takes the
// taps).
class SettingViewSNSCell : public ui::TableViewCell {
  public:
    SettingViewSNSCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);

    void layoutSubviews() override;
    void setCellInfoWithIconName(const std::string& iconName, const std::string& withTitle,
                                 const std::string& withAccountName, bool withSwitchFlg);

    std::shared_ptr<ui::ImageView> iconView() const { return iconView_; }
    std::shared_ptr<ui::Label> titleLabel() const { return titleLabel_; }
    std::shared_ptr<ui::Label> accountNameLabel() const { return accountNameLabel_; }
    std::shared_ptr<ui::Switch> accountSwitch() const { return accountSwitch_; }
    std::shared_ptr<ui::Button> accountButton() const { return accountButton_; }

  private:
    std::shared_ptr<ui::ImageView> iconView_;
    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<ui::Label> accountNameLabel_;
    std::shared_ptr<ui::Switch> accountSwitch_;
    std::shared_ptr<ui::Button> accountButton_;
};
