#pragma once

#include <array>
#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

namespace ui {
class Button;
class ImageView;
class Label;
class View;
}  // namespace ui

// One row of the other tab's grid: three tiles, each a container with a button, a ground
// picture, an icon and a title.
class SettingTileViewCell : public ui::TableViewCell {
  public:
    static constexpr int kSlots = 3;

    SettingTileViewCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);

    const std::array<std::shared_ptr<ui::View>, kSlots>& buttonViews() const { return views_; }
    const std::array<std::shared_ptr<ui::Button>, kSlots>& buttons() const { return buttons_; }
    const std::array<std::shared_ptr<ui::ImageView>, kSlots>& backImageViews() const {
        return backs_;
    }
    const std::array<std::shared_ptr<ui::ImageView>, kSlots>& iconImageViews() const {
        return icons_;
    }
    const std::array<std::shared_ptr<ui::Label>, kSlots>& titleLabels() const { return titles_; }

  private:
    void setup();

    std::array<std::shared_ptr<ui::View>, kSlots> views_;
    std::array<std::shared_ptr<ui::Button>, kSlots> buttons_;
    std::array<std::shared_ptr<ui::ImageView>, kSlots> backs_;
    std::array<std::shared_ptr<ui::ImageView>, kSlots> icons_;
    std::array<std::shared_ptr<ui::Label>, kSlots> titles_;
};
