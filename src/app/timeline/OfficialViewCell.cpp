/*
 * Shows an official user in a row with icon, name, description, counts and follow button, plus a
 * shop label and a badge for sellers. The constructor builds the views, awakeFromNib remembers the
 * description's first frame, and setOfficial fills everything in for each user. It ends by asking
 * for a layout, in which layoutSubviews fits the shop label to its title and gives the description
 * the space that is left. Icons may arrive after the cell has moved on to another user, so a token
 * on the icon button, renewed by setOfficial, tells setIcon's callback whether its image is still
 * wanted.
 */
#include "app/timeline/OfficialViewCell.h"

#include "app/service/SignedInMember.h"
#include "app/service/User.h"
#include "app/timeline/OfficialCellSources.h"
#include "app/uikit/BadgeView.h"
#include "app/uikit/UIButton+LRVUtilities.h"
#include "app/uikit/UIImage+ImageMask.h"
#include "app/uikit/UIImage+LRVUtilities.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/Uuid.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace {

using graphics::Color;
using graphics::Font;
using ui::Rect;

// The icon button's image-request token: a late icon is set only while it still holds it.
const int kIconTokenKey = 0;

Color inkColor() {
    return Color::rgb255(58, 58, 64);
}

std::shared_ptr<ui::Button> countButton(const Rect& frame) {
    auto button = std::make_shared<ui::Button>(frame);
    button->titleLabel()->setFont(Font::systemFont(10));
    button->setTitleColor(inkColor(), ui::ControlStateNormal);
    // The paler colour shows when setCount disables the button for a count of zero.
    button->setTitleColor(Color::rgb255(190, 190, 194), ui::ControlStateDisabled);
    button->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Left);
    return button;
}

// Used for both cached and downloaded icons, so the two look the same.
graphics::Image maskedIcon(const graphics::Image& image) {
    return ImageMask::maskWithImage(image, graphics::Image::named("sns_official_user_mask.png"));
}

}  // namespace

OfficialViewCell::OfficialViewCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier,
                                   std::shared_ptr<OfficialCellSources> sources,
                                   std::shared_ptr<SignedInMember> member)
    : ui::TableViewCell(style, reuseIdentifier),
      sources_(std::move(sources)),
      member_(std::move(member)) {
    setFrame({0, 0, 320, kHeight});
    auto content = contentView();
    auto icon = std::make_shared<ui::Button>(Rect(10, 14, 58, 58));
    icon->setAccessibilityLabel(std::string("Icon"));
    content->addSubview(icon);
    userIconImageButton_ = icon;

    auto name = std::make_shared<ui::Label>(Rect(78, 10, 150, 20));
    name->setFont(Font::boldSystemFont(14));
    name->setTextColor(inkColor());
    content->addSubview(name);
    userNameLabel_ = name;
    // Lies over the label with the same frame and is added after it, so it receives the touches on
    // the name.
    auto nameButton = std::make_shared<ui::Button>(Rect(78, 10, 150, 20));
    content->addSubview(nameButton);
    userNameButton_ = nameButton;

    auto description = std::make_shared<ui::Label>(Rect(78, 32, 152, 30));
    description->setFont(Font::systemFont(11));
    description->setTextColor(Color::rgb255(110, 110, 116));
    description->setNumberOfLines(2);
    content->addSubview(description);
    descriptionLabel_ = description;

    auto shop = std::make_shared<ui::Button>(Rect(78, 32, 60, 14));
    shop->titleLabel()->setFont(Font::boldSystemFont(9));
    shop->setBackgroundColor(Color::rgb255(219, 87, 115));
    shop->layer().setCornerRadius(2);
    // A button is used here only to show an image beside a title; it takes no touches.
    shop->setUserInteractionEnabled(false);
    content->addSubview(shop);
    shopButton_ = shop;

    auto followers = countButton(Rect(78, 66, 76, 20));
    auto follows = countButton(Rect(154, 66, 76, 20));
    auto photos = countButton(Rect(230, 66, 82, 20));
    for (const auto& button : {followers, follows, photos})
        content->addSubview(button);
    followerCountButton_ = followers;
    followCountButton_ = follows;
    photoCountButton_ = photos;

    auto follow = std::make_shared<ui::Button>(Rect(236, 12, 76, 28));
    follow->titleLabel()->setFont(Font::boldSystemFont(12));
    content->addSubview(follow);
    followButton_ = follow;
}

