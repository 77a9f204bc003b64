#pragma once

#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

namespace ui {
class Label;
}

// A hashtag row of the suggestion list under caption and comment inputs.
class LRVHashTagInputCell : public ui::TableViewCell {
  public:
    // The prototype's layout: the label across the row.
    LRVHashTagInputCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);

    std::shared_ptr<ui::Label> hashtagLabel() const { return hashtagLabel_.lock(); }

  private:
    std::weak_ptr<ui::Label> hashtagLabel_;
};
