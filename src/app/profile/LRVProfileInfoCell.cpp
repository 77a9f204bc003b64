/*
 * Builds the profile's row of four counts, with a follow or settings button and a banner under it,
 * and fills it from a user. The constructor creates the views, setUp() gives them their titles and
 * looks, and setUser() decides for each user what is shown and what can be tapped. Most taps go
 * straight to the delegate; the banner opens through the ports instead, and a follow waits until
 * the delegate runs the completion it is given. The content view keeps the subviews alive, while
 * the cell holds them weakly.
 */
#include "app/profile/LRVProfileInfoCell.h"

#include <algorithm>
#include "app/profile/LRVProfileSupport.h"

#include "app/profile/LRVFollowButton.h"
#include "app/profile/LRVLikePhotoLabelView.h"
#include "app/profile/LRVProfileView.h"
#include "app/service/User.h"
#include "app/social/LRVProfileInfoDelegate.h"
#include "app/uikit/UIButton+LRVUtilities.h"
#include "app/uikit/UIColor+LirvaneColor.h"
#include "platform/foundation/Localization.h"
#include "platform/graphics/Image.h"
#include "platform/net/WebImageManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace {

using namespace LRVProfileSupport;

using graphics::Color;
using graphics::Font;
using ui::Rect;

// Four count columns of 80 points fill the 320-point width, so changing one of these numbers or
// the number of columns means changing the others.
constexpr double kInfoCellWidth = 320;
constexpr double kCountWidth = 80;

std::shared_ptr<ui::Label> countLabel(const Rect& frame) {
    auto label = std::make_shared<ui::Label>(frame);
    label->setFont(Font::boldSystemFont(16));
    label->setTextColor(Color::rgb255(58, 58, 64));
    label->setTextAlignment(graphics::TextAlignment::Center);
    label->setBackgroundColor(Color::clear());
    // The number takes no touches itself; the button laid over its column does.
    label->setUserInteractionEnabled(false);
    return label;
}

std::shared_ptr<ui::Button> countButton(const Rect& frame) {
    auto button = std::make_shared<ui::Button>(frame);
    button->titleLabel()->setFont(Font::systemFont(10));
    button->setTitleColor(Color::rgb255(120, 120, 128), ui::ControlStateNormal);
    // The title sits at the button's lower edge to leave room for the number: the label covers 12
    // to 32 points from the top, and the button reaches down to 54.
    button->setContentVerticalAlignment(ui::ContentVerticalAlignment::Bottom);
    return button;
}

}  // namespace

