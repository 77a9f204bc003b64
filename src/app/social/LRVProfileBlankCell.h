#pragma once

#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

namespace ui {
class Label;
}

// The empty state of a seller's limited-products tab: one centred line of text.
class LRVProfileBlankCell : public ui::TableViewCell {
  public:
    LRVProfileBlankCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);

    void awakeFromNib() override;

    std::shared_ptr<ui::Label> blankLabel() const { return blankLabel_.lock(); }

  private:
    std::weak_ptr<ui::Label> blankLabel_;
};
