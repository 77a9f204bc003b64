#pragma once

#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

namespace ui {
class ActivityIndicatorView;
}

// The last row of the older news screen: a spinner while more notices may come.
class OfficialNewsMoreLoadCell : public ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "MoreLoadCell";

    OfficialNewsMoreLoadCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);

    std::shared_ptr<ui::ActivityIndicatorView> indicator() const { return indicator_; }

  private:
    std::shared_ptr<ui::ActivityIndicatorView> indicator_;
};
