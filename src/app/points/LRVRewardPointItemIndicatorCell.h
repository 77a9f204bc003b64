#pragma once

#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

namespace ui {
class ActivityIndicatorView;
}

// The offers list's last row while more pages may come; the screen starts and stops its
// indicator.
class LRVRewardPointItemIndicatorCell : public ui::TableViewCell {
  public:
    static constexpr const char* kIdentifier = "IndicatorCell";

    LRVRewardPointItemIndicatorCell(ui::TableViewCellStyle style,
                                    const std::string& reuseIdentifier);

    std::shared_ptr<ui::ActivityIndicatorView> activityIndicatorView() const {
        return activityIndicatorView_.lock();
    }

  private:
    std::weak_ptr<ui::ActivityIndicatorView> activityIndicatorView_;
};
