#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/TableViewCell.h"

namespace ui {
class Switch;
}

// A ready-made Twitter row for a settings table: the logo, the title, the linked account's
// name and a switch that shows whether an account is linked.
class LRVSettingTwitterAccountCell : public ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "TwitterAccountCell";

    LRVSettingTwitterAccountCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);

    void awakeFromNib() override;
    void layoutSubviews() override;

    std::optional<std::string> twitterName();
    // The name of the linked account, nil when none is linked.
    void setTwitterName(const std::optional<std::string>& name);
    // The switch only shows the state: changing it does nothing.
    void accountSwitchValueChanged(const std::shared_ptr<ui::Switch>& sender);

    std::shared_ptr<ui::Switch> accountSwitch() const { return accountSwitch_; }

  private:
    std::shared_ptr<ui::Switch> accountSwitch_;
};
