#include "app/profile/LRVPostViewCell.h"

#include <algorithm>

#include "app/profile/LRVPostViewCellDelegate.h"
#include "app/service/MentionDisplayText.h"
#include "app/service/Post.h"
#include "app/service/User.h"
#include "app/social/LRVLikeButton.h"
#include "app/support/NSObject+Comments.h"
#include "app/uikit/UIColor+LirvaneColor.h"
#include "app/uikit/UIImage+ImageMask.h"
#include "app/usage/LRVLogUserStatus.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PercentEncoding.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/TextLayout.h"
#include "platform/net/WebImageManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/CircularProgressView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace {

using graphics::Color;
using graphics::Font;
using ui::Rect;

constexpr double kCellWidth = 320;
constexpr double kTextTop = 52;
constexpr double kPhotoSize = 300;

Color greyText() {
    return Color::white(0.6);
}

std::shared_ptr<ui::Label> label(const Rect& frame, const Font& font, const Color& colour) {
    auto made = std::make_shared<ui::Label>(frame);
    made->setFont(font);
    made->setTextColor(colour);
    made->setBackgroundColor(Color::clear());
    return made;
}

std::shared_ptr<ui::Button> button(const Rect& frame, const std::string& accessibility) {
    auto made = std::make_shared<ui::Button>(frame);
    made->setAccessibilityLabel(accessibility);
    return made;
}

bool hasText(const Post& post) {
    return (post.text() && !post.text()->empty()) ||
           (post.mentionText() && !post.mentionText()->empty());
}

// The photo entry a post cell shows: the second one, when it is an address.
std::optional<std::string> shownPhoto(const Post& post) {
    const auto& photos = post.photos();
    if (!photos || photos->size() < 2 || !(*photos)[1] || (*photos)[1]->empty())
        return std::nullopt;
    return (*photos)[1];
}

// The measured height of the post's display text (mentions and hashtags as links).
double textHeight(const Post& post, double width) {
    const auto text = post.commentAttributedText();
    if (text.empty())
        return 0;
    return graphics::TextLayout::measure(text, {width, 1e6}).size.height;
}

}  // namespace

