/*
 * Declares the table row for the friend-finding menu, which lays itself out on construction and
 * then exposes its parts for the table's data source to fill.
 */
#pragma once

#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

namespace ui {
class ImageView;
class Label;
}  // namespace ui

// A way of finding friends in the menu: icon, title, a tag text and its picture.
class SettingFriendViewCell : public ui::TableViewCell {
  public:
    SettingFriendViewCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);

    std::shared_ptr<ui::ImageView> iconView() const { return iconView_.lock(); }
    std::shared_ptr<ui::ImageView> iconTagView() const { return iconTagView_.lock(); }
    std::shared_ptr<ui::Label> titleLabel() const { return titleLabel_.lock(); }
    std::shared_ptr<ui::Label> tagLabel() const { return tagLabel_.lock(); }
    std::shared_ptr<ui::ImageView> presentView() const { return presentView_.lock(); }

  private:
    // Weak because the view tree owns the parts; an accessor gives null once its part is gone, so
    // callers test the result.
    std::weak_ptr<ui::ImageView> iconView_;
    std::weak_ptr<ui::ImageView> iconTagView_;
    std::weak_ptr<ui::Label> titleLabel_;
    std::weak_ptr<ui::Label> tagLabel_;
    std::weak_ptr<ui::ImageView> presentView_;
};
