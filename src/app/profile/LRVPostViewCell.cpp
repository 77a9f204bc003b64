/*
 * Fills a post card for the profile and turns its touches into delegate calls. The constructor
 * wires the card's buttons to the press methods, setup() makes the cell the like button's
 * delegate, and setPost() then fills the text, the counts and the like button from one post. Likes
 * come back through likeButtonDidSelectOn(), which updates the shared post before the delegate
 * hears of it. heightForPost() uses the same text measurement as the label, so a row can be sized
 * before its cell exists.
 */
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

// Either text may be missing or empty; one that is not is enough to give the card its text gap.
bool hasText(const Post& post) {
    return (post.text() && !post.text()->empty()) ||
           (post.mentionText() && !post.mentionText()->empty());
}

// The measured height of the post's display text (mentions and hashtags as links).
double textHeight(const Post& post, double width) {
    const auto text = post.commentAttributedText();
    if (text.empty())
        return 0;
    // The limit of 1e6 points leaves the height practically free, so the width alone decides where
    // lines break.
    return graphics::TextLayout::measure(text, {width, 1e6}).size.height;
}

}  // namespace

// The like button is created here as an LRVLikeButton and given to the base as the card's like
// button, which is what the static cast in likeButton() relies on.
LRVPostViewCell::LRVPostViewCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : PostCardCell(PostCardStyle::profile(), style, reuseIdentifier,
                   std::make_shared<LRVLikeButton>(ui::Rect())) {
    userIconImageButton()->addTarget(this, &LRVPostViewCell::pressUserIconImageButton,
                                     ui::ControlEventTouchUpInside);
    photoImageBtn()->addTarget(this, &LRVPostViewCell::pressPhotoImageButton,
                               ui::ControlEventTouchUpInside);
    likeCountButton()->addTarget(this, &LRVPostViewCell::pressLikeUsersButton,
                                 ui::ControlEventTouchUpInside);
    commentButton()->addTarget(this, &LRVPostViewCell::pressCommentButton,
                               ui::ControlEventTouchUpInside);
    menuButton()->addTarget(this, &LRVPostViewCell::pressMenuButton, ui::ControlEventTouchUpInside);
}

std::shared_ptr<LRVLikeButton> LRVPostViewCell::likeButton() const {
    return std::static_pointer_cast<LRVLikeButton>(cardLikeButton());
}

// The fixed part is 375 + 62 + 16 = 453 points. A post without text takes just that; one with a
// 40-point text takes 493 plus kTextGap.
double LRVPostViewCell::heightForPost(const Post& post, double withWidth) {
    return textHeight(post, withWidth) + (hasText(post) ? kTextGap : 0) + kFixedHeight;
}

void LRVPostViewCell::awakeFromNib() {
    ui::TableViewCell::awakeFromNib();
    setup();
}

// The constructor does not run this. Until awakeFromNib() or a direct call does, the like button
// has no link to this cell and its reports do not arrive here.
void LRVPostViewCell::setup() {
    setUpCard(self<LRVPostViewCell>());
    if (auto like = likeButton()) {
        like->setBackgroundImageResizeInsets({0, 30, 0, 10});
        like->setDelegate(self<LRVPostViewCell>());
        like->setAdjustsImageWhenHighlighted(false);
        like->setUp();
    }
}

void LRVPostViewCell::setPost(const std::shared_ptr<Post>& post) {
    // A null post still reaches the card, but the steps after the check read the post and are
    // skipped.
    setCardPost(post);
    if (!post)
        return;
    setPostComment(*post);
    // A view count of 12 reads "12Views", and a missing one "0Views".
    showPost(*post, hasText(*post),
             foundation::format("%@Views", std::to_string(post->viewCount().value_or(0))));
    likeButton()->setPost(post);
}

void LRVPostViewCell::setPostComment(const Post& post) {
    auto text = commentTextLabel();
    text->setAttributedText(post.commentAttributedText());
    text->setEnabledTextCheckingTypes(ui::LinkLabel::TextCheckingTypeLink);
    // This agrees with the row's height as long as heightForPost() is asked with kTextWidth too.
    // The label keeps its origin; only its size changes.
    const double height = textHeight(post, kTextWidth);
    ui::Rect frame = text->frame();
    frame.size = {kTextWidth, height};
    text->setFrame(frame);
}

