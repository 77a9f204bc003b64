#pragma once

#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

namespace ui {
class ImageView;
class Label;
}  // namespace ui

// A row of the camera roll's album list: the album's cover, name and photo count.
class AlbumListTableViewCell : public ui::TableViewCell {
  public:
    static constexpr const char* kIdentifier = "Cell";
    static constexpr double kHeight = 94;

    AlbumListTableViewCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);

    std::shared_ptr<ui::ImageView> thumbImageView() const { return thumbImageView_.lock(); }
    std::shared_ptr<ui::Label> titleLabel() const { return titleLabel_.lock(); }
    std::shared_ptr<ui::Label> countLabel() const { return countLabel_.lock(); }

  private:
    std::weak_ptr<ui::ImageView> thumbImageView_;
    std::weak_ptr<ui::Label> titleLabel_;
    std::weak_ptr<ui::Label> countLabel_;
};
