#pragma once

#include <memory>
#include <string>

#include "app/friends/FriendsPorts.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/TableViewCell.h"

namespace ui {
class Button;
class Label;
}  // namespace ui
class SignedInMember;
class User;

// The suggestion row of the find-friends menu: icon, name, friends in common and a follow
// button. Its buttons carry the row as their tag; the menu wires their actions, and gives the
// icons and the member (the member's own row has no follow button).
class SettingFriendsListCell : public ui::TableViewCell {
  public:
    SettingFriendsListCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier,
                           std::shared_ptr<FriendsPorts::Icons> icons,
                           std::shared_ptr<SignedInMember> member);

    void setUser(const std::shared_ptr<User>& user, const ui::IndexPath& withIndexPath);
    // The name and the count take the row up to the follow button (to the row's end on the
    // member's own row, which has none).
    void layoutSubviews() override;

    std::shared_ptr<ui::Button> iconButton() const { return iconButton_.lock(); }
    std::shared_ptr<ui::Label> nameLabel() const { return nameLabel_.lock(); }
    std::shared_ptr<ui::Label> friendsCountLabel() const { return friendsCountLabel_.lock(); }
    std::shared_ptr<ui::Button> followButton() const { return followButton_.lock(); }
    std::shared_ptr<ui::Button> nameButton() const { return nameButton_.lock(); }
    const ui::IndexPath& indexPath() const { return indexPath_; }

  private:
    std::shared_ptr<FriendsPorts::Icons> icons_;
    std::shared_ptr<SignedInMember> member_;
    std::weak_ptr<ui::Button> iconButton_;
    std::weak_ptr<ui::Label> nameLabel_;
    std::weak_ptr<ui::Label> friendsCountLabel_;
    std::weak_ptr<ui::Button> followButton_;
    std::weak_ptr<ui::Button> nameButton_;
    ui::IndexPath indexPath_;
};