void OfficialViewCell::awakeFromNib() {
    ui::TableViewCell::awakeFromNib();
    // Saved before any layout shrinks the description, as layoutSubviews needs the full height
    // again when a reused cell shows a user without the shop label.
    if (auto description = descriptionLabel())
        originalDescriptionFrame_ = description->frame();
    auto shop = shopButton();
    if (!shop)
        return;
    shop->setTitle(foundation::localizedString("RIDD_OFFICIAL_LIMITED_BADGE"),
                   ui::ControlStateNormal);
    shop->setTitleColor(Color::white(), ui::ControlStateNormal);
    shop->setImage(graphics::Image::named("s_label_limited_jewel"), ui::ControlStateNormal);
    // Hidden until setOfficial finds a seller.
    shop->setHidden(true);
    shop->setTitleEdgeInsets({2, 3, 0, 0});
    shop->setImageEdgeInsets({0, 0, 0, 3});
    LRVUtilities::adjustInsetsWithContentInsets(*shop, {0, 2, 0, 2});
    auto title = shop->titleLabel();
    // The title is neither shortened with dots nor scaled down, because layoutSubviews makes the
    // button as wide as the title needs.
    title->setLineBreakMode(graphics::LineBreakMode::Clip);
    title->setAdjustsFontSizeToFitWidth(false);
    title->setMinimumScaleFactor(0);
}

void OfficialViewCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    auto shop = shopButton();
    auto description = descriptionLabel();
    if (!shop)
        return;
    Rect frame = shop->frame();
    const auto insets = shop->contentEdgeInsets();
    // The huge width lets the title be measured at its full length, independent of the button's
    // present width.
    const double titleWidth =
        shop->titleLabel()->sizeThatFits({1e6, shop->titleLabel()->frame().height()}).width;
    // The jewel stands before the title, which keeps its own insets beside it.
    const double jewelWidth = shop->imageForState(ui::ControlStateNormal).pointWidth();
    const auto titleInsets = shop->titleEdgeInsets();
    frame.size.width =
        insets.left + insets.right + jewelWidth + titleWidth + titleInsets.left + titleInsets.right;
    // The width is updated even while the label is hidden; only the description's height depends
    // on its visibility.
    shop->setFrame(frame);
    if (!description)
        return;
    Rect text = description->frame();
    // The bottom edge is the fixed point, which keeps repeated layouts stable. With the
    // constructor's frames it is 32 + 30 = 62. A visible shop label ends at 32 + 14 = 46, so the
    // description gets 62 - 46 = 16 points from y 46 on. With the label hidden it returns to 30
    // points from y 32.
    const double bottom = text.maxY();
    const double height =
        shop->isHidden() ? originalDescriptionFrame_.height() : bottom - frame.maxY();
    description->setFrame({text.x(), bottom - height, text.width(), height});
}

void OfficialViewCell::setCount(const std::shared_ptr<ui::Button>& button, const char* formatKey,
                                std::optional<std::int64_t> count, long row) {
    if (!button)
        return;
    // A missing count is treated as 0, which also disables the button below. The same value both
    // selects the wording and is put into the text.
    const std::int64_t value = count.value_or(0);
    button->setTitle(
        foundation::format(foundation::localizedStringForCount(formatKey, value), value),
        ui::ControlStateNormal);
    // The tag carries the row, so a handler can tell which user's button was pressed.
    button->setTag(row);
    button->setEnabled(value > 0);
}

void OfficialViewCell::setFollowState(const User& user, long row) {
    auto follow = followButton();
    if (!follow)
        return;
    follow->setTag(row);
    // An unknown follow state counts as not following.
    const bool following = user.follow().value_or(false);
    follow->setTitle(foundation::localizedString(following ? "SNS_FOLLOW_BUTTON_FOLLOWING"
                                                           : "SNS_FOLLOW_BUTTON_FOLLOW"),
                     ui::ControlStateNormal);
    follow->setTitleColor(following ? Color(0.88, 0.32, 0.43, 1) : Color::white(),
                          ui::ControlStateNormal);
    const auto background = LRVUtilities::followButtonBackground(following ? "btn_follow03.png"
                                                                           : "btn_following02.png");
    follow->setBackgroundImage(background, ui::ControlStateNormal);
    follow->setBackgroundImage(LRVUtilities::touchedImage(background), ui::ControlStateHighlighted);
    LRVUtilities::setTouchedColorsAnimated(*follow, true);
    // Read back after the title is set, so the spoken label matches the visible text.
    follow->setAccessibilityLabel(follow->titleForState(ui::ControlStateNormal));
    const auto identifier = user.identifier();
    // The button is hidden on the member's own row. An absent identifier is passed as JSON null,
    // and the call is made for each user so that a reused cell does not keep the earlier state.
    follow->setHidden(member_->isSelf(identifier ? Json(*identifier) : Json(nullptr)));
}