LRVProfileInfoCell::LRVProfileInfoCell(ui::TableViewCellStyle style,
                                       const std::string& reuseIdentifier,
                                       const ProfilePorts& ports)
    : ui::TableViewCell(style, reuseIdentifier), ports_(ports) {
    setFrame({0, 0, kInfoCellWidth, kHeight});
    setBackgroundColor(Color::white());
    auto content = contentView();
    // The three arrays are read by the same column index, so their order has to match: posts,
    // followers, follows, liked posts. The labels have one entry fewer because the last column
    // uses an icon view instead.
    std::weak_ptr<ui::Button>* buttons[] = {&photoButton_, &followerButton_, &followButton_,
                                            &likePhotoButton_};
    std::weak_ptr<ui::Label>* labels[] = {&photoLabel_, &followerLabel_, &followLabel_};
    void (LRVProfileInfoCell::*actions[])() = {&LRVProfileInfoCell::pressPhotoCountButton,
                                               &LRVProfileInfoCell::pressFollowerCountButton,
                                               &LRVProfileInfoCell::pressFollowCountButton,
                                               &LRVProfileInfoCell::pressLikePhotoCountButton};
    for (int i = 0; i < 4; ++i) {
        // Column 2, the follows, starts at 2 * 80 = 160.
        const Rect frame{i * kCountWidth, 10, kCountWidth, 44};
        if (i < 3) {
            auto label = countLabel({frame.x(), 12, kCountWidth, 20});
            content->addSubview(label);
            *labels[i] = label;
        } else {
            auto liked =
                std::make_shared<LRVLikePhotoLabelView>(Rect(frame.x(), 12, kCountWidth, 20));
            content->addSubview(liked);
            likePhotoCountView_ = liked;
        }
        // Added after the number, so that the button lies on top and gets the touches for the
        // whole column.
        auto button = countButton(frame);
        button->addTarget(this, actions[i], ui::ControlEventTouchUpInside);
        content->addSubview(button);
        *buttons[i] = button;
    }
    auto follow =
        std::make_shared<LRVFollowButton>(Rect(10, 66, 300, 44), ports.member, ports.relations);
    follow->addTarget(this, &LRVProfileInfoCell::pressFollowButton, ui::ControlEventTouchUpInside);
    content->addSubview(follow);
    userFollowButton_ = follow;
    // Has the same frame as the follow button above. setUser() hides at least one of the two, so
    // they do not show on top of each other once a user has been set.
    auto setting = std::make_shared<ui::Button>(Rect(10, 66, 300, 44));
    setting->setBackgroundColor(Color::rgb255(238, 238, 240));
    setting->setTitleColor(Color::rgb255(58, 58, 64), ui::ControlStateNormal);
    setting->layer().setCornerRadius(5);
    setting->addTarget(this, &LRVProfileInfoCell::pressSettingButton,
                       ui::ControlEventTouchUpInside);
    content->addSubview(setting);
    settingButton_ = setting;
    auto banner = std::make_shared<ui::Button>(Rect(10, 120, 300, 70));
    banner->setAccessibilityLabel("Banner");
    banner->addTarget(this, &LRVProfileInfoCell::pressBannerButton, ui::ControlEventTouchUpInside);
    content->addSubview(banner);
    bannerButton_ = banner;
}

// Uses the same banner test as setBannerWithUser(), so the row is tall exactly when the banner is
// shown. Without a user the plain height is used.
double LRVProfileInfoCell::preferredHeightForUser(const std::shared_ptr<User>& user) {
    return user && user->hasBanner() ? kHeightWithBanner : kHeight;
}

void LRVProfileInfoCell::awakeFromNib() {
    ui::TableViewCell::awakeFromNib();
    setUp();
}

void LRVProfileInfoCell::localize() {
    LRVProfileSupport::localizeCountButtons(photoButton(), followerButton(), followButton(),
                                            likePhotoButton(), settingButton());
}

void LRVProfileInfoCell::setUp() {
    localize();
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    // userFollowButton() is the toggle that follows this user, while followButton() in the loop
    // below is the column that counts whom the user follows.
    if (auto follow = userFollowButton()) {
        // These images take the place of the fallbacks in LRVFollowButton, which apply only while
        // none is set.
        follow->setOnImage(graphics::Image::named("s_timeLine_btn_following.png"));
        follow->setOffImage(graphics::Image::named("00_btn_conversion_540.png"));
        follow->setOnIconImage(graphics::Image::named("s_timeLine_btn_icon_following.png"));
        follow->setOffIconImage(graphics::Image::named("s_timeLine_btn_icon_follow.png"));
        follow->setOnTextColor(LirvaneColor::lirvaneColorForBrandPinkColor());
        follow->setOffTextColor(Color::white());
        follow->titleLabel()->setFont(Font::boldSystemFont(16));
        follow->setUp();
    }
    for (const auto& button : {photoButton(), followerButton(), followButton(), likePhotoButton()})
        if (button)
            LRVUtilities::setTouchedColorsAnimated(*button, false);
}

