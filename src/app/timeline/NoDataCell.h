#pragma once

#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

namespace ui {
class ActivityIndicatorView;
class ImageView;
}  // namespace ui

// The empty-state row of the post lists: an icon, a text and a loading indicator, all
// centred in whatever height the table gives the row.
class NoDataCell : public ui::TableViewCell {
  public:
    NoDataCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);

    void awakeFromNib() override;
    void layoutSubviews() override;

    std::shared_ptr<ui::ImageView> iconImageView() const { return iconImageView_.lock(); }
    std::shared_ptr<ui::ActivityIndicatorView> loadingIndicator() const {
        return loadingIndicator_.lock();
    }

  private:
    std::weak_ptr<ui::ImageView> iconImageView_;
    std::weak_ptr<ui::ActivityIndicatorView> loadingIndicator_;
};