LRVPostViewCell::LRVPostViewCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    setFrame({0, 0, kCellWidth, kFixedHeight});
    setBackgroundColor(Color::white());
    auto content = contentView();

    auto icon = button({10, 8, 36, 36}, "Author icon");
    icon->addTarget(this, &LRVPostViewCell::pressUserIconImageButton,
                    ui::ControlEventTouchUpInside);
    content->addSubview(icon);
    userIconImageButton_ = icon;
    auto name = label({54, 16, 170, 20}, Font::boldSystemFont(14), Color::rgb255(58, 58, 64));
    content->addSubview(name);
    userNameLabel_ = name;
    auto time = label({250, 20, 60, 12}, Font::boldSystemFont(10), greyText());
    content->addSubview(time);
    timeLabel_ = time;
    auto clock = std::make_shared<ui::ImageView>(Rect(231, 18, 15, 15));
    clock->setImage(graphics::Image::named("sns_img_clock.png"));
    content->addSubview(clock);
    clockImageView_ = clock;

    auto text = std::make_shared<ui::LinkLabel>(Rect(10, kTextTop, kTextWidth, 0));
    text->setNumberOfLines(0);
    text->setFont(MentionDisplayText::textFont());
    content->addSubview(text);
    commentTextLabel_ = text;

    auto photo = std::make_shared<ui::View>(Rect(0, kTextTop, kCellWidth, kPhotoSize));
    content->addSubview(photo);
    photoView_ = photo;
    auto back = std::make_shared<ui::ImageView>(Rect(10, 0, kPhotoSize, kPhotoSize));
    back->setBackgroundColor(Color::rgb255(238, 238, 240));
    photo->addSubview(back);
    photoImageBackView_ = back;
    auto image = std::make_shared<ui::ImageView>(Rect(10, 0, kPhotoSize, kPhotoSize));
    image->setContentMode(ui::ContentMode::ScaleAspectFill);
    image->setClipsToBounds(true);
    photo->addSubview(image);
    photoImageView_ = image;
    auto photoButton = button({10, 0, kPhotoSize, kPhotoSize}, "Photo");
    photoButton->addTarget(this, &LRVPostViewCell::pressPhotoImageButton,
                           ui::ControlEventTouchUpInside);
    photo->addSubview(photoButton);
    photoImageBtn_ = photoButton;

    auto views = label({10, 0, 150, 16}, Font::systemFont(11), greyText());
    content->addSubview(views);
    viewCountLabel_ = views;
    auto likes = std::make_shared<ui::View>(Rect(160, 0, 150, 16));
    content->addSubview(likes);
    likeView_ = likes;
    auto likeText = label({0, 0, 150, 16}, Font::boldSystemFont(11),
                          LirvaneColor::lirvaneColorForBrandPinkColor());
    likes->addSubview(likeText);
    likeLabel_ = likeText;
    auto likeCount = button({0, 0, 150, 16}, "Likers");
    likeCount->addTarget(this, &LRVPostViewCell::pressLikeUsersButton,
                         ui::ControlEventTouchUpInside);
    likes->addSubview(likeCount);
    likeCountButton_ = likeCount;

    auto buttons = std::make_shared<ui::View>(Rect(0, 0, kCellWidth, 36));
    content->addSubview(buttons);
    buttonsView_ = buttons;
    auto like = std::make_shared<LRVLikeButton>(Rect(10, 4, 80, 28));
    like->setAccessibilityLabel("Like");
    like->titleLabel()->setFont(Font::boldSystemFont(12));
    like->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Left);
    like->setContentEdgeInsets({0, 30, 0, 8});
    buttons->addSubview(like);
    likeButton_ = like;
    auto comment = button({94, 4, 110, 28}, "Comment");
    comment->titleLabel()->setFont(Font::boldSystemFont(12));
    comment->setTitleColor(greyText(), ui::ControlStateNormal);
    comment->layer().setCornerRadius(9);
    comment->layer().setBorderWidth(1);
    comment->layer().setBorderColor(Color::rgb255(221, 221, 224));
    comment->addTarget(this, &LRVPostViewCell::pressCommentButton, ui::ControlEventTouchUpInside);
    buttons->addSubview(comment);
    commentButton_ = comment;
    auto menu = button({275, 8, 35, 20}, "Post menu");
    menu->setImage(graphics::Image::named("btn_other.png"), ui::ControlStateNormal);
    menu->addTarget(this, &LRVPostViewCell::pressMenuButton, ui::ControlEventTouchUpInside);
    buttons->addSubview(menu);
    menuButton_ = menu;
}

double LRVPostViewCell::heightForPost(const Post& post, double withWidth) {
    return textHeight(post, withWidth) + (hasText(post) ? kTextGap : 0) + kFixedHeight;
}

void LRVPostViewCell::awakeFromNib() {
    ui::TableViewCell::awakeFromNib();
    setup();
}

void LRVPostViewCell::setup() {
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    if (auto text = commentTextLabel()) {
        text->setLinkUnderlineStyle(graphics::UnderlineStyle::Single);
        text->setLinkColor(LirvaneColor::lirvaneColorForBrandPinkColor());
        text->setEnabledTextCheckingTypes(ui::LinkLabel::TextCheckingTypeLink);
        text->setDelegate(self<LRVPostViewCell>());
    }
    if (auto comment = commentButton())
        comment->setTitle(foundation::localizedString("SNS_POST_COMMENT_BUTTON_TEXT"),
                          ui::ControlStateNormal);
    if (!progressView_) {
        progressView_ = std::make_shared<ui::CircularProgressView>(Rect(0, 0, 62, 62));
        progressView_->setRoundedCorners(false);
        progressView_->setHidden(true);
        contentView()->addSubview(progressView_);
    }
    if (auto like = likeButton()) {
        like->setBackgroundImageResizeInsets({0, 30, 0, 10});
        like->setDelegate(self<LRVPostViewCell>());
        like->setAdjustsImageWhenHighlighted(false);
        like->setUp();
    }
}

