/*
 * Fills a friend row from three kinds of source: a User, a JSON entry of a friend search, or an
 * address book person. Each way in stores the index path before it asks for an icon, and a late
 * icon is shown only if the cell still has the path it was requested for, because cells are reused
 * while requests run. The button's look always comes from applyState, reached directly from
 * setUser and through showButtonFor for JSON. The content view owns the subviews and the cell
 * holds them weakly, so each use locks the pointer and tests it.
 */
#include "app/social/SettingFriendDetailViewCell.h"

#include "app/service/AddressBookManager.h"
#include "app/service/ImageCacheForFriendListManager.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVUserAccount.h"
#include "app/service/User.h"
#include "app/uikit/UIButton+LRVUtilities.h"
#include "app/uikit/UIImage+CoreImage.h"
#include "app/uikit/UILabel+LRVUtilities.h"
#include "platform/foundation/Dispatch.h"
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

// What the button offers: Following for a member already followed, Follow for a member who is not,
// Invite for someone outside the service.
enum class ButtonState { Following, Follow, Invite };

// Sets title, colour and background together, so nothing of a reused button's former state
// remains. Follow and Invite share the white title and the background, and differ only in their
// text; Following has its own colour and image.
void applyState(ui::Button& button, ButtonState state) {
    const char* key = state == ButtonState::Following ? "SNS_FOLLOW_BUTTON_FOLLOWING"
                      : state == ButtonState::Follow  ? "SNS_FOLLOW_BUTTON_FOLLOW"
                                                      : "LIRVANE_SNS_INVITE_BUTTON";
    button.setTitle(foundation::localizedString(key), ui::ControlStateNormal);
    button.setTitleColor(
        state == ButtonState::Following ? Color(0.87, 0.33, 0.44, 1) : Color::white(),
        ui::ControlStateNormal);
    button.setBackgroundImage(
        LRVUtilities::followButtonBackground(state == ButtonState::Following ? "btn_follow02.png"
                                                                             : "btn_following.png"),
        ui::ControlStateNormal);
}

graphics::Image placeholder() {
    return graphics::Image::named("info_img_account_photo.png");
}

// The placeholder redrawn at the row's 40 points.
graphics::Image smallPlaceholder() {
    // The resize counts in pixels: at scale 2 the image becomes 80 by 80, and setting the scale
    // back to 2 makes that 40 points again. A scale of 0 or less is taken as 1, which avoids an
    // empty image.
    const graphics::Image image = placeholder();
    const double scale = image.scale() > 0 ? image.scale() : 1;
    graphics::Image resized = image.resized(int(40 * scale), int(40 * scale));
    resized.setScale(scale);
    return resized;
}

}  // namespace

SettingFriendDetailViewCell::SettingFriendDetailViewCell(ui::TableViewCellStyle style,
                                                         const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    // The labels start at x 50 and end at 230, 10 points before the button at 240. These are
    // starting widths; layoutSubviews adjusts the labels later.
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
    LRVUtilities::fitMemberName(*name);
    content->addSubview(name);
    userName_ = name;

    auto publicID = std::make_shared<ui::Label>(Rect(50, 23, 180, 16));
    publicID->setFont(Font::systemFont(11));
    publicID->setTextColor(Color::rgb255(143, 143, 148));
    content->addSubview(publicID);
    lirvaneID_ = publicID;

    auto action = std::make_shared<ui::Button>(Rect(240, 8, 72, 28));
    action->titleLabel()->setFont(Font::boldSystemFont(11));
    content->addSubview(action);
    userBtn_ = action;

    // Has the same frame as the picture and is added after it, so it lies on top and takes the
    // touches there.
    auto info = std::make_shared<ui::Button>(Rect(6, 4, 36, 36));
    content->addSubview(info);
    infoBtn_ = info;
}

void SettingFriendDetailViewCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    // Runs after the base layout, so the labels are fitted to the content view as that layout
    // leaves it. A hidden button gives its room to the labels, so a change of its hidden state
    // matters to the next layout.
    const auto action = userBtn();
    LRVUtilities::widenToRowEnd({userName(), lirvaneID()}, *contentView(), action.get());
}

