/*
 * Draws a post as a table card: author, time, text, photo, counts and buttons, with its measures
 * taken from a PostCardStyle. The constructor builds the views once, setUpCard gives them their
 * fixed behaviour, and showPost fills them for each post. Positions below the text are worked out
 * from the text label's frame, so that label must have its final height before showPost runs. The
 * photo loads asynchronously, and its handlers hold the views weakly.
 */
#include "app/social/PostCardCell.h"

#include <algorithm>

#include "app/service/MentionDisplayText.h"
#include "app/service/Post.h"
#include "app/service/User.h"
#include "app/support/NSObject+Comments.h"
#include "app/uikit/UIColor+LirvaneColor.h"
#include "app/uikit/UIImage+ImageMask.h"
#include "app/uikit/UILabel+LRVUtilities.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Localization.h"
#include "platform/graphics/Image.h"
#include "platform/net/WebImageManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/CircularProgressView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LinkLabel.h"

namespace {

using graphics::Color;
using graphics::Font;
using ui::Rect;

constexpr double kWidth = PostCardStyle::kCardWidth;
constexpr double kButtonsHeight = 36;
constexpr double kLineHeight = 8;
constexpr double kProgressSize = 62;

Color greyText() {
    return Color::white(0.6);
}

std::shared_ptr<ui::Label> cardLabel(const Rect& frame, const Font& font, const Color& colour) {
    auto made = std::make_shared<ui::Label>(frame);
    made->setFont(font);
    made->setTextColor(colour);
    made->setBackgroundColor(Color::clear());
    return made;
}

std::shared_ptr<ui::Button> cardButton(const Rect& frame, const std::string& accessibility) {
    auto made = std::make_shared<ui::Button>(frame);
    made->setAccessibilityLabel(accessibility);
    return made;
}

// The photo entry a card shows: the second one, when it is an address.
std::optional<std::string> shownPhoto(const Post& post) {
    // Each step guards the next: no list, a list with one entry, a null entry and an empty address
    // all mean that the card has no photo.
    const auto& photos = post.photos();
    if (!photos || photos->size() < 2 || !(*photos)[1] || (*photos)[1]->empty())
        return std::nullopt;
    return (*photos)[1];
}

}  // namespace

// The height follows from the layout with no text and no gap: text top 56, photo view 312, then 84
// down to the end of the separator line, which makes 452. Changing a measure here or an offset in
// showPost means changing this sum too.
PostCardStyle PostCardStyle::timeline() {
    PostCardStyle style;
    style.margin = 8;
    style.headerTop = 10;
    style.nameWidth = 180;
    style.timeWidth = 62;
    style.timeRightAligned = true;
    style.nameButton = true;
    style.textTop = 56;
    style.photoViewHeight = 312;
    style.likedColour = Color(0.87, 0.33, 0.44, 1);
    style.iconMask = "sns_usericon_mask2.png";
    style.separatorLine = true;
    style.heightWithoutText = 452;
    return style;
}

// This style has neither a name button nor a separator line, so those two views are not created
// and code that uses them must expect null. The height comes to 453.
PostCardStyle PostCardStyle::profile() {
    PostCardStyle style;
    style.margin = 10;
    style.headerTop = 8;
    style.nameWidth = 170;
    style.timeWidth = 60;
    style.timeRightAligned = false;
    style.nameButton = false;
    style.textTop = 52;
    style.photoViewHeight = 300;
    style.likedColour = LirvaneColor::lirvaneColorForBrandPinkColor();
    style.iconMask = "sns_usericon_mask.png";
    style.separatorLine = false;
    style.heightWithoutText = 375 + 62 + 16;
    return style;
}

