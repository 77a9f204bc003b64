#pragma once

#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

namespace ui {
class Label;
}

// One hashtag row of the popular screen's latest tab; the screen fills the label.
class LRVHashtagViewCell : public ui::TableViewCell {
  public:
    static constexpr double kHeight = 36;

    // The prototype's layout: the label across the row.
    LRVHashtagViewCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);

    std::shared_ptr<ui::Label> hashtagLabel() const { return hashtagLabel_.lock(); }

  private:
    std::weak_ptr<ui::Label> hashtagLabel_;
};
