/*
 * Builds and fills the table row for one comment. The constructor makes the subviews once and puts
 * them into the content view, and the cell itself refers to them weakly. awakeFromNib then sets
 * the like title, the exclusive touches and the link handling, so links reach the cell's own check
 * only after it has run. setComment fills the row top down: name and date share one line, the text
 * is laid out, the like controls move under it, and the icon arrives at once or through a
 * callback. heightForComment measures with the same text layout, so the row height and the shown
 * text follow one rule.
 */
#include "app/timeline/PostCommentCell.h"

#include <algorithm>

#include "app/service/Comment.h"
#include "app/service/MentionDisplayText.h"
#include "app/service/User.h"
#include "app/timeline/PostViewButton.h"
#include "app/timeline/TimelinePictures.h"
#include "app/uikit/UIColor+LirvaneColor.h"
#include "app/uikit/UIImage+ImageMask.h"
#include "app/uikit/UILabel+LRVUtilities.h"
#include "app/uikit/URLLinkDelegate.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/PercentEncoding.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace {

using graphics::Color;
using graphics::Font;
using ui::Rect;

constexpr double kTextLeft = 55;
constexpr double kTextTop = 26;
// The text starts at 26 and this strip of 23 follows it, which leaves 4 of the row's 53 fixed
// points free at the bottom.
constexpr double kLikeViewHeight = 23;
constexpr double kNameDateGap = 10;

Color likedColour() {
    return Color(0.87, 0.33, 0.44, 1);
}

// Also the colour of the date, so a change here shows in both places.
Color notLikedColour() {
    return Color::white(0.6);
}

}  // namespace

PostCommentCell::PostCommentCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier,
                                 std::shared_ptr<TimelinePictures> pictures)
    : ui::TableViewCell(style, reuseIdentifier), pictures_(std::move(pictures)) {
    setFrame({0, 0, 320, kHeightWithoutText});
    setBackgroundColor(Color::white());
    auto content = contentView();
    // Each subview goes into the content view before its local pointer ends, because the member
    // set from it is weak and does not keep it alive.
    auto icon = std::make_shared<ui::Button>(Rect(15, 10, 25, 25));
    icon->setAccessibilityLabel(std::string("Commenter icon"));
    content->addSubview(icon);
    iconImageButton_ = icon;
    auto name = std::make_shared<ui::Label>(Rect(kTextLeft, 8, 150, 16));
    name->setFont(Font::boldSystemFont(12));
    name->setTextColor(Color::rgb255(58, 58, 64));
    LRVUtilities::fitMemberName(*name);
    content->addSubview(name);
    userNameLabel_ = name;
    // Added after the label and covering it (4 to 26 against the label's 8 to 24), so the button
    // takes the taps on the name.
    auto nameButton = std::make_shared<ui::Button>(Rect(kTextLeft, 4, 150, 22));
    nameButton->setAccessibilityLabel(std::string("Commenter name"));
    content->addSubview(nameButton);
    userNameButton_ = nameButton;
    auto date = std::make_shared<ui::Label>(Rect(kTextLeft + 160, 10, 90, 12));
    date->setFont(Font::systemFont(10));
    date->setTextColor(notLikedColour());
    content->addSubview(date);
    dateLabel_ = date;
    // The height is 0 until layOutText has measured a comment; zero lines means no limit on the
    // number of lines.
    auto text = std::make_shared<ui::LinkLabel>(Rect(kTextLeft, kTextTop, kTextWidth, 0));
    text->setNumberOfLines(0);
    text->setFont(MentionDisplayText::textFont());
    content->addSubview(text);
    commentLabel_ = text;

    // The controls below are placed relative to this view, so setComment moves them all by
    // changing its y alone.
    auto likes = std::make_shared<ui::View>(Rect(kTextLeft, kTextTop, kTextWidth, kLikeViewHeight));
    content->addSubview(likes);
    likeView_ = likes;
    auto like = std::make_shared<PostViewButton>(Rect(0, 2, 60, 18));
    like->titleLabel()->setFont(Font::boldSystemFont(10));
    like->setAccessibilityLabel(std::string("Like comment"));
    likes->addSubview(like);
    likeButton_ = like;
    // The x values of this button and of the count are provisional; awakeFromNib sets them from
    // the like button's right edge.
    auto mini = std::make_shared<ui::Button>(Rect(64, 5, 12, 12));
    mini->setImage(graphics::Image::named("btn_like03.png"), ui::ControlStateNormal);
    likes->addSubview(mini);
    miniLikeButton_ = mini;
    auto count = std::make_shared<ui::Label>(Rect(79, 5, 40, 12));
    count->setFont(Font::boldSystemFont(10));
    count->setTextColor(likedColour());
    likes->addSubview(count);
    likeCountLabel_ = count;
    // Added last and spanning 62 to 122, so it lies over the count and most of the small heart and
    // takes the taps there.
    auto list = std::make_shared<ui::Button>(Rect(62, 0, 60, 22));
    list->setAccessibilityLabel(std::string("Comment likers"));
    likes->addSubview(list);
    commentLikeListButton_ = list;
}