// The views from the photo down get provisional vertical positions here; showPost moves them once
// the text height is known. A caller may pass its own like button, which then gets the card's
// frame, font and insets.
PostCardCell::PostCardCell(const PostCardStyle& style, ui::TableViewCellStyle cellStyle,
                           const std::string& reuseIdentifier,
                           std::shared_ptr<ui::Button> likeButton)
    : ui::TableViewCell(cellStyle, reuseIdentifier), style_(style) {
    const double margin = style_.margin;
    const double top = style_.headerTop;
    // The photo is a square as wide as the text, so the two share their left and right edges.
    const double photoSize = style_.textWidth();
    setFrame({0, 0, kWidth, style_.heightWithoutText});
    setBackgroundColor(Color::white());
    auto content = contentView();

    auto icon = cardButton({10, top, 36, 36}, "Author icon");
    content->addSubview(icon);
    userIconImageButton_ = icon;
    auto name = cardLabel({54, top + 8, style_.nameWidth, 20}, Font::boldSystemFont(14),
                          Color::rgb255(58, 58, 64));
    LRVUtilities::fitMemberName(*name);
    content->addSubview(name);
    userNameLabel_ = name;
    if (style_.nameButton) {
        // Added after the label so that it lies over it and takes the touches. It reaches 4 above
        // and 4 below the label's 20, which gives a taller touch area.
        auto nameButton = cardButton({54, top + 4, style_.nameWidth, 28}, "Author name");
        content->addSubview(nameButton);
        userNameButton_ = nameButton;
    }
    // The x of 250 and the width are only a start: setDate fits the label to its text and moves it
    // to the right edge.
    auto time =
        cardLabel({250, top + 12, style_.timeWidth, 12}, Font::boldSystemFont(10), greyText());
    if (style_.timeRightAligned)
        time->setTextAlignment(graphics::TextAlignment::Right);
    content->addSubview(time);
    timeLabel_ = time;
    auto clock = std::make_shared<ui::ImageView>(Rect(231, top + 10, 15, 15));
    clock->setImage(graphics::Image::named("sns_img_clock.png"));
    content->addSubview(clock);
    clockImageView_ = clock;

    // Zero lines means no limit. The height starts at 0, and showPost only reads this frame, so
    // the text and its height have to be set before it.
    auto text = std::make_shared<ui::LinkLabel>(Rect(margin, style_.textTop, photoSize, 0));
    text->setNumberOfLines(0);
    text->setFont(MentionDisplayText::textFont());
    content->addSubview(text);
    commentTextLabel_ = text;

    auto photo =
        std::make_shared<ui::View>(Rect(0, style_.textTop, kWidth, style_.photoViewHeight));
    content->addSubview(photo);
    photoView_ = photo;
    // Lies behind the image view with the same frame, so its grey shows while no photo is set.
    auto back = std::make_shared<ui::ImageView>(Rect(margin, 0, photoSize, photoSize));
    back->setBackgroundColor(Color::rgb255(238, 238, 240));
    photo->addSubview(back);
    photoImageBackView_ = back;
    auto image = std::make_shared<ui::ImageView>(Rect(margin, 0, photoSize, photoSize));
    image->setContentMode(ui::ContentMode::ScaleAspectFill);
    // Aspect fill lets a photo that isn't square overflow the frame; clipping keeps it off the
    // views around it.
    image->setClipsToBounds(true);
    photo->addSubview(image);
    photoImageView_ = image;
    auto photoButton = cardButton({margin, 0, photoSize, photoSize}, "Photo");
    photo->addSubview(photoButton);
    photoImageBtn_ = photoButton;

    const double likesWidth = kWidth - 160 - margin;
    auto views = cardLabel({margin, 0, 150, 16}, Font::systemFont(11), greyText());
    content->addSubview(views);
    viewCountLabel_ = views;
    auto likes = std::make_shared<ui::View>(Rect(160, 0, likesWidth, 16));
    content->addSubview(likes);
    likeView_ = likes;
    auto likeText = cardLabel({0, 0, likesWidth, 16}, Font::boldSystemFont(11), style_.likedColour);
    likes->addSubview(likeText);
    likeLabel_ = likeText;
    // Covers the like label inside the same parent, so hiding likeView takes away the text and its
    // button together.
    auto likeCount = cardButton({0, 0, likesWidth, 16}, "Likers");
    likes->addSubview(likeCount);
    likeCountButton_ = likeCount;

    auto buttons = std::make_shared<ui::View>(Rect(0, 0, kWidth, kButtonsHeight));
    content->addSubview(buttons);
    buttonsView_ = buttons;
    if (!likeButton)
        likeButton = std::make_shared<ui::Button>(Rect());
    likeButton->setFrame({margin, 4, 80, 28});
    likeButton->setAccessibilityLabel("Like");
    likeButton->titleLabel()->setFont(Font::boldSystemFont(12));
    likeButton->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Left);
    // The title starts after the heart drawn at the background's left.
    likeButton->setContentEdgeInsets({0, 30, 0, 8});
    buttons->addSubview(likeButton);
    likeButton_ = likeButton;
    // Starts 4 after the like button: with a margin of 8, that button spans 8 to 88 and this one
    // begins at 92. showPost keeps the same gap when the like button's width changes.
    auto comment = cardButton({margin + 84, 4, 110, 28}, "Comment");
    comment->titleLabel()->setFont(Font::boldSystemFont(12));
    comment->setTitleColor(greyText(), ui::ControlStateNormal);
    comment->layer().setCornerRadius(9);
    comment->layer().setBorderWidth(1);
    comment->layer().setBorderColor(Color::rgb255(221, 221, 224));
    buttons->addSubview(comment);
    commentButton_ = comment;
    auto menu = cardButton({kWidth - margin - 35, 8, 35, 20}, "Post menu");
    menu->setImage(graphics::Image::named("btn_other.png"), ui::ControlStateNormal);
    buttons->addSubview(menu);
    menuButton_ = menu;

    if (style_.separatorLine) {
        auto line = std::make_shared<ui::ImageView>(Rect(0, 0, kWidth, kLineHeight));
        line->setBackgroundColor(Color::rgb255(238, 238, 240));
        content->addSubview(line);
        lineImageView_ = line;
    }
}

