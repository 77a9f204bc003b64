#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/points/PointsPorts.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/TableViewCell.h"

namespace ui {
class CircularProgressView;
class ImageView;
}  // namespace ui

// One page of the incentive wallpaper pager: the wallpaper at full size with the progress
// of its download. Its pager hands it the pictures.
class SettingIncentiveWallpapersDetailViewCell : public ui::TableViewCell {
  public:
    SettingIncentiveWallpapersDetailViewCell(ui::TableViewCellStyle style,
                                             const std::string& reuseIdentifier,
                                             std::shared_ptr<PointsPorts::Images> images);

    // Loads the page's wallpaper; what arrives after the cell moved to another page is
    // dropped.
    void setWallpapersWithImageUrl(const std::optional<std::string>& url,
                                   const ui::IndexPath& WithIndexPath);

    const std::shared_ptr<ui::ImageView>& detailImageView() const { return detailImageView_; }
    const std::shared_ptr<ui::CircularProgressView>& progressView() const { return progressView_; }
    const std::optional<ui::IndexPath>& indexPath() const { return indexPath_; }

  private:
    std::shared_ptr<PointsPorts::Images> images_;
    std::shared_ptr<ui::ImageView> detailImageView_;
    std::shared_ptr<ui::CircularProgressView> progressView_;
    std::optional<ui::IndexPath> indexPath_;
};