void LRVPostViewCell::setPost(const std::shared_ptr<Post>& post) {
    post_ = post;
    if (!post)
        return;
    const auto& author = post->user();
    userNameLabel()->setText(author ? author->displayName() : std::nullopt);
    setDate(post->created());
    setUserIconImage(author);
    setPostComment(*post);

    auto photo = photoView();
    Rect photoFrame = photo->frame();
    photoFrame.origin.y = commentTextLabel()->frame().maxY() + (hasText(*post) ? kTextGap : 0);
    photo->setFrame(photoFrame);
    if (progressView_) {
        progressView_->setProgress(0);
        progressView_->setCenter(photo->center());
    }
    setPhotoImageWithPost(*post);

    auto views = viewCountLabel();
    views->setText(foundation::format("%@Views", std::to_string(post->viewCount().value_or(0))));
    auto buttons = buttonsView();
    Rect buttonsFrame = buttons->frame();
    buttonsFrame.origin.y = photoFrame.maxY() + 32;
    buttons->setFrame(buttonsFrame);
    Rect viewsFrame = views->frame();
    viewsFrame.origin.y = photoFrame.maxY() + 8;
    views->setFrame(viewsFrame);

    auto likes = likeView();
    const std::int64_t likeCount = post->likeCount().value_or(0);
    likes->setHidden(likeCount < 1);
    if (likeCount >= 1) {
        auto likeText = likeLabel();
        likeText->setText(foundation::format(
            foundation::localizedStringForCount("SNS_POST_LIKES_COUNT_TEXT", likeCount),
            std::to_string(likeCount)));
        likeText->sizeToFit();
        Rect likesFrame = likes->frame();
        likesFrame.origin.y = viewsFrame.y();
        likes->setFrame(likesFrame);
    }

    auto like = likeButton();
    like->setPost(post);
    auto comment = commentButton();
    Rect commentFrame = comment->frame();
    commentFrame.origin.x = like->frame().maxX() + 4;
    comment->setFrame(commentFrame);
    comment->setTitle(
        foundation::format("%@ %@", std::to_string(post->commentsCount().value_or(0)),
                           foundation::localizedStringForCount("SNS_POST_COMMENT_BUTTON_TEXT",
                                                               post->commentsCount().value_or(0))),
        ui::ControlStateNormal);
}

void LRVPostViewCell::setPostComment(const Post& post) {
    auto text = commentTextLabel();
    text->setAttributedText(post.commentAttributedText());
    text->setEnabledTextCheckingTypes(ui::LinkLabel::TextCheckingTypeLink);
    const double height = textHeight(post, kTextWidth);
    Rect frame = text->frame();
    frame.size = {kTextWidth, height};
    text->setFrame(frame);
}

void LRVPostViewCell::setDate(std::optional<double> created) {
    auto time = timeLabel();
    time->setText(created ? Comments::dateStringWithDateString(*created) : std::string());
    time->sizeToFit();
    Rect timeFrame = time->frame();
    timeFrame.origin.x = bounds().width() - timeFrame.width() - 10;
    time->setFrame(timeFrame);
    auto clock = clockImageView();
    Rect clockFrame = clock->frame();
    clockFrame.origin.x = timeFrame.x() - clockFrame.width() - 5;
    clock->setFrame(clockFrame);
    auto name = userNameLabel();
    Rect nameFrame = name->frame();
    nameFrame.size.width = std::max(0.0, clockFrame.x() - 10 - nameFrame.x());
    name->setFrame(nameFrame);
}

void LRVPostViewCell::setUserIconImage(const std::shared_ptr<User>& user) {
    ImageMask::loadIconIntoButton(userIconImageButton(), user ? user->iconFile() : std::nullopt,
                                  "sns_usericon_mask.png",
                                  ImageMask::defaultUserIcon("sns_usericon_mask.png"));
}

