#pragma once

#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

namespace ui {
class Button;
class Label;
}  // namespace ui

// The title row above the camera roll's picture grid: the button back to the albums and
// the album's name.
class AlbumPictureTitleTableViewCell : public ui::TableViewCell {
  public:
    static constexpr const char* kIdentifier = "titleCell";
    static constexpr double kHeight = 44;

    AlbumPictureTitleTableViewCell(ui::TableViewCellStyle style,
                                   const std::string& reuseIdentifier);

    std::shared_ptr<ui::Button> albumBtn() const { return albumBtn_.lock(); }
    std::shared_ptr<ui::Label> titleLabel() const { return titleLabel_.lock(); }

  private:
    std::weak_ptr<ui::Button> albumBtn_;
    std::weak_ptr<ui::Label> titleLabel_;
};