void LRVProfileInfoCell::setUser(const std::shared_ptr<User>& user) {
    // Kept for pressBannerButton(), which needs the user when the tap comes.
    user_ = user;
    auto follow = userFollowButton();
    // Only shows the follow state; no request is sent.
    if (follow)
        follow->setUser(user);
    // With no user the numbers are emptied and not set to 0, so that a row still waiting for its
    // user does not claim any count.
    photoLabel()->setText(user ? decimal(user->photosCount()) : std::string());
    followerLabel()->setText(user ? decimal(user->followersCount()) : std::string());
    followLabel()->setText(user ? decimal(user->followsCount()) : std::string());
    likePhotoCountView()->setText(user ? decimal(user->likePhotosCount()) : std::string());
    LRVProfileSupport::titleCountButtons(photoButton(), followerButton(), user.get());
    // Own profile: settings button and liked posts, no follow button. Another user: the follow
    // button alone. No user: own is false and the user is missing, so all three are hidden.
    const bool own = user && user->isMySelf();
    if (follow)
        follow->setHidden(own || !user);
    if (auto setting = settingButton())
        setting->setHidden(!own);
    likePhotoCountView()->setHidden(!own);
    // A count that is zero or missing makes its button dead, so a tap cannot open an empty list.
    // With 3 posts and 0 followers, the posts button responds and the followers button does not.
    auto enable = [&](const std::shared_ptr<ui::Button>& button,
                      std::optional<std::int64_t> count) {
        if (button)
            button->setUserInteractionEnabled(user && count.value_or(0) > 0);
    };
    enable(photoButton(), user ? user->photosCount() : std::nullopt);
    enable(followButton(), user ? user->followsCount() : std::nullopt);
    enable(followerButton(), user ? user->followersCount() : std::nullopt);
    enable(likePhotoButton(), user ? user->likePhotosCount() : std::nullopt);
    setBannerWithUser(user);
}

void LRVProfileInfoCell::setBannerWithUser(const std::shared_ptr<User>& user) {
    auto banner = bannerButton();
    if (!banner)
        return;
    // This test also guards the dereference of bannerImage() below. A user with a banner needs
    // ports_.shop.pictures to be set, since it is dereferenced without a check.
    const bool has = user && user->hasBanner();
    banner->setHidden(!has);
    if (has)
        LRVProfileView::loadBanner(*ports_.shop.pictures, banner, *user->bannerImage());
}

// Reached only for a count above zero once setUser() has run, and the same holds for the other
// three count presses. Without a delegate the tap is ignored.
void LRVProfileInfoCell::pressPhotoCountButton() {
    if (auto d = delegate())
        d->profileInfoDidTapPhotoCountButton();
}

void LRVProfileInfoCell::pressFollowCountButton() {
    if (auto d = delegate())
        d->profileInfoDidTapFollowCountButton();
}

void LRVProfileInfoCell::pressFollowerCountButton() {
    if (auto d = delegate())
        d->profileInfoDidTapFollowerCountButton();
}

void LRVProfileInfoCell::pressLikePhotoCountButton() {
    if (auto d = delegate())
        d->profileInfoDidTapLikedPhotoButton();
}

void LRVProfileInfoCell::pressSettingButton() {
    if (auto d = delegate())
        d->profileInfoDidTapEditProfile();
}

void LRVProfileInfoCell::pressBannerButton() {
    // This tap does not pass through the delegate: the banner is opened directly with the cell's
    // own ports.
    if (user_)
        LRVProfileView::openBannerOfUser(ports_, *user_);
}

void LRVProfileInfoCell::pressFollowButton() {
    auto d = delegate();
    if (!d)
        return;
    // The delegate decides when, or whether, the completion runs, and the cell may be gone by
    // then. The weak pointer turns a late call into nothing.
    std::weak_ptr<LRVFollowButton> weak = userFollowButton();
    d->profileInfoDidTapFollowButtonWithCompletion([weak] {
        // The new state is worked out when the completion runs, not at the tap, so it flips
        // whatever the button shows at that moment. setOn() is what sends the request.
        if (auto follow = weak.lock())
            follow->setOn(!follow->on());
    });
}
