#include "app/timeline/TimelineViewCell.h"

#include <algorithm>

#include "app/service/MentionDisplayText.h"
#include "app/service/Post.h"
#include "app/service/User.h"
#include "app/support/NSObject+Comments.h"
#include "app/timeline/TimelineViewCellDelegate.h"
#include "app/uikit/UIColor+LirvaneColor.h"
#include "app/uikit/UIImage+ImageMask.h"
#include "app/uikit/URLLinkDelegate.h"
#include "app/usage/UserLogManager.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/PercentEncoding.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/Image.h"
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
constexpr double kTimelineTextTop = 56;
constexpr double kPhotoHeight = 312;
constexpr double kButtonsHeight = 36;
constexpr double kLineHeight = 8;

Color greyText() {
    return Color::white(0.6);
}

Color timelineLikedColour() {
    return Color(0.87, 0.33, 0.44, 1);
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

// The photo entry shown: index 1 of the photo list, when it is a URL.
std::optional<std::string> shownPhoto(const Post& post) {
    const auto& photos = post.photos();
    if (!photos || photos->size() < 2 || !(*photos)[1] || (*photos)[1]->empty())
        return std::nullopt;
    return (*photos)[1];
}

}  // namespace

TimelineViewCell::TimelineViewCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    setFrame({0, 0, kCellWidth, kHeightWithoutText});
    setBackgroundColor(Color::white());
    auto content = contentView();

    auto icon = button({10, 10, 36, 36}, "Author icon");
    content->addSubview(icon);
    userIconImageButton_ = icon;
    auto name = label({54, 18, 180, 20}, Font::boldSystemFont(14), Color::rgb255(58, 58, 64));
    content->addSubview(name);
    userNameLabel_ = name;
    auto nameButton = button({54, 14, 180, 28}, "Author name");
    content->addSubview(nameButton);
    userNameButton_ = nameButton;
    auto time = label({250, 22, 62, 12}, Font::boldSystemFont(10), greyText());
    time->setTextAlignment(graphics::TextAlignment::Right);
    content->addSubview(time);
    timeLabel_ = time;
    auto clock = std::make_shared<ui::ImageView>(Rect(231, 20, 15, 15));
    clock->setImage(graphics::Image::named("sns_img_clock.png"));
    content->addSubview(clock);
    clockImageView_ = clock;

    auto text = std::make_shared<ui::LinkLabel>(Rect(8, kTimelineTextTop, kTextWidth, 0));
    text->setNumberOfLines(0);
    text->setFont(MentionDisplayText::textFont());
    content->addSubview(text);
    commentTextLabel_ = text;

    auto photo = std::make_shared<ui::View>(Rect(0, kTimelineTextTop, kCellWidth, kPhotoHeight));
    content->addSubview(photo);
    photoView_ = photo;
    auto back = std::make_shared<ui::ImageView>(Rect(8, 0, 304, 304));
    back->setBackgroundColor(Color::rgb255(238, 238, 240));
    photo->addSubview(back);
    photoImageBackView_ = back;
    auto image = std::make_shared<ui::ImageView>(Rect(8, 0, 304, 304));
    image->setContentMode(ui::ContentMode::ScaleAspectFill);
    image->setClipsToBounds(true);
    photo->addSubview(image);
    photoImageView_ = image;
    auto photoButton = button({8, 0, 304, 304}, "Photo");
    photoButton->addTarget(this, &TimelineViewCell::pressImageViewBtn,
                           ui::ControlEventTouchUpInside);
    photo->addSubview(photoButton);
    photoImageBtn_ = photoButton;

    auto views = label({8, 0, 150, 16}, Font::systemFont(11), greyText());
    content->addSubview(views);
    viewCountLabel_ = views;
    auto likes = std::make_shared<ui::View>(Rect(160, 0, 152, 16));
    content->addSubview(likes);
    likeView_ = likes;
    auto likeText = label({0, 0, 152, 16}, Font::boldSystemFont(11), timelineLikedColour());
    likes->addSubview(likeText);
    likeLabel_ = likeText;
    auto likeCount = button({0, 0, 152, 16}, "Likers");
    likes->addSubview(likeCount);
    likeCountButton_ = likeCount;

    auto buttons = std::make_shared<ui::View>(Rect(0, 0, kCellWidth, kButtonsHeight));
    content->addSubview(buttons);
    buttonsView_ = buttons;
    auto like = button({8, 4, 80, 28}, "Like");
    like->titleLabel()->setFont(Font::boldSystemFont(12));
    like->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Left);
    // The title starts after the heart drawn at the background's left.
    like->setContentEdgeInsets({0, 30, 0, 8});
    buttons->addSubview(like);
    likeButton_ = like;
    auto comment = button({92, 4, 110, 28}, "Comment");
    comment->titleLabel()->setFont(Font::boldSystemFont(12));
    comment->setTitleColor(greyText(), ui::ControlStateNormal);
    comment->layer().setCornerRadius(9);
    comment->layer().setBorderWidth(1);
    comment->layer().setBorderColor(Color::rgb255(221, 221, 224));
    buttons->addSubview(comment);
    commentButton_ = comment;
    auto menu = button({277, 8, 35, 20}, "Post menu");
    menu->setImage(graphics::Image::named("btn_other.png"), ui::ControlStateNormal);
    buttons->addSubview(menu);
    menuButton_ = menu;

    auto line = std::make_shared<ui::ImageView>(Rect(0, 0, kCellWidth, kLineHeight));
    line->setBackgroundColor(Color::rgb255(238, 238, 240));
    content->addSubview(line);
    lineImageView_ = line;
}

