/*
 * Builds the suggestion row's views once in the constructor and refills them in setUser each time
 * the table uses the row for another person. The content view owns the subviews while the cell
 * holds weak pointers, so the accessors are checked before use. setUser stores the index path
 * first, because an icon that arrives later is matched against it before it is drawn. A change of
 * the follow button's visibility asks for a new layout, and layoutSubviews then gives the labels
 * their width.
 */
#include "app/friends/SettingFriendsListCell.h"

#include "app/service/SignedInMember.h"
#include "app/service/User.h"
#include "app/uikit/UIButton+LRVUtilities.h"
#include "app/uikit/UIImage+ImageMask.h"
#include "app/uikit/UILabel+LRVUtilities.h"
#include "platform/foundation/Localization.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace {

using graphics::Color;
using graphics::Font;
using ui::Rect;

// Loaded by the first row and kept for the life of the process.
const graphics::Image& iconMask() {
    static const graphics::Image mask = graphics::Image::named("sns_usericon_mask.png");
    return mask;
}

}  // namespace

SettingFriendsListCell::SettingFriendsListCell(ui::TableViewCellStyle style,
                                               const std::string& reuseIdentifier,
                                               std::shared_ptr<FriendsPorts::Icons> icons,
                                               std::shared_ptr<SignedInMember> member)
    : ui::TableViewCell(style, reuseIdentifier),
      icons_(std::move(icons)),
      member_(std::move(member)) {
    (void)iconMask();
    setFrame({0, 0, 320, 60});
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    setClipsToBounds(true);
    auto content = contentView();

    auto icon = std::make_shared<ui::Button>(Rect(10, 8, 44, 44));
    icon->setClipsToBounds(true);
    content->addSubview(icon);
    // The local pointer ends with the constructor, so the content view's hold is what keeps the
    // button alive behind this weak member. The other subviews follow the same pattern.
    iconButton_ = icon;

    auto name = std::make_shared<ui::Label>(Rect(64, 12, 160, 20));
    name->setFont(Font::boldSystemFont(14));
    name->setTextColor(Color::rgb255(58, 58, 64));
    LRVUtilities::fitMemberName(*name);
    content->addSubview(name);
    nameLabel_ = name;

    auto count = std::make_shared<ui::Label>(Rect(64, 32, 160, 16));
    count->setFont(Font::systemFont(11));
    count->setTextColor(Color::rgb255(143, 143, 148));
    content->addSubview(count);
    friendsCountLabel_ = count;

    // Added after the two labels and so lies above them: it spans y 8 to 52, which covers the name
    // (12 to 32) and the count (32 to 48), and a tap on either text reaches this button.
    auto nameButton = std::make_shared<ui::Button>(Rect(64, 8, 160, 44));
    content->addSubview(nameButton);
    nameButton_ = nameButton;

    auto follow = std::make_shared<ui::Button>(Rect(236, 16, 74, 28));
    follow->titleLabel()->setFont(Font::boldSystemFont(11));
    content->addSubview(follow);
    followButton_ = follow;
}

void SettingFriendsListCell::layoutSubviews() {
    // The base layout goes first, so that the content view has its size before the labels are
    // widened inside it.
    ui::TableViewCell::layoutSubviews();
    auto follow = followButton();
    LRVUtilities::widenToRowEnd({nameLabel(), friendsCountLabel()}, *contentView(), follow.get());
}

void SettingFriendsListCell::setUser(const std::shared_ptr<User>& user,
                                     const ui::IndexPath& withIndexPath) {
    // Stored even for a null user, which otherwise leaves the row as it was. From here on, an icon
    // requested for the former path no longer matches.
    indexPath_ = withIndexPath;
    if (!user)
        return;
    if (auto name = nameLabel())
        name->setText(user->displayName());
    if (auto count = friendsCountLabel()) {
        // A missing count is taken as 0, and anything below 1 clears the label, so a reused row
        // does not keep the last person's number. With 3, the form for a count of 3 is chosen and
        // 3 is put into it.
        const std::int64_t mutual = user->mutualFriendsCount().value_or(0);
        count->setText(mutual < 1 ? std::string()
                                  : foundation::format(foundation::localizedStringForCount(
                                                           "SETTING_MUTUAL_FRIENDS_COUNT", mutual),
                                                       mutual));
    }
    if (auto nameButton = this->nameButton()) {
        nameButton->setTag(withIndexPath.row);
        // The button has no title of its own, so the name is given to it for screen readers.
        nameButton->setAccessibilityLabel(user->displayName());
    }
    auto icon = iconButton();
    if (icon)
        icon->setTag(withIndexPath.row);
    if (auto follow = followButton()) {
        // A user without an identifier is compared as JSON null.
        const Json identifier = user->identifier() ? Json(*user->identifier()) : Json();
        follow->setHidden(member_->isSelf(identifier));
        // Hiding or showing the button changes the room the labels have, and layoutSubviews works
        // that out again.
        setNeedsLayout();
        follow->setTag(withIndexPath.row);
        // One flag picks title, colour and picture together. The picture names do not read like
        // the states: someone already followed gets "btn_follow03.png" with a coloured title,
        // someone not yet followed "btn_following02.png" with a white one.
        const bool following = user->isFollow();
        follow->setTitle(foundation::localizedString(following ? "SNS_FOLLOW_BUTTON_FOLLOWING"
                                                               : "SNS_FOLLOW_BUTTON_FOLLOW"),
                         ui::ControlStateNormal);
        follow->setTitleColor(following ? Color(0.88, 0.32, 0.43, 1) : Color::white(),
                              ui::ControlStateNormal);
        follow->setBackgroundImage(LRVUtilities::followButtonBackground(
                                       following ? "btn_follow03.png" : "btn_following02.png"),
                                   ui::ControlStateNormal);
        LRVUtilities::setTouchedColorsAnimated(*follow, true);
    }
    if (!icon)
        return;
    // A reused row must not keep the previous person's face, and a member without an icon
    // (none, or the service's empty text) shows the default member icon rather than nothing.
    if (!user->iconFile() || user->iconFile()->empty()) {
        icon->setBackgroundImage(ImageMask::defaultUserIcon("sns_usericon_mask.png"),
                                 ui::ControlStateNormal);
        return;
    }
    const ui::IndexPath requested = withIndexPath;
    // A picture at hand is returned and drawn below at once; one that has to be fetched comes
    // through the callback. The weak pointer lets the cell go while the request is still out.
    auto cached =
        icons_->icon(*user->iconFile(), [weak = std::weak_ptr(self<SettingFriendsListCell>()),
                                         requested](FriendsPorts::Icons::Picture image) {
            auto self = weak.lock();
            // The cell may serve another row by now: an icon asked for at row 2 is dropped when
            // the cell has moved on to row 7.
            if (!self || self->indexPath_ != requested)
                return;
            if (auto button = self->iconButton())
                button->setBackgroundImage(ImageMask::maskWithImage(*image, iconMask()),
                                           ui::ControlStateNormal);
        });
    // Until the icon arrives (and when it never does) the default member icon stands in.
    icon->setBackgroundImage(cached ? ImageMask::maskWithImage(*cached, iconMask())
                                    : ImageMask::defaultUserIcon("sns_usericon_mask.png"),
                             ui::ControlStateNormal);
}
