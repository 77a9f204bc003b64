/*
 * Checks that the timeline card and the profile card share one layout that follows their style,
 * and that the like line hides when there are no likes. A small subclass opens the card's steps to
 * the tests: wake() sets up the parts, then show() gives the post, frames the text and fills the
 * card. That order matters because the photo is placed below the text and the other parts are
 * placed from the photo's bottom edge.
 */
#include "app/social/PostCardCell.h"

#include <gtest/gtest.h>

#include "app/service/Post.h"
#include "app/uikit/UIImage+ImageMask.h"
#include "platform/ui/Button.h"
#include "platform/ui/CircularProgressView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LinkLabel.h"
#include "support/TestFixture.h"

namespace {

// The card as a showing cell uses it: the text laid out first, `textHeight` high.
class Card : public PostCardCell {
  public:
    explicit Card(const PostCardStyle& style)
        : PostCardCell(style, ui::TableViewCellStyle::Default, "card", nullptr) {}
    void wake() { setUpCard(nullptr); }
    // The text's height is given by the caller and not measured, so the same post can be shown
    // with and without room for text. A height of 0 also tells showPost() that there is no text,
    // which takes away the gap under it. The view count comes in as finished words.
    void show(const std::shared_ptr<Post>& post, double textHeight) {
        setCardPost(post);
        commentTextLabel()->setFrame(
            {cardStyle().margin, cardStyle().textTop, cardStyle().textWidth(), textHeight});
        showPost(*post, textHeight > 0, "12 views");
    }
    std::shared_ptr<ui::Button> like() const { return cardLikeButton(); }
};

// The user has no icon entry, which is why the card falls back to the default icon below.
std::shared_ptr<Post> post(std::int64_t likes, const Json& photos) {
    return Post::initWithDictionary({{"identifier", 9},
                                     {"text", "hello"},
                                     {"user", {{"identifier", 4}, {"displayName", "Mika"}}},
                                     {"created", 1700000000},
                                     {"viewCount", 12},
                                     {"likeCount", likes},
                                     {"commentsCount", 3},
                                     {"photos", photos}});
}

using PostCardCellTest = testsupport::Fixture;

// The two cards differ in their measures only: every part sits at the same place relative
// to the style's margin, text top and photo, and the card's content ends where its height
// says.
TEST_F(PostCardCellTest, TheTimelineAndTheProfileCardLayOutByTheirStyle) {
    struct Case {
        const char* name;
        PostCardStyle style;
        double margin;
        double photoSide;
        // The bottom of the last part for a card without text: the band's in the timeline,
        // the buttons' in the profile (whose row leaves room under them).
        double contentBottom;
        bool band;
        bool nameButton;
    };
    // The photo fills the width between the margins: 304 + 2 * 8 and 300 + 2 * 10 both make 320.
    // The two content bottoms are fixed numbers, so they catch a shift that the relative checks
    // would follow.
    const Case cases[] = {
        {"timeline", PostCardStyle::timeline(), 8, 304, 452, true, true},
        {"profile", PostCardStyle::profile(), 10, 300, 420, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (double textHeight : {0.0, 34.0}) {
            SCOPED_TRACE(textHeight);
            auto card = std::make_shared<Card>(c.style);
            card->wake();
            card->show(post(2, Json::array({"thumb", nullptr})), textHeight);
            // The gap belongs to the text: with height 0 the photo starts right at the style's
            // text top.
            const double gap = textHeight > 0 ? PostCardCell::kTextGap : 0;

            // The card's own height stays the one without text for both text heights; showing a
            // post does not resize it.
            EXPECT_EQ(card->frame().height(), c.style.heightWithoutText);
            EXPECT_EQ(card->photoView()->frame().y(), c.style.textTop + textHeight + gap);
            // This frame is relative to the photo view, so its y is 0 even though the photo view
            // moves down with the text.
            EXPECT_EQ(card->photoImageView()->frame(),
                      ui::Rect(c.margin, 0, c.photoSide, c.photoSide));
            EXPECT_EQ(card->photoImageBtn()->frame(), card->photoImageView()->frame());
            const double photoBottom = card->photoView()->frame().maxY();
            EXPECT_EQ(card->viewCountLabel()->frame().y(), photoBottom + 8);
            EXPECT_EQ(card->viewCountLabel()->frame().x(), c.margin);
            EXPECT_EQ(card->viewCountLabel()->text(), "12 views");
            EXPECT_FALSE(card->likeView()->isHidden());
            EXPECT_EQ(card->likeView()->frame().y(), card->viewCountLabel()->frame().y());
            EXPECT_EQ(card->likeView()->frame().maxX(), PostCardStyle::kCardWidth - c.margin);
            EXPECT_EQ(card->buttonsView()->frame().y(), photoBottom + 32);

            EXPECT_EQ(card->like()->frame().x(), c.margin);
            EXPECT_EQ(card->commentButton()->frame().x(), card->like()->frame().maxX() + 4);
            EXPECT_EQ(card->menuButton()->frame().maxX(), PostCardStyle::kCardWidth - c.margin);

            // This row is laid out from the right: each part ends a set distance before the next
            // one begins. With margin 8 the clock ends 4 before the time and the name ends 8
            // before the clock; with margin 10 the distances are 5 and 10.
            EXPECT_EQ(card->timeLabel()->frame().maxX(), PostCardStyle::kCardWidth - c.margin);
            EXPECT_EQ(card->clockImageView()->frame().maxX(),
                      card->timeLabel()->frame().x() - c.margin / 2);
            EXPECT_EQ(card->userNameLabel()->frame().maxX(),
                      card->clockImageView()->frame().x() - c.margin);
            EXPECT_EQ(card->userNameButton() != nullptr, c.nameButton);

            // The profile card has neither band nor name button, and their accessors return null
            // there, so the band's frame is read only where `band` is set.
            EXPECT_EQ(card->lineImageView() != nullptr, c.band);
            const double bottom = c.band ? card->lineImageView()->frame().maxY()
                                         : card->buttonsView()->frame().maxY();
            // Text pushes the whole content down by its height and the gap: the timeline's 452
            // becomes 486 plus the gap for a text 34 high.
            EXPECT_EQ(bottom, c.contentBottom + textHeight + gap);
            if (c.band) {
                EXPECT_EQ(card->lineImageView()->frame().y(),
                          card->buttonsView()->frame().maxY() + 8);
            }

            // A member without an icon shows the default one in the style's mask.
            EXPECT_EQ(card->userIconImageButton()->imageForState(ui::ControlStateNormal),
                      ImageMask::defaultUserIcon(c.style.iconMask));
            // No photo address: nothing loads, and the ring stays hidden in the photo's middle.
            EXPECT_TRUE(card->photoImageView()->image().empty());
            ASSERT_NE(card->progressView(), nullptr);
            EXPECT_TRUE(card->progressView()->isHidden());
            // The centre is counted from the photo's corner and not the card's, so no margin is
            // added: 152 for a side of 304, 150 for 300.
            EXPECT_EQ(card->progressView()->center(), ui::Point(c.photoSide / 2, c.photoSide / 2));
        }
    }
}

TEST_F(PostCardCellTest, NoLikesHideTheLikeLineInBothCards) {
    for (const auto& style : {PostCardStyle::timeline(), PostCardStyle::profile()}) {
        auto card = std::make_shared<Card>(style);
        card->wake();
        card->show(post(1, nullptr), 0);
        EXPECT_FALSE(card->likeView()->isHidden());
        // The same card is shown again, as a reused cell would be, so the line that was visible
        // for one like has to be hidden by the second post.
        card->show(post(0, nullptr), 0);
        EXPECT_TRUE(card->likeView()->isHidden());
    }
}

}  // namespace
