#pragma once

#include <memory>
#include <string>

#include "platform/foundation/JsonFwd.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/TableViewCell.h"

namespace ui {
class Button;
class ImageView;
class Label;
}  // namespace ui
class User;
struct AddressBookPerson;

// The friend row: a picture, a name, the public ID when known and one action button
// (follow, following or invite). The owning screen wires the button and finds the person
// by its tag (the row).
class SettingFriendDetailViewCell : public ui::TableViewCell {
  public:
    // The prototype's layout.
    SettingFriendDetailViewCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);

    // Picture (the icon cut to a square; a late icon only for the same row), name, and the
    // button: hidden for the member, else following / follow by the user's follow flag for
    // a member of the service, invite for anyone else.
    void setUser(const std::shared_ptr<User>& user, const ui::IndexPath& withIndexPath);
    // As setUser, with "@<public ID>" shown (nothing without one).
    void setUserSearchResultInfo(const std::shared_ptr<User>& user,
                                 const ui::IndexPath& withIndexPath);

    // A "friends" entry of a Facebook or Twitter search answer; its icon is asked for on the
    // next main-queue turn.
    void setFriendInfo(const Json& info, const ui::IndexPath& withIndexPath);
    // A person of the address book, a member ("lirvaneUserInfoFlag" YES with the member's
    // "lirvaneUserInfo") or someone to invite.
    void setFriendInfoFromAddressbook(const AddressBookPerson& person,
                                      const ui::IndexPath& withIndexPath);

    // The name and the public ID take the row up to the button, or to its end when the button
    // is hidden (the mention suggestions show none).
    void layoutSubviews() override;

    std::shared_ptr<ui::ImageView> userPicture() const { return userPicture_.lock(); }
    std::shared_ptr<ui::Label> userName() const { return userName_.lock(); }
    std::shared_ptr<ui::Label> lirvaneID() const { return lirvaneID_.lock(); }
    std::shared_ptr<ui::Button> userBtn() const { return userBtn_.lock(); }
    std::shared_ptr<ui::Button> infoBtn() const { return infoBtn_.lock(); }
    const ui::IndexPath& indexPath() const { return indexPath_; }

  private:
    enum class IconForm { Square, AsIs };
    void showIcon(const std::string& url, IconForm form);
    void showButtonFor(const Json& member);

    std::weak_ptr<ui::ImageView> userPicture_;
    std::weak_ptr<ui::Label> userName_;
    std::weak_ptr<ui::Label> lirvaneID_;
    std::weak_ptr<ui::Button> userBtn_;
    std::weak_ptr<ui::Button> infoBtn_;
    ui::IndexPath indexPath_;
};
