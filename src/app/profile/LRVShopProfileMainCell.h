#pragma once

#include <memory>

#include "platform/ui/CollectionViewCell.h"

namespace ui {
class Button;
class Label;
}  // namespace ui
class User;

// Page 0 of the shop header: the seller's icon and name.
class LRVShopProfileMainCell : public ui::CollectionViewCell {
  public:
    explicit LRVShopProfileMainCell(const ui::Rect& frame);
    void awakeFromNib() override;
    void layoutSubviews() override;

    void setUser(const std::shared_ptr<User>& user);
    const std::shared_ptr<User>& user() const { return user_; }
    // The full-screen preview of the shown icon.
    void pressIconButton();

    std::shared_ptr<ui::Button> userImageButton() const { return userImageButton_.lock(); }
    std::shared_ptr<ui::Label> userNameLabel() const { return userNameLabel_.lock(); }

  private:
    std::shared_ptr<User> user_;
    std::weak_ptr<ui::Button> userImageButton_;
    std::weak_ptr<ui::Label> userNameLabel_;
};