void TimelineViewCell::awakeFromNib() {
    ui::TableViewCell::awakeFromNib();
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    for (const auto& exclusive : {userNameButton(), userIconImageButton(), menuButton(),
                                  photoImageBtn(), commentButton(), likeCountButton()}) {
        if (exclusive)
            exclusive->setExclusiveTouch(true);
    }
    fromPostViewController_ = false;
    if (auto text = commentTextLabel()) {
        text->setLinkUnderlineStyle(graphics::UnderlineStyle::Single);
        text->setLinkColor(LirvaneColor::lirvaneColorForBrandPinkColor());
        text->setEnabledTextCheckingTypes(ui::LinkLabel::TextCheckingTypeLink);
        text->setDelegate(self<TimelineViewCell>());
    }
    if (auto like = likeButton())
        like->setTitle(foundation::localizedString("SNS_POST_LIKE_BUTTON_TEXT"),
                       ui::ControlStateNormal);
    if (auto comment = commentButton())
        comment->setTitle(foundation::localizedString("SNS_POST_COMMENT_BUTTON_TEXT"),
                          ui::ControlStateNormal);
    auto image = photoImageView();
    if (!progressView() && image) {
        auto progress = std::make_shared<ui::CircularProgressView>(Rect(0, 0, 62, 62));
        progress->setRoundedCorners(false);
        const Rect bounds = image->bounds();
        progress->setCenter({bounds.width() / 2, bounds.height() / 2});
        progress->setHidden(true);
        image->addSubview(progress);
        progressView_ = progress;
    }
}

void TimelineViewCell::styleLikeButton(ui::Button& button, bool liked) {
    const auto background = graphics::Image::named(liked ? "btn_like_on.png" : "btn_like.png")
                                .resizableImage({0, 30, 0, 10});
    const Color colour = liked ? timelineLikedColour() : greyText();
    for (unsigned state : {ui::ControlStateNormal, ui::ControlStateHighlighted}) {
        button.setBackgroundImage(background, state);
        button.setTitleColor(colour, state);
    }
}

double TimelineViewCell::layOutText() {
    auto text = commentTextLabel();
    text->setFrame({8, kTimelineTextTop, kTextWidth, 0});
    const auto size = text->sizeThatFits({kTextWidth, 1e6});
    text->setFrame({8, kTimelineTextTop, kTextWidth, size.height});
    return size.height;
}

float TimelineViewCell::getPostTextLabelHeight(const Post& post) {
    commentTextLabel()->setAttributedText(post.commentAttributedText());
    return static_cast<float>(layOutText());
}

double TimelineViewCell::heightForPost(const Post& post) {
    const bool hasText = (post.text() && !post.text()->empty()) ||
                         (post.mentionText() && !post.mentionText()->empty());
    return getPostTextLabelHeight(post) + (hasText ? kTextGap : 0) + 376 + 60 + 16;
}

