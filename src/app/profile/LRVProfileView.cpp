/*
 * Builds the profile header in code and fills it from a User. The constructor creates the subviews
 * mostly at provisional vertical positions; setUser() then sets texts, counts and button states
 * and places the parts from top to bottom, each one measured from the frame of the one above.
 * Pictures arrive later through callbacks that hold their button weakly. Taps are passed to the
 * info delegate, except the banner's, which the view handles itself from the stored user.
 */
#include "app/profile/LRVProfileView.h"

#include <algorithm>

#include "app/profile/LRVFollowButton.h"
#include "app/profile/LRVProfileSupport.h"
#include "app/service/User.h"
#include "app/social/LRVProfileInfoDelegate.h"
#include "app/support/NSMutableAttributedString+LRVHashtag.h"
#include "app/uikit/UIImage+ImageMask.h"
#include "app/uikit/URLLinkManager.h"
#include "app/usage/UsageLogPort.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Localization.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace {

using namespace LRVProfileSupport;

using graphics::Color;
using graphics::Font;
using ui::Rect;

constexpr double kHeaderCountWidth = 70;
constexpr double kButtonsHeight = 44;
constexpr double kFollowButtonMargin = 10;

// Moves a view vertically and keeps its x and size. The view must not be null.
void setTop(const std::shared_ptr<ui::View>& view, double y) {
    Rect frame = view->frame();
    frame.origin.y = y;
    view->setFrame(frame);
}

}  // namespace

LRVProfileView::LRVProfileView(const Rect& frame, const ProfilePorts& ports)
    : LRVProfileBaseView(frame), ports_(ports) {
    setClipsToBounds(true);
    setBackgroundColor(Color::white());
    auto background = std::make_shared<ui::ImageView>(Rect(0, 0, frame.width(), 200));
    background->setBackgroundColor(Color::rgb255(72, 72, 82));
    // Index 0 puts the background behind the other subviews. Its height of 200 is provisional, as
    // setUser() stretches it to end below the count buttons.
    insertSubview(background, 0);
    bgImageView_ = background;

    // The y of 0 here, and on the count row, follow button, banner and line below, is a
    // placeholder that setUser() replaces.
    auto setting = std::make_shared<ui::Button>(Rect(10, 0, frame.width() - 20, 32));
    setting->setBackgroundColor(Color::white(1, 0.2));
    setting->layer().setCornerRadius(5);
    setting->titleLabel()->setFont(Font::boldSystemFont(13));
    setting->setTitleColor(Color::white(), ui::ControlStateNormal);
    setting->addTarget(this, &LRVProfileView::pressEditProfileButton,
                       ui::ControlEventTouchUpInside);
    addSubview(setting);
    settingButton_ = setting;

    auto buttons = std::make_shared<ui::View>(Rect(0, 0, frame.width(), kButtonsHeight));
    addSubview(buttons);
    buttonsView_ = buttons;
    // The three arrays run in parallel: entry i of each belongs to the same column, in the order
    // posts, followers, follows, liked posts. Reordering one of them alone would wire a button to
    // another count's action. followButton_ is the follows count here, while userFollowButton_ is
    // the button that follows the user.
    std::weak_ptr<ui::Button>* countButtons[] = {&photoButton_, &followerButton_, &followButton_,
                                                 &likePhotoButton_};
    std::weak_ptr<ui::Label>* countLabels[] = {&photoLabel_, &followerLabel_, &followLabel_,
                                               &likePhotoCountLabel_};
    void (LRVProfileView::*actions[])() = {
        &LRVProfileView::pressPhotoCountButton, &LRVProfileView::pressFollowerCountButton,
        &LRVProfileView::pressFollowCountButton, &LRVProfileView::pressLikePhotoCountButton};
    for (int i = 0; i < 4; ++i) {
        // Columns start at 5, 75, 145 and 215, so the last one ends at 285.
        const double x = 5 + i * kHeaderCountWidth;
        auto label = std::make_shared<ui::Label>(Rect(x, 2, kHeaderCountWidth, 20));
        label->setFont(Font::boldSystemFont(16));
        label->setTextColor(Color::white());
        label->setTextAlignment(graphics::TextAlignment::Center);
        label->setBackgroundColor(Color::clear());
        // The number is only drawn; the button added after it covers the whole column and takes
        // the tap.
        label->setUserInteractionEnabled(false);
        buttons->addSubview(label);
        *countLabels[i] = label;
        auto button = std::make_shared<ui::Button>(Rect(x, 0, kHeaderCountWidth, kButtonsHeight));
        button->titleLabel()->setFont(Font::systemFont(10));
        button->setTitleColor(Color::white(0.85), ui::ControlStateNormal);
        button->setTitleColor(Color::white(0.45), ui::ControlStateDisabled);
        // The button's title sits at the bottom of the 44-high column, which leaves the top to the
        // number label.
        button->setContentVerticalAlignment(ui::ContentVerticalAlignment::Bottom);
        button->addTarget(this, actions[i], ui::ControlEventTouchUpInside);
        buttons->addSubview(button);
        *countButtons[i] = button;
    }
    // 82 is the width of 72 plus the right margin of 10. anchorFollowButton() works out x again
    // once the button has its real width.
    auto follow = std::make_shared<LRVFollowButton>(Rect(frame.width() - 82, 0, 72, 28),
                                                    ports.member, ports.relations);
    follow->titleLabel()->setFont(Font::boldSystemFont(12));
    follow->addTarget(this, &LRVProfileView::pressFollowButton, ui::ControlEventTouchUpInside);
    addSubview(follow);
    userFollowButton_ = follow;

    auto banner = std::make_shared<ui::Button>(Rect(10, 0, frame.width() - 20, 60));
    banner->setAccessibilityLabel("Banner");
    banner->addTarget(this, &LRVProfileView::pressBannerButton, ui::ControlEventTouchUpInside);
    addSubview(banner);
    bannerButton_ = banner;
    auto line = std::make_shared<ui::ImageView>(Rect(0, 0, frame.width(), 1));
    line->setBackgroundColor(Color::rgb255(221, 221, 224));
    addSubview(line);
    lineImageView_ = line;
}

