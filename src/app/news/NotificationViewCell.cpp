/*
 * Builds the views of a news row once in code and lays them out again for each item the row is
 * given. setNotification hides the former item's controls, chooses a layout by action and post
 * count, then measures the sentence so that the date, the thumbnails and the separator line follow
 * below it. The image setters pass their URL to loadPicture, which shows a cached picture at once
 * and a late one only while the index path still matches. The distances are counted again in
 * NotificationViewController::heightForNotification, so both have to change together.
 */
#include "app/news/NotificationViewCell.h"

#include <algorithm>

#include "app/news/FollowerNotificationManager.h"
#include "app/news/NewsPictures.h"
#include "app/news/NoticePostButton.h"
#include "app/news/NotificationDataManager.h"
#include "app/news/NotificationUser.h"
#include "app/service/CelebrityIncentive.h"
#include "app/support/NSObject+Comments.h"
#include "app/uikit/CellButton.h"
#include "app/uikit/UIButton+LRVUtilities.h"
#include "app/uikit/UIImage+ImageMask.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/LinkLabel.h"

namespace {

// The layout is computed for this fixed width: the text column starts at 60 and is at most 252
// wide, which ends at 312 and leaves a margin of 8.
constexpr double kWidth = 320;
constexpr double kTextTop = 8;
constexpr double kThumbnail = 60;
constexpr double kThumbnailGap = 4;
// Distance from the top of one thumbnail row to the next: 60 for the thumbnail and 17 of space
// below it.
constexpr double kThumbnailRow = 77;
constexpr unsigned kAllStates[] = {ui::ControlStateNormal, ui::ControlStateHighlighted,
                                   ui::ControlStateDisabled};

// A missing URL, an empty text and any other scheme give false, and loadPicture then asks for
// nothing.
bool isPictureURL(const std::optional<std::string>& url) {
    return url && (foundation::text::hasPrefix(*url, "http://") ||
                   foundation::text::hasPrefix(*url, "https://"));
}

graphics::Image maskedIcon(const graphics::Image& image) {
    return ImageMask::fittedToMaskNamed(image, NotificationViewCell::kIconMask);
}

// Actions about posts (likes, comments, comment likes, grouped or not).
bool isPostKind(std::uint64_t action) {
    // The numbers between the two ranges, 4 to 11, are handled by branches of their own in
    // setNotification, even where they show a post picture too.
    return (action >= 1 && action <= 3) || (action >= 12 && action <= 14);
}

}  // namespace

NotificationViewCell::NotificationViewCell(ui::TableViewCellStyle style,
                                           const std::string& reuseIdentifier,
                                           std::shared_ptr<NewsPictures> pictures)
    : ui::TableViewCell(style, reuseIdentifier), pictures_(std::move(pictures)) {
    setFrame({0, 0, kWidth, 62});
    auto content = contentView();
    userImageButton_ = std::make_shared<ui::Button>(ui::Rect(8, 8, 44, 44));
    userImageButton_->setAccessibilityLabel("User icon");
    targetUserImageButton_ = std::make_shared<ui::Button>(ui::Rect(8, 8, 44, 44));
    targetUserImageButton_->setHidden(true);
    attributedLabel_ = std::make_shared<ui::LinkLabel>(ui::Rect(60, kTextTop, 252, 16));
    attributedLabel_->setNumberOfLines(0);
    attributedLabel_->setFont(graphics::Font::systemFont(12));
    dateLabel_ = std::make_shared<ui::Label>(ui::Rect(60, 30, 160, 14));
    dateLabel_->setFont(graphics::Font::systemFont(10));
    dateLabel_->setTextColor(graphics::Color::gray());
    targetPostButton_ = std::make_shared<CellButton>(ui::Rect(260, 8, 52, 52));
    targetPostButton_->setAccessibilityLabel("Post picture");
    targetPostButton_->setBackgroundColor(graphics::Color::rgb255(228, 228, 230));
    followButton_ = std::make_shared<ui::Button>(ui::Rect(232, 16, 80, 28));
    followButton_->setAccessibilityLabel("Follow");
    followButton_->titleLabel()->setFont(graphics::Font::boldSystemFont(12));
    // Room for two rows of four: 4 * 60 + 3 * 4 = 252 wide and 77 + 60 = 137 high. setNotification
    // moves it below the date later.
    postsView_ = std::make_shared<ui::View>(
        ui::Rect(60, 60, 4 * kThumbnail + 3 * kThumbnailGap, kThumbnailRow + kThumbnail));
    lineImageView_ = std::make_shared<ui::ImageView>(graphics::Image::named("news_line.png"));
    lineImageView_->setFrame({0, 60, kWidth, 2});
    for (std::size_t i = 0; i < kThumbnails; ++i) {
        // Column from the remainder, row from the quotient: i = 5 gives column 1 and row 1, so the
        // frame starts at 64, 77.
        const ui::Rect frame((i % 4) * (kThumbnail + kThumbnailGap), (i / 4) * kThumbnailRow,
                             kThumbnail, kThumbnail);
        auto shadow = std::make_shared<ui::ImageView>(graphics::Image::named("news_post_bg.png"));
        // One point larger than the thumbnail on each side. It is added before the button and so
        // lies beneath it, with only the rim showing.
        shadow->setFrame({frame.x() - 1, frame.y() - 1, frame.width() + 2, frame.height() + 2});
        auto button = std::make_shared<NoticePostButton>(frame);
        button->setAccessibilityLabel("Thumbnail " + std::to_string(i + 1));
        postsView_->addSubview(shadow);
        postsView_->addSubview(button);
        // Both vectors grow in step, so one index finds a thumbnail and its shadow;
        // setPostButtonsWithPosts relies on that.
        buttons_.push_back(button);
        buttonsShadows_.push_back(shadow);
    }
    for (const auto& view : std::initializer_list<std::shared_ptr<ui::View>>{
             userImageButton_, targetUserImageButton_, attributedLabel_, dateLabel_,
             targetPostButton_, followButton_, postsView_, lineImageView_})
        content->addSubview(view);
    // Called by hand, as the cell is built in code. It has to come last, because it uses the label
    // and the buttons created above.
    awakeFromNib();
}