void OfficialViewCell::setIcon(const User& user, long row) {
    auto icon = userIconImageButton();
    if (!icon)
        return;
    // Set before the return below, so that the button also carries the right row for a user
    // without an icon file.
    icon->setTag(row);
    if (!user.iconFile())
        return;
    // The callback compares this pointer with the button's current one, so it is the token object
    // that counts and not its text. setOfficial must have stored the new token before this line.
    auto token = std::static_pointer_cast<std::string>(icon->associatedObject(&kIconTokenKey));
    auto cached = sources_->icon(
        *user.iconFile(),
        [weak = std::weak_ptr<OfficialViewCell>(self<OfficialViewCell>()), token](auto image) {
            auto self = weak.lock();
            if (!self || !image)
                return;
            auto button = self->userIconImageButton();
            // A newer user replaced the token: this icon belongs to an earlier row.
            if (!button || button->associatedObject(&kIconTokenKey) != token)
                return;
            button->setBackgroundImage(maskedIcon(*image), ui::ControlStateNormal);
        });
    if (cached)
        icon->setBackgroundImage(maskedIcon(*cached), ui::ControlStateNormal);
}

void OfficialViewCell::setBadge(const User& user) {
    if (!user.isSeller()) {
        // A reused cell may still carry the badge of a seller shown earlier.
        if (auto badge = badgeView())
            badge->removeFromSuperview();
        badgeView_.reset();
        return;
    }
    auto badge = badgeView();
    if (!badge) {
        auto icon = userIconImageButton();
        Rect anchor = icon ? icon->frame() : Rect(10, 14, 58, 58);
        // Places the badge over the icon's upper right corner. For the icon at (10, 14) with width
        // 58 it starts at x 10 + 58 - 12 = 56 and y 14 - 8 = 6.
        badge = std::make_shared<BadgeView>(
            Rect(anchor.x() + anchor.width() - 12, anchor.y() - 8, 20, 20));
        addSubview(badge);
        badgeView_ = badge;
    }
    // Asked for each time, as a badge that is kept still shows the count of the user before.
    badge->setBadgeCount(sources_->badgeCount(user.identifier()));
}

void OfficialViewCell::setOfficial(const std::shared_ptr<User>& user,
                                   const ui::IndexPath& withIndexPath) {
    indexPath_ = withIndexPath;
    if (auto icon = userIconImageButton()) {
        icon->setClipsToBounds(true);
        icon->setAdjustsImageWhenHighlighted(true);
        icon->setUserInteractionEnabled(true);
        // Removes the previous user's icon, which would otherwise remain until a new one arrives,
        // or for good if the user has no icon file.
        icon->setBackgroundImage(graphics::Image(), ui::ControlStateNormal);
        // Renewed even when there is no user, so that requests from the earlier row can no longer
        // set their image.
        icon->setAssociatedObject(&kIconTokenKey,
                                  std::make_shared<std::string>(foundation::uuidString()));
    }
    if (!user) {
        setNeedsLayout();
        return;
    }
    const long row = withIndexPath.row;
    if (auto name = userNameLabel())
        name->setText(user->displayName());
    // The name button has no title of its own, so it needs the name as its spoken label.
    if (auto nameButton = userNameButton())
        nameButton->setAccessibilityLabel(user->displayName());
    if (auto shop = shopButton())
        shop->setHidden(!user->isSeller());
    if (auto description = descriptionLabel())
        description->setText(user->displayDescription());
    setCount(followerCountButton(), "SNS_OFFICIAL_CELL_BUTTON_FOLLOWER", user->followersCount(),
             row);
    setCount(followCountButton(), "SNS_OFFICIAL_CELL_BUTTON_FOLLOW", user->followsCount(), row);
    setCount(photoCountButton(), "SNS_OFFICIAL_CELL_BUTTON_PHOTO", user->photosCount(), row);
    setFollowState(*user, row);
    setIcon(*user, row);
    setBadge(*user);
    // The shop label's visibility may have changed, and the description's frame depends on it.
    setNeedsLayout();
}
