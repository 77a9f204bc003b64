#pragma once

#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

namespace ui {
class Label;
}

// One row of the settings menu: a single title.
class SettingSNSViewCell : public ui::TableViewCell {
  public:
    SettingSNSViewCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);

    std::shared_ptr<ui::Label> titleLabel() const { return titleLabel_; }

  private:
    std::shared_ptr<ui::Label> titleLabel_;
};