void NotificationViewCell::awakeFromNib() {
    ui::TableViewCell::awakeFromNib();
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    attributedLabel_->setLinkUnderlineStyle(graphics::UnderlineStyle::None);
    attributedLabel_->setTextColor(graphics::Color::gray());
    attributedLabel_->setExclusiveTouch(true);
    (void)iconMask();
    initializeButtons();
}

// The static local loads the mask on the first call, and later cells get the same image.
const graphics::Image& NotificationViewCell::iconMask() {
    static const graphics::Image mask = graphics::Image::named(kIconMask);
    return mask;
}

void NotificationViewCell::initializeButtons() {
    for (const auto& button : buttons_)
        button->setExclusiveTouch(true);
    for (const auto& button : std::initializer_list<std::shared_ptr<ui::Button>>{
             userImageButton_, targetUserImageButton_, targetPostButton_, followButton_})
        button->setExclusiveTouch(true);
}

// Title, colour and background change together, so one call turns the button completely from
// either look to the other. The screen uses it as well when a follow state changes after the
// layout.
void NotificationViewCell::setButton(ui::Button& button, bool withFollow) {
    if (withFollow) {
        button.setTitle(foundation::localizedString("SNS_FOLLOW_BUTTON_FOLLOWING"),
                        ui::ControlStateNormal);
        button.setTitleColor(graphics::Color(0.88, 0.32, 0.43, 1), ui::ControlStateNormal);
        button.setBackgroundImage(LRVUtilities::followButtonBackground("btn_follow02.png"),
                                  ui::ControlStateNormal);
    } else {
        button.setTitle(foundation::localizedString("SNS_FOLLOW_BUTTON_FOLLOW"),
                        ui::ControlStateNormal);
        button.setTitleColor(graphics::Color::white(), ui::ControlStateNormal);
        button.setBackgroundImage(LRVUtilities::followButtonBackground("btn_following.png"),
                                  ui::ControlStateNormal);
    }
    LRVUtilities::setTouchedColorsAnimated(button, true);
}

