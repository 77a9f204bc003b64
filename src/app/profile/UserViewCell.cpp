/*
 * Builds one row of a user list and fills it again for each member it is reused for. The
 * constructor creates the subviews and then wires them through awakeFromNib; setUser resets the
 * row, fills it and starts the icon load. The row's position travels in the tags of its buttons,
 * from which the list finds the member again. The list attaches the actions of the follow, icon
 * and name buttons, while the large area only passes its tap on to the follow button.
 */
#include "app/profile/UserViewCell.h"

#include "app/profile/LRVProfileSupport.h"
#include "app/service/SignedInMember.h"
#include "app/service/User.h"
#include "app/uikit/UIButton+LRVUtilities.h"
#include "app/uikit/UIImage+ImageMask.h"
#include "app/uikit/UILabel+LRVUtilities.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Localization.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace {

using graphics::Color;

}  // namespace

UserViewCell::UserViewCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier,
                           const ProfilePorts& ports)
    : ui::TableViewCell(style, reuseIdentifier), ports_(ports) {
    // The columns follow from each other: the icon ends at 10 + 42 = 52, the name starts 10
    // further at 62 and ends at 62 + 160 = 222, and the large tap area fills the remaining 98 up
    // to 320.
    setFrame({0, 0, 320, kHeight});
    auto content = contentView();
    auto icon = std::make_shared<ui::Button>(ui::Rect(10, 10, 42, 42));
    icon->setAccessibilityLabel("User icon");
    content->addSubview(icon);
    // The local pointer ends with the constructor, so from then on the content view keeps the
    // button alive; the cell's weak pointer works only because the button was added there. The
    // same holds for the other subviews.
    userIconImageButton_ = icon;
    auto name = std::make_shared<ui::Label>(ui::Rect(62, 20, 160, 22));
    name->setFont(graphics::Font::boldSystemFont(14));
    name->setTextColor(Color::rgb255(58, 58, 64));
    name->setBackgroundColor(Color::clear());
    LRVUtilities::fitMemberName(*name);
    content->addSubview(name);
    userNameLabel_ = name;
    auto nameButton = std::make_shared<ui::Button>(ui::Rect(62, 10, 160, 42));
    content->addSubview(nameButton);
    userNameButton_ = nameButton;
    auto expanding = std::make_shared<ui::Button>(ui::Rect(222, 0, 98, kHeight));
    content->addSubview(expanding);
    expandingButton_ = expanding;
    // Added after the large area so that it lies on top of it: its frame, 232 to 312 across and 17
    // to 45 down, is wholly inside the other, and would otherwise be covered.
    auto follow = std::make_shared<ui::Button>(ui::Rect(232, 17, 80, 28));
    follow->titleLabel()->setFont(graphics::Font::boldSystemFont(12));
    content->addSubview(follow);
    followButton_ = follow;
    // The row is built in code, so the wiring step is called by hand. It has to come last, because
    // it reads the button pointers set above.
    awakeFromNib();
}

void UserViewCell::awakeFromNib() {
    ui::TableViewCell::awakeFromNib();
    // Exclusive touch keeps two fingers from pressing two of these buttons at the same time.
    for (const auto& button :
         {userIconImageButton(), userNameButton(), followButton(), expandingButton()})
        if (button)
            button->setExclusiveTouch(true);
    if (auto expanding = expandingButton())
        expanding->addTarget(this, &UserViewCell::followOrUnfollowUser,
                             ui::ControlEventTouchUpInside);
}

void UserViewCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const auto follow = followButton();
    LRVUtilities::widenToRowEnd({userNameLabel()}, *contentView(), follow.get());
}

// Sending the event through the follow button runs the list's action with that button as the
// sender, so its tag still names the right row.
void UserViewCell::followOrUnfollowUser() {
    auto follow = followButton();
    // The member's own row hides its follow button: the larger area does nothing there.
    if (follow && !follow->isHidden())
        follow->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
}

void UserViewCell::setUser(const std::shared_ptr<User>& user, const ui::IndexPath& withIndexPath) {
    user_ = user;
    indexPath_ = withIndexPath;
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    auto icon = userIconImageButton();
    // Clears the previous member's picture first, so that it is gone even when the row is given no
    // user.
    icon->setBackgroundImage(graphics::Image(), ui::ControlStateNormal);
    if (auto expanding = expandingButton())
        expanding->setBackgroundColor(Color::clear());
    if (!user)
        return;
    userNameLabel()->setText(user->displayName());
    // The fallback covers a missing name only; the label is set on each fill because a reused row
    // still carries the last one.
    icon->setAccessibilityLabel(user->displayName().value_or("User icon"));
    auto follow = followButton();
    // The hidden state also decides whether the large area reacts to taps and how far the name may
    // reach.
    follow->setHidden(ports_.member->isSelf(LRVProfileSupport::identifierJSON(user)));
    // The list turns this row number back into a member, so the icon and name buttons below must
    // carry the same one.
    follow->setTag(withIndexPath.row);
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
    // Reads back the title just set, so it has to follow setTitle to match the state shown.
    follow->setAccessibilityLabel(follow->titleForState(ui::ControlStateNormal));
    icon->setTag(withIndexPath.row);
    userNameButton()->setTag(withIndexPath.row);
    icon->setClipsToBounds(true);
    // A member without an icon (none, the service's empty text, or one that does not load)
    // shows the default member icon, as the comments do; a reused row never keeps the
    // previous person's face.
    const graphics::Image placeholder = ImageMask::defaultUserIcon("sns_usericon_mask.png");
    // Set before the load starts, so it shows while the picture is on its way and stays if none
    // comes.
    icon->setBackgroundImage(placeholder, ui::ControlStateNormal);
    if (!user->iconFile() || user->iconFile()->empty())
        return;
    // A weak pointer, so a load still running does not keep a discarded cell alive.
    std::weak_ptr<UserViewCell> weak = self<UserViewCell>();
    const ui::IndexPath shown = withIndexPath;
    auto cached = ports_.shop.images->image(user->iconFile(), [weak, shown](auto image,
                                                                            const auto& error) {
        auto cell = weak.lock();
        // The cell may have been reused before the picture arrives: asked for at row 3 and now
        // showing row 12, it drops the answer, as 12 differs from 3. An error or a missing picture
        // leaves the placeholder.
        if (!cell || error || !image || cell->indexPath_.row != shown.row ||
            cell->indexPath_.section != shown.section)
            return;
        cell->userIconImageButton()->setBackgroundImage(
            ImageMask::fittedToMaskNamed(*image, "sns_usericon_mask.png"), ui::ControlStateNormal);
    });
    // A picture returned directly is shown at once, fitted to the same mask as one that comes
    // through the callback.
    if (cached)
        icon->setBackgroundImage(ImageMask::fittedToMaskNamed(*cached, "sns_usericon_mask.png"),
                                 ui::ControlStateNormal);
}
