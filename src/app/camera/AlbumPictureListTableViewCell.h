#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/TableViewCell.h"

namespace ui {
class Button;
class ImageView;
}  // namespace ui

// A row of the camera roll's picture grid: four photos, each with its selection mark and
// the button that picks it.
class AlbumPictureListTableViewCell : public ui::TableViewCell {
  public:
    static constexpr const char* kIdentifier = "pictureCell";
    static constexpr double kHeight = 79;
    static constexpr int kSlots = 4;

    AlbumPictureListTableViewCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);

    // The four of each, in slot order.
    std::vector<std::shared_ptr<ui::ImageView>> pictures() const;
    std::vector<std::shared_ptr<ui::ImageView>> selectedFrames() const;
    std::vector<std::shared_ptr<ui::Button>> selectBtns() const;

  private:
    std::weak_ptr<ui::ImageView> picture_[kSlots];
    std::weak_ptr<ui::ImageView> selectedFrame_[kSlots];
    std::weak_ptr<ui::Button> selectBtn_[kSlots];
};
