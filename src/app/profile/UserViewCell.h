#pragma once

#include <memory>
#include <string>

#include "app/profile/ProfilePorts.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/TableViewCell.h"

namespace ui {
class Button;
class Label;
}  // namespace ui
class User;

// A row of a user list: icon, name and a follow button with a larger tap area around it. The
// list hands it the member and the pictures.
class UserViewCell : public ui::TableViewCell {
  public:
    static constexpr double kHeight = 62;

    UserViewCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier,
                 const ProfilePorts& ports);

    void awakeFromNib() override;
    // The name takes the row up to the follow button, or to its end when the button is hidden
    // (the member's own row).
    void layoutSubviews() override;
    void setUser(const std::shared_ptr<User>& user, const ui::IndexPath& withIndexPath);
    const std::shared_ptr<User>& user() const { return user_; }
    const ui::IndexPath& indexPath() const { return indexPath_; }
    // The larger area's tap: the follow button's own actions, except on the member's row.
    void followOrUnfollowUser();

    std::shared_ptr<ui::Label> userNameLabel() const { return userNameLabel_.lock(); }
    std::shared_ptr<ui::Button> userIconImageButton() const { return userIconImageButton_.lock(); }
    std::shared_ptr<ui::Button> userNameButton() const { return userNameButton_.lock(); }
    std::shared_ptr<ui::Button> followButton() const { return followButton_.lock(); }
    std::shared_ptr<ui::Button> expandingButton() const { return expandingButton_.lock(); }

  private:
    ProfilePorts ports_;
    std::shared_ptr<User> user_;
    ui::IndexPath indexPath_;
    std::weak_ptr<ui::Label> userNameLabel_;
    std::weak_ptr<ui::Button> userIconImageButton_;
    std::weak_ptr<ui::Button> userNameButton_;
    std::weak_ptr<ui::Button> followButton_;
    std::weak_ptr<ui::Button> expandingButton_;
};