void NotificationViewCell::setNotification(const std::shared_ptr<Notification>& notification,
                                           long withType, const ui::IndexPath& withIndexPath) {
    // Set before any picture is requested: loadPicture compares this path with the requested one,
    // and a late picture would be dropped if the old path were still here.
    indexPath_ = withIndexPath;
    notification_ = notification;
    // A reused cell still has the controls of its former row. With all four hidden first, each
    // branch below only has to show what its kind needs.
    userImageButton_->setHidden(true);
    targetPostButton_->setHidden(true);
    postsView_->setHidden(true);
    followButton_->setHidden(true);
    if (!notification)
        return;
    const Notification& item = *notification;
    // A missing action counts as 0 and gets the layout with the follow button. A negative one
    // becomes a huge unsigned value and ends in the last branch.
    const auto action = static_cast<std::uint64_t>(item.action().value_or(0));
    const auto& user = item.user();
    const auto userIcon = user ? user->targetFile() : std::nullopt;
    auto first = item.firstTargetPost();
    const auto postPicture = first ? first->targetFile() : std::nullopt;
    const std::size_t posts = item.targetPostsCount();
    double x = 60;
    double width = 260;

    if (isPostKind(action)) {
        // The post count is tested before the other users, so an item with several posts gets the
        // icon and the thumbnails even when it also names other users.
        if (posts >= 2) {
            setLeftImageButton(userIcon, true, withIndexPath);
            setPostButtonsWithPosts(&*item.targetPosts(), withIndexPath);
        } else if (item.otherUsersCount().value_or(0) != 0) {
            // Several users share this row, so no single icon is shown and the text moves to the
            // left margin. It covers 8 to 230, clear of the post picture at 260.
            if (first)
                setRightImageButton(postPicture, true, withIndexPath);
            x = 8;
            width = 230;
        } else if (posts == 1) {
            setLeftImageButton(userIcon, true, withIndexPath);
            setRightImageButton(postPicture, true, withIndexPath);
            // Less the 8 taken off below, the text is 188 wide and ends at 248, which leaves 12
            // before the post picture at 260.
            width = 196;
        } else {
            setLeftImageButton(userIcon, true, withIndexPath);
        }
    } else if (action == 0 || action == 4 || action == 5 || action == 7) {
        setLeftImageButton(userIcon, true, withIndexPath);
        targetUserImageButton_->setHidden(true);
        // Only the own list offers to follow, and only for a user not followed yet. The text then
        // narrows to 158 and ends at 218, before the button at 232.
        if (user && !user->isFollowed() && withType == 1) {
            // The row travels in the tag; the screen's pressFollowButton reads it to find the
            // item.
            followButton_->setTag(withIndexPath.row);
            // The condition above lets only unfollowed users through, so the button starts with
            // its follow look here.
            setButton(*followButton_, user->isFollowed());
            followButton_->setHidden(false);
            width = 166;
        }
    } else if (action == 6) {
        const auto icon = maskedIcon(graphics::Image::named("icon120.png"));
        for (unsigned state : kAllStates)
            userImageButton_->setBackgroundImage(icon, state);
        // The application icon leads to no profile. setLeftImageButton sets the enabled state
        // again when the cell is reused for a row with an icon URL.
        userImageButton_->setEnabled(false);
        userImageButton_->setHidden(false);
    } else if (action == 8) {
        targetUserImageButton_->setHidden(true);
        if (first)
            setRightImageButton(postPicture, true, withIndexPath);
        x = 8;
        width = 230;
    } else if (action == 9) {
        const auto& celebrity = item.celebrityIncentive();
        // The reward icon is shown but cannot be tapped. Without an incentive the empty URL hides
        // the button.
        setLeftImageButton(celebrity ? celebrity->iconFile() : std::nullopt, false, withIndexPath);
    } else if (action == 10 || action == 11) {
        setLeftImageButton(userIcon, true, withIndexPath);
        // Without a post there is nothing to open: the button stays hidden.
        if (first) {
            setRightImageButton(postPicture, true, withIndexPath);
            // setRightImageButton hides the button when the post has no picture URL. Showing it
            // again keeps such a post within reach.
            targetPostButton_->setHidden(false);
        }
        width = 196;
    } else {
        setLeftImageButton(userIcon, true, withIndexPath);
        userImageButton_->setHidden(false);
    }

    ui::Rect frame = attributedLabel_->frame();
    frame.origin.x = x;
    frame.size.width = width - 8;
    // The list decides who words the sentence. heightForNotification makes the same choice, as the
    // row's height depends on the same text.
    auto text = withType != 0 ? NotificationDataManager::newsAttributeText(item)
                              : FollowerNotificationManager::newsAttributeText(item);
    attributedLabel_->setAttributedText(text);
    // The height limit of 1e9 is in effect none, so the text wraps at the frame's width and
    // reports its full height.
    frame.size.height =
        text ? graphics::TextLayout::measure(*text, {frame.width(), 1e9}).size.height : 0;
    attributedLabel_->setFrame(frame);

    dateLabel_->setText(item.created() ? Comments::notificationDateStringWithDate(*item.created())
                                       : std::string());
    ui::Rect date = dateLabel_->frame();
    date.origin.x = x;
    // Example: a text 16 high ends at 24, so the date starts at 28 and ends at 42.
    date.origin.y = frame.maxY() + 4;
    dateLabel_->setFrame(date);
    // Never above 52, the lower edge of the user icon (8 + 44), so a short text does not pull the
    // line into the icon.
    const double bottom = std::max(date.maxY(), 52.0);

    ui::Rect postsFrame = postsView_->frame();
    postsFrame.origin.y = bottom + 8;
    postsView_->setFrame(postsFrame);

    // Chosen by post count alone. With a short text, bottom is 52 and the line lies at 60 without
    // posts, at 76 with one (its picture ends at 60), at 142.5 with two to four and at 219 with
    // five or more.
    double line = bottom + 8;
    if (posts == 1)
        line = std::max(bottom, 68.0) + 8;
    else if (posts >= 2 && posts <= 4)
        line = bottom + 74.5 + 16;
    else if (posts >= 5)
        line = bottom + 151 + 16;
    lineImageView_->setFrame({0, line, kWidth, 2});
}

