/*
 * Lays out a friend row of 320 by 44 points and fills it from a user: icon, name, public
 * identifier and an action button with three looks. The constructor builds the views once; setUser
 * refills them and records the index path, which lets an icon that arrives late tell whether the
 * cell still stands for its row. setUserSearchResultInfo sets the identifier and leaves the rest
 * to setUser.
 */
#include "app/friends/SettingFriendDetailViewCell.h"

#include "app/service/ImageCacheForFriendListManager.h"
#include "app/service/User.h"
#include "app/uikit/UIButton+LRVUtilities.h"
#include "app/uikit/UIImage+CoreImage.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Localization.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace {

using graphics::Color;
using graphics::Font;
using ui::Rect;

enum class ButtonState { Following, Follow, Invite };

// Title, colour and image are set in every state, so nothing of a reused cell's former state
// stays. The image names do not follow the states: Following takes "btn_follow02.png", the other
// two take "btn_following.png".
void applyState(ui::Button& button, ButtonState state) {
    const char* key = state == ButtonState::Following ? "SNS_FOLLOW_BUTTON_FOLLOWING"
                      : state == ButtonState::Follow  ? "SNS_FOLLOW_BUTTON_FOLLOW"
                                                      : "LIRVANE_SNS_INVITE_BUTTON";
    button.setTitle(foundation::localizedString(key), ui::ControlStateNormal);
    button.setTitleColor(
        state == ButtonState::Following ? Color(0.87, 0.33, 0.44, 1) : Color::white(),
        ui::ControlStateNormal);
    button.setBackgroundImage(
        graphics::Image::named(state == ButtonState::Following ? "btn_follow02.png"
                                                               : "btn_following.png"),
        ui::ControlStateNormal);
}

}  // namespace

SettingFriendDetailViewCell::SettingFriendDetailViewCell(ui::TableViewCellStyle style,
                                                         const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    setFrame({0, 0, 320, 44});
    auto content = contentView();
    auto picture = std::make_shared<ui::ImageView>(Rect(6, 4, 36, 36));
    picture->setContentMode(ui::ContentMode::ScaleAspectFill);
    picture->setClipsToBounds(true);
    content->addSubview(picture);
    userPicture_ = picture;

    auto name = std::make_shared<ui::Label>(Rect(50, 4, 180, 20));
    name->setFont(Font::boldSystemFont(14));
    name->setTextColor(Color::rgb255(58, 58, 64));
    content->addSubview(name);
    userName_ = name;

    auto publicID = std::make_shared<ui::Label>(Rect(50, 23, 180, 16));
    publicID->setFont(Font::systemFont(11));
    publicID->setTextColor(Color::rgb255(143, 143, 148));
    content->addSubview(publicID);
    lirvaneID_ = publicID;

    // 8 points above, 28 of height and 8 below make up the 44 of the row; the labels end at x 230,
    // 10 short of the button.
    auto action = std::make_shared<ui::Button>(Rect(240, 8, 72, 28));
    action->titleLabel()->setFont(Font::boldSystemFont(11));
    content->addSubview(action);
    userBtn_ = action;

    // Added last and with the picture's own frame, so it lies over the picture.
    auto info = std::make_shared<ui::Button>(Rect(6, 4, 36, 36));
    content->addSubview(info);
    infoBtn_ = info;
}

void SettingFriendDetailViewCell::setUser(const std::shared_ptr<User>& user,
                                          const ui::IndexPath& withIndexPath) {
    // Set before the null check, so even without a user a pending icon for another row no longer
    // matches.
    indexPath_ = withIndexPath;
    if (!user)
        return;
    if (auto picture = userPicture()) {
        if (user->iconFile()) {
            const ui::IndexPath requested = withIndexPath;
            auto cached =
                ImageCacheForFriendListManager::sharedInstance().imageForFriendListWithURL(
                    user->iconFile(), [weak = std::weak_ptr(self<SettingFriendDetailViewCell>()),
                                       requested](auto image, const auto& error) {
                        auto self = weak.lock();
                        // The cell may have moved to another row while the icon loaded; the icon
                        // is then dropped.
                        if (!self || error || !image || self->indexPath_ != requested)
                            return;
                        if (auto view = self->userPicture())
                            view->setImage(CoreImage::imageFromImageForSquare(*image, 1));
                    });
            // With no cached icon an empty image replaces the former row's picture until the
            // callback brings the new one.
            picture->setImage(cached ? CoreImage::imageFromImageForSquare(*cached, 1)
                                     : graphics::Image());
        } else {
            picture->setImage(graphics::Image::named("info_img_account_photo.png"));
        }
    }
    if (auto name = userName())
        name->setText(user->displayName());
    if (auto action = userBtn()) {
        action->setHidden(user->isMySelf());
        // Non-users are sorted out first, so the follow flag counts for users alone. The look is
        // set even when the button is hidden for the member's own row.
        applyState(*action, !user->isLirvaneUser() ? ButtonState::Invite
                            : user->isFollow()     ? ButtonState::Following
                                                   : ButtonState::Follow);
        action->setTag(withIndexPath.row);
    }
}

void SettingFriendDetailViewCell::setUserSearchResultInfo(const std::shared_ptr<User>& user,
                                                          const ui::IndexPath& withIndexPath) {
    if (auto publicID = lirvaneID()) {
        // An identifier "abc" shows as "@abc"; without one the text is cleared, as a reused cell
        // may still hold another user's.
        if (user && user->hasLirvaneId())
            publicID->setText(foundation::format("@%@", user->lirvaneId()));
        else
            publicID->setText(std::nullopt);
    }
    setUser(user, withIndexPath);
}
