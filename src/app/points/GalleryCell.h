#pragma once

#include <array>
#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

namespace ui {
class Button;
class ImageView;
class Label;
}  // namespace ui

// One row of the wallpaper gallery: three thumbnails as button grounds, each with its
// "new" mark and caption.
class GalleryCell : public ui::TableViewCell {
  public:
    static constexpr int kSlots = 3;

    GalleryCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);

    const std::shared_ptr<ui::Button>& btn(int slot) const { return buttons_[slot]; }
    const std::shared_ptr<ui::ImageView>& neoImageView(int slot) const { return marks_[slot]; }
    const std::shared_ptr<ui::Label>& label(int slot) const { return labels_[slot]; }

  private:
    std::array<std::shared_ptr<ui::Button>, kSlots> buttons_;
    std::array<std::shared_ptr<ui::ImageView>, kSlots> marks_;
    std::array<std::shared_ptr<ui::Label>, kSlots> labels_;
};