void PostCommentCell::awakeFromNib() {
    ui::TableViewCell::awakeFromNib();
    // Exclusive touch keeps two of these controls from being pressed at the same moment.
    for (const auto& exclusive : {std::static_pointer_cast<ui::View>(likeButton()),
                                  std::static_pointer_cast<ui::View>(miniLikeButton()),
                                  std::static_pointer_cast<ui::View>(commentLabel()),
                                  std::static_pointer_cast<ui::View>(commentLikeListButton()),
                                  std::static_pointer_cast<ui::View>(userNameButton())})
        exclusive->setExclusiveTouch(true);
    auto like = likeButton();
    // A title on the like button marks the cell as set up, so a repeated call leaves the insets,
    // frames, link settings and delegate as they are.
    if (like->titleForState(ui::ControlStateNormal))
        return;
    const std::string title = foundation::localizedString("SNS_POST_LIKE_BUTTON_TEXT");
    like->setTitle(title, ui::ControlStateNormal);
    // The right inset is minus the title's width in the button's own font, so it follows the
    // localized text. The constructor has to set that font before this measurement.
    like->setImageEdgeInsets(
        {0, 0, 0, -graphics::TextLayout::sizeOfLine(title, like->titleLabel()->font()).width});
    like->setTitleEdgeInsets({0, 5, 0, 0});
    auto mini = miniLikeButton();
    Rect miniFrame = mini->frame();
    // With the constructor's frames the like button ends at 60, so the small heart moves from 64
    // to 60, ends at 72, and the count starts at 75.
    miniFrame.origin.x = like->frame().maxX();
    mini->setFrame(miniFrame);
    auto count = likeCountLabel();
    Rect countFrame = count->frame();
    countFrame.origin.x = miniFrame.maxX() + 3;
    count->setFrame(countFrame);
    auto text = commentLabel();
    text->setLinkColor(LirvaneColor::lirvaneColorForBrandPinkColor());
    text->setLinkUnderlineStyle(graphics::UnderlineStyle::Single);
    text->setLineBreakMode(graphics::LineBreakMode::CharWrap);
    text->setEnabledTextCheckingTypes(ui::LinkLabel::TextCheckingTypeLink);
    // The cell hands out a shared pointer to itself here, which it cannot do while still under
    // construction, so this step cannot move into the constructor.
    text->setDelegate(self<PostCommentCell>());
}

// Fits the text to 255 points of width, with 1e6 standing for unlimited height, and gives the
// label the resulting frame. Both measuring and showing go through here, so measuring also
// replaces the label's text and frame.
double PostCommentCell::layOutText(const graphics::AttributedString& text) {
    auto label = commentLabel();
    label->setAttributedText(text);
    const auto size = label->sizeThatFits({kTextWidth, 1e6});
    label->setFrame({kTextLeft, kTextTop, kTextWidth, size.height});
    return size.height;
}

float PostCommentCell::getCommentTextlabelHeight(const Comment& comment) {
    return static_cast<float>(layOutText(MentionDisplayText::commentAttributedText(comment)));
}

// The four numbers add up to 53, the value of kHeightWithoutText, and have to change together with
// it. A text 30 points high gives a row of 83.
double PostCommentCell::heightForComment(const Comment& comment) {
    return getCommentTextlabelHeight(comment) + 16 + 15 + 18 + 4;
}