// Preferred over the bare constructor, because awakeFromNib() and the follow button's setUp() run
// here, after the view is owned by a shared_ptr.
std::shared_ptr<LRVProfileView> LRVProfileView::create(const Rect& frame,
                                                       const ProfilePorts& ports) {
    auto view = std::make_shared<LRVProfileView>(frame, ports);
    view->awakeFromNib();
    if (auto follow = view->userFollowButton())
        follow->setUp();
    return view;
}

void LRVProfileView::localize() {
    LRVProfileSupport::localizeCountButtons(photoButton(), followerButton(), followButton(),
                                            likePhotoButton(), settingButton());
}

// A null user reaches the base class, but the parts handled here keep what they last showed. For
// the rest the order matters: the introduction is sized first, then come the edit button, the
// counts, the background and the banner. On the member's own profile with the text ending at 120,
// the edit button spans 135 to 167, the counts 182 to 226, the background ends at 241, the line is
// at 256 and the banner at 271. On another user's profile the counts start at 135.
void LRVProfileView::setUser(const std::shared_ptr<User>& user) {
    LRVProfileBaseView::setUser(user);
    if (!user)
        return;
    settingStatusButtonsWithUser(*user);
    // The id is dereferenced only when the user has one; otherwise the label is given an empty
    // optional.
    lirvaneIdLabel()->setText(user->hasLirvaneId() ? foundation::format("@%@", *user->lirvaneId())
                                                   : std::optional<std::string>());
    auto introduction = selfIntroductionLabel();
    Rect frame = introduction->frame();
    // The full width and a generous height are restored on each call, so that sizeToFit() below
    // wraps at the header's width and not at the width left by the previous text.
    frame.size = {bounds().width() - 20, 1000};
    introduction->setFrame(frame);
    const std::string cleaned =
        URLLinkManager::getStringForAttributedString(user->displayDescription());
    graphics::AttributedString text(cleaned, Font::systemFont(kDescriptionFontSize),
                                    Color::white());
    // Takes the same cleaned string the attributed text was built from, so that hashtag positions
    // agree with the text on show.
    NSMutableAttributedString_LRVHashtag::setHastagLinkToOriginalText(text, cleaned);
    introduction->setAttributedText(text);
    introduction->sizeToFit();

    const double textBottom = introduction->frame().maxY();
    auto setting = settingButton();
    setTop(setting, textBottom + 15);
    auto buttons = buttonsView();
    // The edit button takes up room only on the member's own profile; elsewhere it is hidden and
    // the counts move up into its place.
    setTop(buttons, user->isMySelf() ? setting->frame().maxY() + 15 : textBottom + 15);
    setTop(userFollowButton(), buttons->frame().y());
    // Runs after settingStatusButtonsWithUser() has given the follow button its user, so the width
    // used is the current one.
    anchorFollowButton();
    auto background = bgImageView();
    Rect backgroundFrame = background->frame();
    backgroundFrame.size.height = buttons->frame().maxY() + 15;
    background->setFrame(backgroundFrame);
    setBannerWithUser(*user);
}

