/*
 * Shows a seller as a centred icon button above a centred name. setUser keeps the user and fills
 * both views, and a tap on the icon later hands that same user to the preview in
 * LRVProfileBaseView. The view tree owns the button and the label; the cell holds weak pointers
 * and locks them on each use.
 */
#include "app/profile/LRVShopProfileMainCell.h"

#include "app/service/User.h"
#include "app/social/LRVProfileBaseView.h"
#include "app/uikit/UIImage+ImageMask.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace {

constexpr double kShopIconSize = 70;

}  // namespace

LRVShopProfileMainCell::LRVShopProfileMainCell(const ui::Rect& frame)
    : ui::CollectionViewCell(frame) {
    auto icon = std::make_shared<ui::Button>(ui::Rect(0, 0, kShopIconSize, kShopIconSize));
    icon->setAccessibilityLabel("Shop icon");
    icon->addTarget(this, &LRVShopProfileMainCell::pressIconButton, ui::ControlEventTouchUpInside);
    addSubview(icon);
    userImageButton_ = icon;
    auto name = std::make_shared<ui::Label>(ui::Rect(10, 0, 300, 22));
    name->setFont(graphics::Font::boldSystemFont(16));
    name->setTextColor(graphics::Color::white());
    name->setShadowColor(graphics::Color(0, 0, 0, 0.5));
    name->setShadowOffset({0, 1});
    name->setTextAlignment(ui::TextAlignment::Center);
    name->setBackgroundColor(graphics::Color::clear());
    addSubview(name);
    userNameLabel_ = name;
}

void LRVShopProfileMainCell::awakeFromNib() {
    ui::CollectionViewCell::awakeFromNib();
    // Touches still reach the icon, which hangs on the cell itself beside contentView.
    contentView()->setUserInteractionEnabled(false);
}

void LRVShopProfileMainCell::layoutSubviews() {
    ui::CollectionViewCell::layoutSubviews();
    // A cell 320 wide puts the icon at x = (320 - 70) / 2 = 125. The icon ends at y = 98, 8 above
    // the name.
    const ui::Rect b = bounds();
    if (auto icon = userImageButton())
        icon->setFrame({(b.width() - kShopIconSize) / 2, 28, kShopIconSize, kShopIconSize});
    if (auto name = userNameLabel())
        name->setFrame({10, 106, b.width() - 20, 22});
}

// A null user is allowed and empties both the icon and the name.
void LRVShopProfileMainCell::setUser(const std::shared_ptr<User>& user) {
    user_ = user;
    auto icon = userImageButton();
    // Emptied first; a reused cell never keeps the previous face.
    ImageMask::loadIconIntoButton(icon, user ? user->iconFile() : std::nullopt,
                                  "sns_usericon_mask2.png");
    if (auto name = userNameLabel())
        name->setText(user ? user->displayName() : std::nullopt);
}

void LRVShopProfileMainCell::pressIconButton() {
    LRVProfileBaseView::previewIcon(userImageButton(), user_);
}