void NotificationViewCell::loadPicture(
    const std::optional<std::string>& url, const ui::IndexPath& path,
    std::function<void(NotificationViewCell&, const graphics::Image&)> show) {
    if (!isPictureURL(url) || !pictures_)
        return;
    // A weak reference, so a pending download does not keep a discarded cell alive.
    std::weak_ptr<NotificationViewCell> weak = self<NotificationViewCell>();
    auto cached = pictures_->picture(*url, [weak, path, show](const NewsPictures::Picture& image) {
        auto cell = weak.lock();
        // The cell shows another row now: the picture is not its.
        if (!cell || !image || cell->indexPath_ != path)
            return;
        show(*cell, *image);
    });
    // A picture already at hand is shown within this call, without waiting for the callback.
    if (cached)
        show(*this, *cached);
}

void NotificationViewCell::setLeftImageButton(const std::optional<std::string>& url,
                                              bool withEnabled,
                                              const ui::IndexPath& withIndexPath) {
    // A missing URL and an empty one differ: the first hides the button, the second shows the
    // default icon.
    if (!url) {
        userImageButton_->setHidden(true);
        return;
    }
    userImageButton_->setHidden(false);
    // A member without an icon (the service's empty text) is shown with the default member
    // icon: an empty place would hide the button that opens the member's profile.
    const graphics::Image none =
        url->empty() ? ImageMask::defaultUserIcon(kIconMask) : graphics::Image();
    // Replaces the former row's icon in each state at once, so it does not stay visible while the
    // new one loads.
    for (unsigned state : kAllStates)
        userImageButton_->setBackgroundImage(none, state);
    if (!url->empty())
        loadPicture(url, withIndexPath,
                    [](NotificationViewCell& cell, const graphics::Image& image) {
                        const auto icon = maskedIcon(image);
                        for (unsigned state : kAllStates)
                            cell.userImageButton_->setBackgroundImage(icon, state);
                    });
    // Set on every layout with a URL, since the cell may come from a row whose icon was disabled.
    userImageButton_->setUserInteractionEnabled(withEnabled);
    userImageButton_->setEnabled(withEnabled);
}

void NotificationViewCell::setRightImageButton(const std::optional<std::string>& url,
                                               bool withEnabled,
                                               const ui::IndexPath& withIndexPath) {
    if (!url) {
        targetPostButton_->setHidden(true);
        return;
    }
    targetPostButton_->setHidden(false);
    // Clears the former row's photo before the new one is requested; without a usable URL the
    // place stays empty.
    targetPostButton_->photoImageView()->setImage(graphics::Image());
    loadPicture(url, withIndexPath, [](NotificationViewCell& cell, const graphics::Image& image) {
        cell.targetPostButton_->photoImageView()->setImage(image);
    });
    targetPostButton_->setUserInteractionEnabled(withEnabled);
    targetPostButton_->setEnabled(withEnabled);
}

void NotificationViewCell::setPostButtonsWithPosts(const Notification::Posts* posts,
                                                   const ui::IndexPath& withIndexPath) {
    postsView_->setHidden(posts == nullptr);
    if (!posts)
        return;
    // Runs over all eight buttons rather than over the posts, so that thumbnails left from a
    // longer list are hidden. Posts beyond the eighth are not shown.
    for (std::size_t i = 0; i < kThumbnails; ++i) {
        const auto& button = buttons_[i];
        // The tag tells which post, the notice index which row. Both are written again on each
        // layout, because a cell moves between rows.
        button->setTag(static_cast<long>(i));
        button->setNoticeIndex(static_cast<unsigned long>(withIndexPath.row));
        // A null entry hides its own place only; the posts after it keep their positions.
        const bool shown = i < posts->size() && (*posts)[i];
        button->setHidden(!shown);
        buttonsShadows_[i]->setHidden(!shown);
        if (!shown)
            continue;
        button->setBackgroundImage(graphics::Image(), ui::ControlStateNormal);
        button->setBackgroundImage(graphics::Image(), ui::ControlStateHighlighted);
        // The callback keeps the index and goes through the cell it is given, so it holds no
        // reference to the button.
        loadPicture((*posts)[i]->targetFile(), withIndexPath,
                    [i](NotificationViewCell& cell, const graphics::Image& image) {
                        cell.buttons_[i]->setBackgroundImage(image, ui::ControlStateNormal);
                        cell.buttons_[i]->setBackgroundImage(image, ui::ControlStateHighlighted);
                    });
    }
}