void LRVProfileView::settingStatusButtonsWithUser(const User& user) {
    photoLabel()->setText(decimal(user.photosCount()));
    followerLabel()->setText(decimal(user.followersCount()));
    followLabel()->setText(decimal(user.followsCount()));
    titleCountButtons(photoButton(), followerButton(), &user);
    const bool own = user.isMySelf();
    // A missing count is treated as 0, so the button stays disabled until at least one entry is
    // known to exist.
    photoButton()->setEnabled(user.photosCount().value_or(0) > 0);
    followerButton()->setEnabled(user.followersCount().value_or(0) > 0);
    followButton()->setEnabled(user.followsCount().value_or(0) > 0);
    // Liked posts can be opened only on the member's own profile; the number and its button are
    // hidden for others below.
    likePhotoButton()->setEnabled(own && user.likePhotosCount().value_or(0) >= 1);
    if (auto follow = userFollowButton()) {
        // Passes the user stored by the base class, not the argument, of which only a reference is
        // at hand. The two have to be the same user, which is why setUser() calls the base first.
        follow->setUser(this->user());
        follow->setHidden(own);
    }
    settingButton()->setHidden(!own);
    auto liked = likePhotoCountLabel();
    liked->setHidden(!own);
    likePhotoButton()->setHidden(!own);
    liked->setText(decimal(user.likePhotosCount()));
    loadIcon(user);
}

void LRVProfileView::loadIcon(const User& user) {
    auto icon = profileImageButton();
    PointsPorts::Pictures& pictures = *ports_.shop.pictures;
    if (!user.iconFile() || user.iconFile()->empty()) {
        // A load still running for this button is cancelled, so that an earlier user's icon does
        // not land on top of the placeholder.
        pictures.cancel(icon.get());
        icon->setImage(graphics::Image::named("info_img_account_photo.png"),
                       ui::ControlStateNormal);
        return;
    }
    // The load may finish after the header is gone; the weak pointer lets the callback do nothing
    // then, and the callback does not capture the view itself.
    std::weak_ptr<ui::Button> weak = icon;
    pictures.load(
        icon.get(), *user.iconFile(), [weak](const std::shared_ptr<const graphics::Image>& image) {
            if (auto button = weak.lock())
                button->setImage(ImageMask::fittedToMaskNamed(*image, "sns_usericon_mask2.png"),
                                 ui::ControlStateNormal);
        });
}

// Both positions are taken from the bottom of the background, so the background must already have
// its final height. Without a banner the method returns before the banner picture is dereferenced.
void LRVProfileView::setBannerWithUser(const User& user) {
    auto banner = bannerButton();
    auto line = lineImageView();
    const bool has = user.hasBanner();
    banner->setHidden(!has);
    line->setHidden(!has);
    if (!has)
        return;
    setTop(banner, bgImageView()->frame().maxY() + 30);
    setTop(line, bgImageView()->frame().maxY() + 15);
    loadBanner(*ports_.shop.pictures, banner, *user.bannerImage());
}