void PostCommentCell::setComment(const std::shared_ptr<Comment>& comment,
                                 const ui::IndexPath& withIndexPath) {
    // Stored before anything else because the icon callback compares indexPath_ with the path it
    // was asked for. With a null comment nothing more happens, and the subviews keep what they
    // showed.
    comment_ = comment;
    indexPath_ = withIndexPath;
    if (!comment)
        return;
    const auto& author = comment->user();
    auto name = userNameLabel();
    name->setText(author ? author->displayName() : std::nullopt);
    // Takes the name back to its natural width, since a reused cell still has the width cut for
    // its previous row.
    name->sizeToFit();
    auto date = dateLabel();
    std::string dateText;
    // A comment without a creation date gets a blank label instead of the date left by the
    // previous row.
    if (comment->created()) {
        foundation::DateFormatter formatter;
        formatter.setDateFormat("yyyy/MM/dd HH:mm");
        dateText = formatter.stringFromDate(*comment->created());
    }
    date->setText(dateText);
    date->sizeToFit();
    // The date stays whole within the row after the name: a name too long for both is cut.
    Rect nameFrame = name->frame();
    Rect dateFrame = date->frame();
    // The right edge shared by the text and the name line: 55 + 255 = 310.
    const double rowEnd = kTextLeft + kTextWidth;
    // The name gets at most what the date and the gap leave. With a date 80 wide that is 310 - 10
    // - 80 - 55 = 165, so a name of 200 is cut to 165 and the date runs from 230 to 310, while a
    // name of 60 stays whole and the date starts at 125. The lower bound of 0 keeps a very wide
    // date from giving a negative width.
    nameFrame.size.width = std::max(
        0.0,
        std::min(nameFrame.width(), rowEnd - kNameDateGap - dateFrame.width() - nameFrame.x()));
    name->setFrame(nameFrame);
    dateFrame.origin.x = nameFrame.maxX() + kNameDateGap;
    date->setFrame(dateFrame);

    // Has to come before the like view is moved, which reads the label's new bottom edge.
    layOutText(MentionDisplayText::commentAttributedText(*comment));

    auto like = likeButton();
    // The row goes into the tag of the like, icon and name buttons, and has to be renewed on every
    // reuse.
    like->setTag(withIndexPath.row);
    const bool liked = comment->liked();
    // Both states get the same colour and image, so a press does not show the look of a previous
    // row.
    for (unsigned state : {ui::ControlStateNormal, ui::ControlStateHighlighted}) {
        like->setTitleColor(liked ? likedColour() : notLikedColour(), state);
        like->setImage(graphics::Image::named(liked ? "btn_like03.png" : "btn_like04.png"), state);
    }
    // A missing count is taken as 0. Below 1 the count, the small heart and the likers button are
    // hidden together, and the count keeps its old text unseen.
    const std::int64_t likes = comment->likeCount().value_or(0);
    const bool shown = likes >= 1;
    for (const auto& view : {std::static_pointer_cast<ui::View>(likeCountLabel()),
                             std::static_pointer_cast<ui::View>(miniLikeButton()),
                             std::static_pointer_cast<ui::View>(commentLikeListButton())})
        view->setHidden(!shown);
    if (shown) {
        auto count = likeCountLabel();
        count->setText(std::to_string(likes));
        count->sizeToFit();
    }
    // likes_ is a local variable despite the trailing underscore; the member is likeView_.
    auto likes_ = likeView();
    Rect likeFrame = likes_->frame();
    likeFrame.origin.y = commentLabel()->frame().maxY();
    likes_->setFrame(likeFrame);

    auto icon = iconImageButton();
    // A member without an icon, or whose icon is still on its way, shows the default one.
    icon->setBackgroundImage(ImageMask::defaultUserIcon("sns_usericon_mask.png"),
                             ui::ControlStateNormal);
    if (author && author->iconFile() && !author->iconFile()->empty()) {
        // Held weakly so that a pending icon request does not keep the cell alive.
        std::weak_ptr<PostCommentCell> weak = self<PostCommentCell>();
        const ui::IndexPath shownPath = withIndexPath;
        // An image that is at hand comes back as the return value and is set below; one that comes
        // later goes through the callback.
        auto cached = pictures_->icon(*author->iconFile(), [weak, shownPath](auto image) {
            auto self = weak.lock();
            // A reused cell keeps the icon of the row it shows now.
            if (!self || !image || !(self->indexPath_ == shownPath))
                return;
            self->iconImageButton()->setBackgroundImage(
                ImageMask::fittedToMaskNamed(*image, "sns_usericon_mask.png"),
                ui::ControlStateNormal);
        });
        if (cached)
            icon->setBackgroundImage(ImageMask::fittedToMaskNamed(*cached, "sns_usericon_mask.png"),
                                     ui::ControlStateNormal);
    }
    icon->setTag(withIndexPath.row);
    icon->setClipsToBounds(true);
    userNameButton()->setTag(withIndexPath.row);
}

void PostCommentCell::setSelected(bool selected, bool animated) {
    ui::TableViewCell::setSelected(selected, animated);
    if (selected) {
        // Removes an overlay that is still there, so selecting twice does not stack two and darken
        // the row further.
        if (blackView_)
            blackView_->removeFromSuperview();
        blackView_ = std::make_shared<ui::View>(bounds());
        blackView_->setBackgroundColor(Color::black().withAlpha(0.3));
        // The overlay lies on top of the row, so it must let touches through to the controls
        // beneath.
        blackView_->setUserInteractionEnabled(false);
        addSubview(blackView_);
        return;
    }
    if (!blackView_)
        return;
    // The member is cleared before the fade starts, and the local copy keeps the old overlay until
    // it has been removed. A new selection within those 0.3 seconds therefore gets its own
    // overlay, which the ending fade leaves alone.
    auto overlay = blackView_;
    blackView_.reset();
    ui::View::animateWithDuration(
        0.3, [overlay] { overlay->setAlpha(0); },
        [overlay](bool) { overlay->removeFromSuperview(); });
}

// Member and hashtag links go to the URL delegate, and false stops the label from following them
// itself. Without a delegate the answer is still false, so the tap does nothing; other links are
// left to the label.
bool PostCommentCell::linkLabelShouldFollowLink(ui::LinkLabel&, const std::string& url) {
    if (MentionDisplayText::isMemberOrHashtagLink(url)) {
        if (auto d = urlLinkDelegate())
            d->openURL(url);
        return false;
    }
    return true;
}