void TimelineViewCell::setPost(const std::shared_ptr<Post>& post,
                               const ui::IndexPath& withIndexPath, bool withCommentVisible) {
    post_ = post;
    if (!post)
        return;
    const double width = bounds().width();
    const auto& author = post->user();

    auto name = userNameLabel();
    name->setText(author ? author->displayName() : std::nullopt);
    auto time = timeLabel();
    time->setText(post->created() ? Comments::dateStringWithDateString(*post->created())
                                  : std::string());
    time->sizeToFit();
    Rect timeFrame = time->frame();
    timeFrame.origin.x = width - timeFrame.width() - 8;
    time->setFrame(timeFrame);
    auto clock = clockImageView();
    Rect clockFrame = clock->frame();
    clockFrame.origin.x = timeFrame.x() - clockFrame.width() - 4;
    clock->setFrame(clockFrame);
    Rect nameFrame = name->frame();
    nameFrame.size.width = std::max(0.0, clockFrame.x() - 8 - nameFrame.x());
    name->setFrame(nameFrame);

    loadIcon(*post);

    auto text = commentTextLabel();
    const auto attributed = post->commentAttributedText();
    text->setAttributedText(attributed);
    text->setEnabledTextCheckingTypes(ui::LinkLabel::TextCheckingTypeLink);
    layOutText();

    auto photo = photoView();
    Rect photoFrame = photo->frame();
    photoFrame.origin.y = text->frame().maxY() + (attributed.empty() ? 0 : kTextGap);
    photo->setFrame(photoFrame);
    if (auto progress = progressView())
        progress->setProgress(0);
    loadPhoto(*post);

    auto buttons = buttonsView();
    Rect buttonsFrame = buttons->frame();
    buttonsFrame.origin.y = photoFrame.maxY() + 32;
    buttons->setFrame(buttonsFrame);

    auto like = likeButton();
    styleLikeButton(*like, post->liked());
    like->setUserInteractionEnabled(true);
    auto comment = commentButton();
    comment->setTag(withIndexPath.row);
    comment->setHidden(!withCommentVisible);
    comment->setUserInteractionEnabled(withCommentVisible);
    like->setTitle(
        foundation::format("%@", foundation::localizedString("SNS_POST_LIKE_BUTTON_TEXT")),
        ui::ControlStateNormal);
    comment->setTitle(
        foundation::format("%@ %@", std::to_string(post->commentsCount().value_or(0)),
                           foundation::localizedStringForCount("SNS_POST_COMMENT_BUTTON_TEXT",
                                                               post->commentsCount().value_or(0))),
        ui::ControlStateNormal);
    Rect commentFrame = comment->frame();
    commentFrame.origin.x = like->frame().x() + like->frame().width() + 4;
    comment->setFrame(commentFrame);

    auto views = viewCountLabel();
    views->setText(
        foundation::format(foundation::localizedStringForCount("SNS_POST_VIEWS_COUNT_TEXT",
                                                               post->viewCount().value_or(0)),
                           foundation::groupedDecimal(post->viewCount().value_or(0))));
    Rect viewsFrame = views->frame();
    viewsFrame.origin.y = photoFrame.maxY() + 8;
    views->setFrame(viewsFrame);

    auto likes = likeView();
    const std::int64_t likeCount = post->likeCount().value_or(0);
    if (likeCount < 1) {
        likes->setHidden(true);
    } else {
        likes->setHidden(false);
        auto likeText = likeLabel();
        likeText->setText(foundation::format(
            foundation::localizedStringForCount("SNS_POST_LIKES_COUNT_TEXT", likeCount),
            std::to_string(likeCount)));
        likeText->sizeToFit();
        Rect likesFrame = likes->frame();
        likesFrame.origin.y = viewsFrame.y();
        likes->setFrame(likesFrame);
    }

    auto line = lineImageView();
    Rect lineFrame = line->frame();
    lineFrame.origin = {0, buttonsFrame.maxY() + 8};
    line->setFrame(lineFrame);
}

void TimelineViewCell::loadIcon(const Post& post) {
    const auto& author = post.user();
    ImageMask::loadIconIntoButton(userIconImageButton(), author ? author->iconFile() : std::nullopt,
                                  "sns_usericon_mask2.png",
                                  ImageMask::defaultUserIcon("sns_usericon_mask2.png"));
}

void TimelineViewCell::loadPhoto(const Post& post) {
    auto image = photoImageView();
    auto& loader = net::WebImageManager::sharedManager();
    const net::WebImageTarget target{image.get(), 0};
    const auto url = shownPhoto(post);
    auto progress = progressView();
    if (!url) {
        // The earlier post's photo must neither stay nor arrive late.
        loader.cancelCurrentImageLoad(target);
        image->setImage(graphics::Image());
        if (progress)
            progress->setHidden(true);
        return;
    }
    image->setImage(graphics::Image());
    if (progress)
        progress->setHidden(false);
    std::weak_ptr<ui::ImageView> weakImage = image;
    std::weak_ptr<ui::ImageView> weakBack = photoImageBackView();
    std::weak_ptr<ui::CircularProgressView> weakProgress = progress;
    loader.loadImage(
        target, *url, net::WebImageRetryFailed | net::WebImageHighPriority,
        [weakProgress](std::int64_t received, std::int64_t expected) {
            auto progress = weakProgress.lock();
            if (progress && expected > 0)
                progress->setProgress(static_cast<double>(received) / expected, true);
        },
        [weakImage, weakBack, weakProgress](const net::ImagePtr& loaded,
                                            const std::optional<foundation::Error>& error,
                                            net::WebImageCacheType, const std::string&) {
            if (auto progress = weakProgress.lock()) {
                progress->setProgress(1, true);
                progress->setHidden(true);
            }
            if (auto view = weakImage.lock(); view && loaded)
                view->setImage(*loaded);
            if (error || !loaded) {
                if (auto back = weakBack.lock())
                    back->setImage(graphics::Image());
            }
        });
}

void TimelineViewCell::pressImageViewBtn(const std::shared_ptr<ui::Button>& sender) {
    if (auto d = delegate())
        d->pressImageViewBtn(sender);
}

bool TimelineViewCell::linkLabelShouldFollowLink(ui::LinkLabel&, const std::string& url) {
    if (MentionDisplayText::isMemberOrHashtagLink(url)) {
        if (auto d = urlLinkDelegate())
            d->openURL(url);
        return false;
    }
    if (fromPostViewController_)
        UserLogManager::sharedManager().stamp("150070");
    return true;
}
