/*
 * Fills the timeline's post card and measures how high its row must be. Showing and measuring
 * share layOutText, so the height given to the table matches the text laid out in the cell. Photo
 * taps and member or hashtag links go out through weakly held delegates, while other links are
 * left to the label to follow.
 */
#include "app/timeline/TimelineViewCell.h"

#include "app/service/MentionDisplayText.h"
#include "app/service/Post.h"
#include "app/timeline/TimelineViewCellDelegate.h"
#include "app/uikit/URLLinkDelegate.h"
#include "app/usage/UsageLogPort.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace {

using graphics::Color;

Color greyText() {
    return Color::white(0.6);
}

}  // namespace

TimelineViewCell::TimelineViewCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier,
                                   std::shared_ptr<UsageLogPort> log)
    : PostCardCell(PostCardStyle::timeline(), style, reuseIdentifier,
                   std::make_shared<ui::Button>(ui::Rect())),
      log_(std::move(log)) {
    // The photo is the one button wired to the cell itself, which passes the tap on to its
    // delegate; the screen wires the others.
    photoImageBtn()->addTarget(this, &TimelineViewCell::pressImageViewBtn,
                               ui::ControlEventTouchUpInside);
}

void TimelineViewCell::awakeFromNib() {
    ui::TableViewCell::awakeFromNib();
    setUpCard(self<TimelineViewCell>());
    for (const auto& exclusive : {userNameButton(), userIconImageButton(), menuButton(),
                                  photoImageBtn(), commentButton(), likeCountButton()}) {
        if (exclusive)
            exclusive->setExclusiveTouch(true);
    }
    fromPostViewController_ = false;
    if (auto like = likeButton())
        like->setTitle(foundation::localizedString("SNS_POST_LIKE_BUTTON_TEXT"),
                       ui::ControlStateNormal);
}

void TimelineViewCell::styleLikeButton(ui::Button& button, bool liked) {
    const auto background = graphics::Image::named(liked ? "btn_like_on.png" : "btn_like.png")
                                .resizableImage({0, 30, 0, 10});
    const Color colour = liked ? PostCardStyle::timeline().likedColour : greyText();
    // Setting both states alike keeps the button from changing its look while it is pressed.
    for (unsigned state : {ui::ControlStateNormal, ui::ControlStateHighlighted}) {
        button.setBackgroundImage(background, state);
        button.setTitleColor(colour, state);
    }
}

// Fixes the width, asks for the height with a practically unlimited 1e6 to fill, then gives the
// label exactly that height.
double TimelineViewCell::layOutText() {
    auto text = commentTextLabel();
    const double top = cardStyle().textTop;
    const double margin = cardStyle().margin;
    text->setFrame({margin, top, kTextWidth, 0});
    const auto size = text->sizeThatFits({kTextWidth, 1e6});
    text->setFrame({margin, top, kTextWidth, size.height});
    return size.height;
}

// Measuring replaces the text in this cell's own label, so a cell that is on screen should not be
// used to measure another post.
float TimelineViewCell::getPostTextLabelHeight(const Post& post) {
    commentTextLabel()->setAttributedText(post.commentAttributedText());
    return static_cast<float>(layOutText());
}

// The gap counts only when there is text or mention text. A text 40 high gives 40 + kTextGap +
// 452; with both empty the gap drops out.
double TimelineViewCell::heightForPost(const Post& post) {
    const bool hasText = (post.text() && !post.text()->empty()) ||
                         (post.mentionText() && !post.mentionText()->empty());
    return getPostTextLabelHeight(post) + (hasText ? kTextGap : 0) + kHeightWithoutText;
}

void TimelineViewCell::setPost(const std::shared_ptr<Post>& post,
                               const ui::IndexPath& withIndexPath, bool withCommentVisible) {
    // A null post still reaches the card, but the text and buttons below keep what they had.
    setCardPost(post);
    if (!post)
        return;
    auto text = commentTextLabel();
    const auto attributed = post->commentAttributedText();
    text->setAttributedText(attributed);
    text->setEnabledTextCheckingTypes(ui::LinkLabel::TextCheckingTypeLink);
    layOutText();

    // The view count is used twice, to choose the singular or plural wording and to fill in the
    // digits; a missing count is shown as 0.
    showPost(*post, !attributed.empty(),
             foundation::format(foundation::localizedStringForCount("SNS_POST_VIEWS_COUNT_TEXT",
                                                                    post->viewCount().value_or(0)),
                                foundation::groupedDecimal(post->viewCount().value_or(0))));

    auto like = likeButton();
    styleLikeButton(*like, post->liked());
    // A reused cell may come with touches switched off, so they are switched on again for each
    // post.
    like->setUserInteractionEnabled(true);
    like->setTitle(
        foundation::format("%@", foundation::localizedString("SNS_POST_LIKE_BUTTON_TEXT")),
        ui::ControlStateNormal);
    auto comment = commentButton();
    comment->setTag(withIndexPath.row);
    comment->setHidden(!withCommentVisible);
    comment->setUserInteractionEnabled(withCommentVisible);
}

void TimelineViewCell::pressImageViewBtn(const std::shared_ptr<ui::Button>& sender) {
    if (auto d = delegate())
        d->pressImageViewBtn(sender);
}

bool TimelineViewCell::linkLabelShouldFollowLink(ui::LinkLabel&, const std::string& url) {
    // Returning false keeps the label from opening such a link itself, even when no delegate is
    // left to take it.
    if (MentionDisplayText::isMemberOrHashtagLink(url)) {
        if (auto d = urlLinkDelegate())
            d->openURL(url);
        return false;
    }
    // The stamp is made only for a cell marked as shown by the single post screen, and only when a
    // log was given.
    if (fromPostViewController_ && log_)
        log_->stamp(UsageEvent::PostURLTapped, Json(nullptr));
    return true;
}