// Can be called again on the same cell: the settings are simply set anew, and the progress view is
// added only when there is none yet. The comment title has no count until showPost sets one.
void PostCardCell::setUpCard(const std::shared_ptr<ui::LinkLabelDelegate>& links) {
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    if (auto text = commentTextLabel()) {
        text->setLinkUnderlineStyle(graphics::UnderlineStyle::Single);
        text->setLinkColor(LirvaneColor::lirvaneColorForBrandPinkColor());
        text->setEnabledTextCheckingTypes(ui::LinkLabel::TextCheckingTypeLink);
        text->setDelegate(links);
    }
    if (auto comment = commentButton())
        comment->setTitle(foundation::localizedString("SNS_POST_COMMENT_BUTTON_TEXT"),
                          ui::ControlStateNormal);
    auto image = photoImageView();
    if (!progressView() && image) {
        auto progress =
            std::make_shared<ui::CircularProgressView>(Rect(0, 0, kProgressSize, kProgressSize));
        progress->setRoundedCorners(false);
        const Rect bounds = image->bounds();
        // The ring is a child of the image view, so its centre is taken from the image's bounds,
        // not its frame, which carries the margin offset.
        progress->setCenter({bounds.width() / 2, bounds.height() / 2});
        progress->setHidden(true);
        image->addSubview(progress);
        progressView_ = progress;
    }
}

// Needs the comment label already laid out for this post. Each value that depends on the post is
// set again, because a reused cell still holds those of the post before.
void PostCardCell::showPost(const Post& post, bool gapUnderText, const std::string& viewsText) {
    const auto& author = post.user();
    userNameLabel()->setText(author ? author->displayName() : std::nullopt);
    setDate(post.created());
    setUserIconImage(author);

    auto photo = photoView();
    Rect photoFrame = photo->frame();
    photoFrame.origin.y = commentTextLabel()->frame().maxY() + (gapUnderText ? kTextGap : 0);
    photo->setFrame(photoFrame);
    // An earlier load leaves the ring at 1, so it goes back to 0 before setPhotoImageWithPost
    // shows it again.
    if (auto progress = progressView())
        progress->setProgress(0);
    setPhotoImageWithPost(post);

    auto buttons = buttonsView();
    Rect buttonsFrame = buttons->frame();
    // Measured from the photo view's bottom: the view count takes 8 to 24, the buttons 32 to 68,
    // and the separator line, where there is one, 76 to 84.
    buttonsFrame.origin.y = photoFrame.maxY() + 32;
    buttons->setFrame(buttonsFrame);

    auto comment = commentButton();
    comment->setTitle(
        foundation::format("%@ %@", std::to_string(post.commentsCount().value_or(0)),
                           foundation::localizedStringForCount("SNS_POST_COMMENT_BUTTON_TEXT",
                                                               post.commentsCount().value_or(0))),
        ui::ControlStateNormal);
    // Read from the like button's current frame, so a change to its width has to be made before
    // this point to be followed here.
    Rect commentFrame = comment->frame();
    commentFrame.origin.x = cardLikeButton()->frame().maxX() + 4;
    comment->setFrame(commentFrame);

    auto views = viewCountLabel();
    views->setText(viewsText);
    Rect viewsFrame = views->frame();
    viewsFrame.origin.y = photoFrame.maxY() + 8;
    views->setFrame(viewsFrame);

    auto likes = likeView();
    const std::int64_t likeCount = post.likeCount().value_or(0);
    // Set in both directions, since a reused cell may have been hidden for its last post. With no
    // likes, the old text and position stay behind in the hidden view.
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

    if (auto line = lineImageView()) {
        Rect lineFrame = line->frame();
        lineFrame.origin = {0, buttonsFrame.maxY() + 8};
        line->setFrame(lineFrame);
    }
}