void LRVProfileView::loadBanner(PointsPorts::Pictures& pictures,
                                const std::shared_ptr<ui::Button>& button, const std::string& url) {
    std::weak_ptr<ui::Button> weak = button;
    pictures.load(button.get(), url, [weak](const std::shared_ptr<const graphics::Image>& image) {
        auto button = weak.lock();
        if (!button)
            return;
        // The size is read when the picture arrives, not when it is requested, so a frame changed
        // in between is respected. Fractions are cut off: 300.5 becomes 300.
        const auto size = button->frame().size;
        button->setImage(
            image->resized(static_cast<int>(size.width), static_cast<int>(size.height)),
            ui::ControlStateNormal);
    });
}

// Without an address nothing is opened and nothing is logged. A user without an identifier is
// still logged, with an explicit null.
void LRVProfileView::openBannerOfUser(const ProfilePorts& ports, const User& user) {
    if (!user.bannerUrl())
        return;
    ports.shop.system->openURL(*user.bannerUrl());
    ports.log->stamp(
        UsageEvent::UserProfileBannerTapped,
        Json{{"banner_user_id", user.identifier() ? Json(*user.identifier()) : Json(nullptr)},
             {"banner_url", *user.bannerUrl()}});
}

// Measures the text afresh, so it does not depend on the subviews' frames. With a text height of
// 30, the member's own profile with a banner gives 30 + 190 + 50 + 90 = 360, and another user's
// without one gives 30 + 190 + 15 = 235. The 90 covers the gap of 30 above the banner and its
// height of 60. Without a user the base class decides.
double LRVProfileView::heightForFrame() {
    auto shown = user();
    if (!shown)
        return LRVProfileBaseView::heightForFrame();
    const double text = URLLinkManager::getLinkLabelHeight(
        URLLinkManager::getStringForAttributedString(shown->displayDescription()),
        kDescriptionFontSize, graphics::LineBreakMode::WordWrap, kDescriptionWidth);
    return text + 190 + (shown->isMySelf() ? 50 : 15) + (shown->hasBanner() ? 90 : 0);
}

// Like the other count and edit handlers, asks for the delegate at the time of the tap and drops
// the tap when there is none.
void LRVProfileView::pressPhotoCountButton() {
    if (auto d = infoDelegate())
        d->profileInfoDidTapPhotoCountButton();
}

void LRVProfileView::pressFollowCountButton() {
    if (auto d = infoDelegate())
        d->profileInfoDidTapFollowCountButton();
}

void LRVProfileView::pressFollowerCountButton() {
    if (auto d = infoDelegate())
        d->profileInfoDidTapFollowerCountButton();
}

void LRVProfileView::pressLikePhotoCountButton() {
    if (auto d = infoDelegate())
        d->profileInfoDidTapLikedPhotoButton();
}

void LRVProfileView::pressEditProfileButton() {
    if (auto d = infoDelegate())
        d->profileInfoDidTapEditProfile();
}

// The button is not switched at the tap but when the delegate runs the completion, so it keeps its
// state if that never happens. The state is read at that moment and inverted.
void LRVProfileView::pressFollowButton() {
    auto d = infoDelegate();
    if (!d)
        return;
    std::weak_ptr<LRVFollowButton> weak = userFollowButton();
    d->profileInfoDidTapFollowButtonWithCompletion([weak] {
        if (auto follow = weak.lock())
            follow->setOn(!follow->on());
    });
}

void LRVProfileView::pressBannerButton() {
    if (auto shown = user())
        openBannerOfUser(ports_, *shown);
}

void LRVProfileView::anchorFollowButton() {
    // The button sizes itself to its title; it grows to the left, so that its whole title
    // stays inside the header whatever the language.
    auto follow = userFollowButton();
    if (!follow)
        return;
    // With a header 320 wide and a button 100 wide, x becomes 320 - 10 - 100 = 210. The y set by
    // setUser() is kept.
    Rect frame = follow->frame();
    frame.origin.x = bounds().width() - kFollowButtonMargin - frame.width();
    follow->setFrame(frame);
}