void SettingFriendDetailViewCell::setUser(const std::shared_ptr<User>& user,
                                          const ui::IndexPath& withIndexPath) {
    // Stored even when there is no user: a pending icon for another row then no longer matches and
    // is dropped.
    indexPath_ = withIndexPath;
    if (!user)
        return;
    if (auto picture = userPicture()) {
        // The service's empty text is no icon either.
        if (user->iconFile() && !user->iconFile()->empty()) {
            // Copied for the callback, because indexPath_ will name another row once the cell is
            // reused. The weak pointer keeps a pending request from holding the cell alive.
            const ui::IndexPath requested = withIndexPath;
            auto cached =
                ImageCacheForFriendListManager::sharedInstance().imageForFriendListWithURL(
                    user->iconFile(), [weak = std::weak_ptr(self<SettingFriendDetailViewCell>()),
                                       requested](auto image, const auto& error) {
                        auto self = weak.lock();
                        if (!self || error || !image || self->indexPath_ != requested)
                            return;
                        if (auto view = self->userPicture())
                            view->setImage(CoreImage::imageFromImageForSquare(*image, 1));
                    });
            // With nothing cached the picture is blanked, so a reused cell does not show the
            // previous person while the icon loads.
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
        // Membership is tested before the follow flag, so someone outside the service gets Invite
        // whatever isFollow says.
        applyState(*action, !user->isLirvaneUser() ? ButtonState::Invite
                            : user->isFollow()     ? ButtonState::Following
                                                   : ButtonState::Follow);
        action->setTag(withIndexPath.row);
    }
}

void SettingFriendDetailViewCell::setUserSearchResultInfo(const std::shared_ptr<User>& user,
                                                          const ui::IndexPath& withIndexPath) {
    // setUser does not touch this label, so it is filled or cleared here; without the clearing a
    // reused row would keep the last person's ID. An ID of "anna" shows as "@anna".
    if (auto publicID = lirvaneID()) {
        if (user && user->hasLirvaneId())
            publicID->setText(foundation::format("@%@", user->lirvaneId()));
        else
            publicID->setText(std::nullopt);
    }
    setUser(user, withIndexPath);
}

// Needs indexPath_ to be set already, since the path at the time of the call is the one a late
// icon is checked against. A cached image is shown at once in the requested form; otherwise the
// picture is blank until the callback brings one.
void SettingFriendDetailViewCell::showIcon(const std::string& url, IconForm form) {
    auto shape = [form](const graphics::Image& image) {
        return form == IconForm::Square ? CoreImage::imageFromImageForSquare(image, 1) : image;
    };
    const ui::IndexPath requested = indexPath_;
    auto cached = ImageCacheForFriendListManager::sharedInstance().imageForFriendListWithURL(
        url, [weak = std::weak_ptr(self<SettingFriendDetailViewCell>()), requested, shape](
                 auto image, const auto& error) {
            if (error || !image)
                return;
            // The view is changed on the main queue, and the row is compared there and not before
            // the hop, because the cell may be reused while the block waits.
            foundation::dispatch::main([weak, requested, shape, image] {
                auto self = weak.lock();
                if (!self || self->indexPath_ != requested)
                    return;
                if (auto view = self->userPicture())
                    view->setImage(shape(*image));
            });
        });
    if (auto picture = userPicture())
        picture->setImage(cached ? shape(*cached) : graphics::Image());
}

// Expects the "lirvaneUser" and "follow" flags of a member entry and does not look for the
// member's own account. It also unhides the button, so callers must rule out the own account
// first.
void SettingFriendDetailViewCell::showButtonFor(const Json& member) {
    auto action = userBtn();
    if (!action)
        return;
    const bool isMember =
        foundation::json::boolFromValue(foundation::json::get(member, "lirvaneUser"));
    const bool follows = foundation::json::boolFromValue(foundation::json::get(member, "follow"));
    applyState(*action, !isMember ? ButtonState::Invite
                        : follows ? ButtonState::Following
                                  : ButtonState::Follow);
    LRVUtilities::setTouchedColorsAnimated(*action, true);
    action->setTag(indexPath_.row);
    // A reused cell may still have the button hidden from a row that showed the member.
    action->setHidden(false);
}

void SettingFriendDetailViewCell::setFriendInfo(const Json& info,
                                                const ui::IndexPath& withIndexPath) {
    indexPath_ = withIndexPath;
    auto icon = foundation::json::stringFromValue(foundation::json::get(info, "iconFile"));
    if (icon && !icon->empty()) {
        if (auto picture = userPicture())
            picture->setImage(graphics::Image());
        // By the next main-queue turn a quickly scrolled cell may already serve another row; the
        // comparison then skips the request altogether. showIcon makes its own check for the time
        // the download takes.
        foundation::dispatch::main([weak = std::weak_ptr(self<SettingFriendDetailViewCell>()),
                                    requested = indexPath_, url = *icon] {
            auto self = weak.lock();
            if (self && self->indexPath_ == requested)
                self->showIcon(url, IconForm::Square);
        });
    } else if (auto picture = userPicture()) {
        picture->setImage(placeholder());
    }
    if (auto name = userName())
        name->setText(
            foundation::json::stringFromValue(foundation::json::get(info, "displayName")));
    const Json* identifier = foundation::json::get(info, "identifier");
    // The entry is the member's own account, which cannot be followed. Returning here matters,
    // because showButtonFor would make the button visible again. An entry without an identifier is
    // treated as someone else.
    if (identifier && LRVAccountManager::currentAccount().hasSNSIdentifier(*identifier)) {
        if (auto action = userBtn())
            action->setHidden(true);
        return;
    }
    showButtonFor(info);
}

void SettingFriendDetailViewCell::setFriendInfoFromAddressbook(const AddressBookPerson& person,
                                                               const ui::IndexPath& withIndexPath) {
    indexPath_ = withIndexPath;
    const Json& record = person.record;
    if (auto name = userName())
        name->setText(foundation::json::string(record, "fullName"));
    auto picture = userPicture();
    if (picture)
        picture->setImage(graphics::Image());
    auto action = userBtn();
    // Hidden first, and shown again only by showButtonFor. A record that turns out to be the
    // member's own account therefore needs no branch of its own: the button simply stays hidden.
    if (action) {
        action->setTag(withIndexPath.row);
        action->setHidden(true);
    }
    if (foundation::json::boolean(record, "lirvaneUserInfoFlag")) {
        const Json* member = foundation::json::get(record, "lirvaneUserInfo");
        const Json* icon =
            member && member->is_object() ? foundation::json::get(*member, "iconFile") : nullptr;
        // Address book icons are shown uncut, unlike those of search entries. An "iconFile" that
        // is missing or not a string gives the small placeholder.
        if (icon && icon->is_string())
            showIcon(icon->get<std::string>(), IconForm::AsIs);
        else if (picture)
            picture->setImage(smallPlaceholder());
        // Member data that is missing or not an object becomes an empty object, so the lookups
        // below still have one to read. It has no identifier, so the own-account test is passed
        // over and the button is shown.
        const Json memberInfo = member && member->is_object() ? *member : Json::object();
        const Json* identifier = foundation::json::get(memberInfo, "identifier");
        if (!identifier || !LRVAccountManager::currentAccount().hasSNSIdentifier(*identifier))
            showButtonFor(memberInfo);
    } else {
        // Someone outside the service has no icon there, so the contact's own thumbnail is used
        // when there is one.
        if (picture)
            picture->setImage(person.thumbnail ? *person.thumbnail : smallPlaceholder());
        // A made-up entry with the member flag off leads showButtonFor to Invite, so tag, colours
        // and visibility are set the same way as for members.
        showButtonFor(Json{{"lirvaneUser", false}});
    }
    if (action)
        LRVUtilities::setTouchedColorsAnimated(*action, true);
}