void LRVPostViewCell::setPhotoImageWithPost(const Post& post) {
    auto image = photoImageView();
    auto& loader = net::WebImageManager::sharedManager();
    const net::WebImageTarget target{image.get(), 0};
    const auto url = shownPhoto(post);
    // A new post cancels the earlier post's load, so its photo never lands here late.
    loader.cancelCurrentImageLoad(target);
    image->setImage(graphics::Image());
    if (!url) {
        if (progressView_)
            progressView_->setHidden(true);
        return;
    }
    if (progressView_)
        progressView_->setHidden(false);
    std::weak_ptr<ui::ImageView> weakImage = image;
    std::weak_ptr<ui::CircularProgressView> weakProgress = progressView_;
    loader.loadImage(
        target, *url, net::WebImageRetryFailed | net::WebImageHighPriority,
        [weakProgress](std::int64_t received, std::int64_t expected) {
            auto progress = weakProgress.lock();
            if (progress && expected > 0)
                progress->setProgress(static_cast<double>(received) / expected, true);
        },
        [weakImage, weakProgress](const net::ImagePtr& loaded,
                                  const std::optional<foundation::Error>&, net::WebImageCacheType,
                                  const std::string&) {
            if (auto progress = weakProgress.lock()) {
                progress->setProgress(1, true);
                progress->setHidden(true);
            }
            if (auto view = weakImage.lock(); view && loaded)
                view->setImage(*loaded);
        });
}

void LRVPostViewCell::pressPhotoImageButton() {
    if (auto d = delegate())
        d->postViewCellDidSelectPost(post_);
}

void LRVPostViewCell::pressUserIconImageButton() {
    if (auto d = delegate(); d && post_)
        d->postViewCellDidSelectUser(post_->user());
}

void LRVPostViewCell::pressCommentButton() {
    if (auto d = delegate())
        d->postViewCellDidSelectCommentButton(post_);
}

void LRVPostViewCell::pressMenuButton() {
    if (auto d = delegate())
        d->postViewCellDidSelectOtherMenu(post_);
}

void LRVPostViewCell::pressLikeUsersButton() {
    if (auto d = delegate())
        d->postViewCellDidSelectLikeUsers(*this, post_);
}

void LRVPostViewCell::pressCommentUsersButton() {
    if (auto d = delegate())
        d->postViewCellDidSelectCommentUsers(*this, post_);
}

void LRVPostViewCell::likeButtonNeedsLogin(LRVLikeButton& button, bool selectOn) {
    if (auto d = delegate())
        d->postViewCell(*this, button.self<LRVLikeButton>(), selectOn);
}

void LRVPostViewCell::likeButtonDidSelectOn(LRVLikeButton&, bool on) {
    if (!post_)
        return;
    // Only a real change moves the count: an answer that repeats the state leaves it.
    if (post_->liked() != on) {
        post_->setLiked(on);
        const std::int64_t count = post_->likeCount().value_or(0) + (on ? 1 : -1);
        post_->setLikeCount(std::max<std::int64_t>(0, count));
        if (on) {
            Json info = Json::object();
            if (post_->user() && post_->user()->identifier())
                info["userIdentifier"] = *post_->user()->identifier();
            if (post_->identifier())
                info["postIdentifier"] = *post_->identifier();
            foundation::NotificationCenter::defaultCenter().post(
                LRVLogUserStatusViewDidLikeNotification, nullptr, info);
        }
    }
    if (auto d = delegate())
        d->postViewCellDidChangeLike(*this, on);
}

bool LRVPostViewCell::linkLabelShouldFollowLink(ui::LinkLabel&, const std::string& url) {
    auto d = delegate();
    if (url.rfind("id", 0) == 0) {
        std::string digits = url;
        for (auto at = digits.find("id"); at != std::string::npos; at = digits.find("id"))
            digits.erase(at, 2);
        try {
            if (d)
                d->postViewCellDidSelectMentionUserIdentifier(std::stoll(digits));
        } catch (const std::exception&) {
        }
        return false;
    }
    const std::string decoded = foundation::percentEncoding::decoded(url).value_or(url);
    if (decoded.rfind("#", 0) == 0 || decoded.rfind("\xEF\xBC\x83", 0) == 0) {
        if (d)
            d->postviewCellDidSelectHashtag(decoded);
        return false;
    }
    return true;
}