// Lays the header out from right to left, since the time's width depends on its text. In a cell
// 320 wide with margin 8 and a time 40 wide, the time starts at 272, the 15-wide clock at 253, and
// the name gets 191 from its start at 54. A missing date gives an empty text, and the rest is
// still placed.
void PostCardCell::setDate(std::optional<double> created) {
    const double margin = style_.margin;
    auto time = timeLabel();
    time->setText(created ? Comments::dateStringWithDateString(*created) : std::string());
    time->sizeToFit();
    Rect timeFrame = time->frame();
    timeFrame.origin.x = bounds().width() - timeFrame.width() - margin;
    time->setFrame(timeFrame);
    auto clock = clockImageView();
    Rect clockFrame = clock->frame();
    clockFrame.origin.x = timeFrame.x() - clockFrame.width() - margin / 2;
    clock->setFrame(clockFrame);
    auto name = userNameLabel();
    Rect nameFrame = name->frame();
    // A long time on a narrow cell could leave less than nothing for the name; the width then
    // stops at 0 instead of going negative.
    nameFrame.size.width = std::max(0.0, clockFrame.x() - margin - nameFrame.x());
    name->setFrame(nameFrame);
}

// A missing author or icon file still leaves the default icon, made with the same mask as a loaded
// one so that the shape stays the same.
void PostCardCell::setUserIconImage(const std::shared_ptr<User>& user) {
    ImageMask::loadIconIntoButton(userIconImageButton(), user ? user->iconFile() : std::nullopt,
                                  style_.iconMask, ImageMask::defaultUserIcon(style_.iconMask));
}

void PostCardCell::setPhotoImageWithPost(const Post& post) {
    auto image = photoImageView();
    auto& loader = net::WebImageManager::sharedManager();
    // The load is tied to this image view and slot 0. Cancelling and loading must use the same
    // target, or the cancel would miss the earlier load.
    const net::WebImageTarget target{image.get(), 0};
    const auto url = shownPhoto(post);
    auto progress = progressView();
    // A new post cancels the earlier post's load, so its photo never lands here late.
    loader.cancelCurrentImageLoad(target);
    // Cleared at once, so a reused cell doesn't show the earlier post's photo while the new one
    // loads or when there is none.
    image->setImage(graphics::Image());
    if (!url) {
        if (progress)
            progress->setHidden(true);
        return;
    }
    if (progress)
        progress->setHidden(false);
    // The load can outlast the cell. Weak pointers keep it from holding the views alive, and each
    // handler checks that its view still exists.
    std::weak_ptr<ui::ImageView> weakImage = image;
    std::weak_ptr<ui::ImageView> weakBack = photoImageBackView();
    std::weak_ptr<ui::CircularProgressView> weakProgress = progress;
    loader.loadImage(
        target, *url, net::WebImageRetryFailed | net::WebImageHighPriority,
        [weakProgress](std::int64_t received, std::int64_t expected) {
            auto progress = weakProgress.lock();
            // Without a known total there is no ratio, so the ring stays where it is. The cast
            // avoids integer division: 50 of 200 gives 0.25, not 0.
            if (progress && expected > 0)
                progress->setProgress(static_cast<double>(received) / expected, true);
        },
        [weakImage, weakBack, weakProgress](const net::ImagePtr& loaded,
                                            const std::optional<foundation::Error>& error,
                                            net::WebImageCacheType, const std::string&) {
            // Runs on failure as well as on success, so the ring doesn't stay over a photo that
            // never came.
            if (auto progress = weakProgress.lock()) {
                progress->setProgress(1, true);
                progress->setHidden(true);
            }
            if (auto view = weakImage.lock(); view && loaded)
                view->setImage(*loaded);
            // After a failed load the back view holds no image, and its grey background fills the
            // photo's place.
            if (error || !loaded) {
                if (auto back = weakBack.lock())
                    back->setImage(graphics::Image());
            }
        });
}