void LRVPostViewCell::pressPhotoImageButton() {
    if (auto d = delegate())
        d->postViewCellDidSelectPost(post());
}

void LRVPostViewCell::pressUserIconImageButton() {
    // Unlike the other presses, this one reads the post for its user, so it needs a post as well
    // as a delegate.
    if (auto d = delegate(); d && post())
        d->postViewCellDidSelectUser(post()->user());
}

void LRVPostViewCell::pressCommentButton() {
    if (auto d = delegate())
        d->postViewCellDidSelectCommentButton(post());
}

void LRVPostViewCell::pressMenuButton() {
    if (auto d = delegate())
        d->postViewCellDidSelectOtherMenu(post());
}

void LRVPostViewCell::pressLikeUsersButton() {
    if (auto d = delegate())
        d->postViewCellDidSelectLikeUsers(*this, post());
}

void LRVPostViewCell::pressCommentUsersButton() {
    if (auto d = delegate())
        d->postViewCellDidSelectCommentUsers(*this, post());
}

void LRVPostViewCell::likeButtonNeedsLogin(LRVLikeButton& button, bool selectOn) {
    // The post stays as it is here: nothing has been accepted yet, and the delegate gets the
    // button and the wanted state to carry on with.
    if (auto d = delegate())
        d->postViewCell(*this, button.self<LRVLikeButton>(), selectOn);
}

void LRVPostViewCell::likeButtonDidSelectOn(LRVLikeButton&, bool on) {
    if (!post())
        return;
    // Only a real change moves the count: an answer that repeats the state leaves it.
    if (post()->liked() != on) {
        post()->setLiked(on);
        // From 4 likes, a like gives 5 and an unlike 3. The lower bound keeps an unlike at a
        // missing or zero count from showing -1.
        const std::int64_t count = post()->likeCount().value_or(0) + (on ? 1 : -1);
        post()->setLikeCount(std::max<std::int64_t>(0, count));
        // Only a new like is announced, not an unlike. An identifier that is missing is left out
        // of the info, so observers must not count on either key.
        if (on) {
            Json info = Json::object();
            if (post()->user() && post()->user()->identifier())
                info["userIdentifier"] = *post()->user()->identifier();
            if (post()->identifier())
                info["postIdentifier"] = *post()->identifier();
            foundation::NotificationCenter::defaultCenter().post(
                LRVLogUserStatusViewDidLikeNotification, nullptr, info);
        }
    }
    // The delegate is told even when the answer repeated the state, so it must not take the call
    // as proof that the count moved.
    if (auto d = delegate())
        d->postViewCellDidChangeLike(*this, on);
}

// Returns false for links handled here, mentions and hashtags, and true to let the label follow
// the link. "id42" reports user 42, and "%23cat" reports the hashtag "#cat" with its mark.
bool LRVPostViewCell::linkLabelShouldFollowLink(ui::LinkLabel&, const std::string& url) {
    auto d = delegate();
    if (url.rfind("id", 0) == 0) {
        std::string digits = url;
        for (auto at = digits.find("id"); at != std::string::npos; at = digits.find("id"))
            digits.erase(at, 2);
        // std::stoll throws when no number can be read or it is too large, as for a bare "id". The
        // tap then reports nothing, and the link is still not followed.
        try {
            if (d)
                d->postViewCellDidSelectMentionUserIdentifier(std::stoll(digits));
        } catch (const std::exception&) {
        }
        return false;
    }
    // Hashtags are compared after decoding, since the mark may arrive percent-encoded; a link that
    // cannot be decoded is compared as it is. The second pattern is the full-width number sign in
    // UTF-8.
    const std::string decoded = foundation::percentEncoding::decoded(url).value_or(url);
    if (decoded.rfind("#", 0) == 0 || decoded.rfind("\xEF\xBC\x83", 0) == 0) {
        if (d)
            d->postviewCellDidSelectHashtag(decoded);
        return false;
    }
    return true;
}
