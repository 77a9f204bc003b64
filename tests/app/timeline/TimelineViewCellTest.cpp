/*
 * Checks how one timeline post is drawn: the cell's layout and counts, its pictures and links, the
 * section header, the title-sized button and the text in which member markers become linked names.
 * The cell tests feed posts built from JSON into a cell that the fixture has already woken, often
 * several in a row, because a reused cell must not keep anything of the post before. Link taps are
 * observed through small recorders standing in for the link delegate and the usage log. The text
 * tests call MentionDisplayText directly and compare both the shown string and the link ranges,
 * which count UTF-16 units.
 */
#include "app/timeline/TimelineViewCell.h"

#include <climits>
#include <cstdint>

#include <gtest/gtest.h>

#include "app/service/MentionDisplayText.h"
#include "app/service/Post.h"
#include "app/shell/TimelinePortAdapters.h"
#include "app/timeline/PostViewButton.h"
#include "app/timeline/TimelinePorts.h"
#include "app/timeline/TimelineSectionView.h"
#include "app/uikit/UIImage+ImageMask.h"
#include "app/uikit/URLLinkDelegate.h"
#include "app/usage/UsageLogPort.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/Utf16.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/Button.h"
#include "platform/ui/CircularProgressView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "support/TestFixture.h"

namespace {

// Builds a post from defaults that `extra` overrides by key: {{"likeCount", 1}} replaces the 0 and
// keeps the rest. The defaults hold neither photos nor an author icon, which the tests of empty
// pictures rely on.
std::shared_ptr<Post> post(const Json& extra = Json::object()) {
    Json json = {{"identifier", 9},
                 {"text", "hello"},
                 {"user", {{"identifier", 4}, {"displayName", "Mika"}}},
                 {"viewCount", 12},
                 {"likeCount", 0},
                 {"commentsCount", 3}};
    json.update(extra);
    return Post::initWithDictionary(json);
}

class TimelineViewCellTest : public testsupport::Fixture {
  protected:
    std::shared_ptr<TimelineViewCell> cell;
    void SetUp() override {
        testsupport::Fixture::SetUp();
        cell = std::make_shared<TimelineViewCell>(ui::TableViewCellStyle::Default, "Cell",
                                                  TimelinePortAdapters::make().usageLog);
        // The cell is made in code, not loaded from a nib, so its wake-up call is made by hand
        // before a test sets a post.
        cell->awakeFromNib();
    }
};

TEST_F(TimelineViewCellTest, LayoutFollowsTheText) {
    auto withText = post();
    cell->setPost(withText, {1, 0}, true);
    // Read after setPost, since the label's height follows from the text. The expectations below
    // chain downwards from this edge, so a wrong text height would shift the whole cell.
    const double textBottom = cell->commentTextLabel()->frame().maxY();
    EXPECT_GT(cell->commentTextLabel()->frame().height(), 0);
    EXPECT_EQ(cell->photoView()->frame().y(), textBottom + 12);
    EXPECT_EQ(cell->buttonsView()->frame().y(), cell->photoView()->frame().maxY() + 32);
    EXPECT_EQ(cell->viewCountLabel()->frame().y(), cell->photoView()->frame().maxY() + 8);
    EXPECT_EQ(cell->lineImageView()->frame().y(), cell->buttonsView()->frame().maxY() + 8);
    // The row height is the text plus its gap plus 452, and the cell fills it exactly.
    const double height = cell->heightForPost(*withText);
    // With a text 20 high this is 20 + 12 + 452 = 484. The table asks for the height apart from
    // the layout, so the two must agree or the row would clip or leave a gap.
    EXPECT_EQ(height, cell->commentTextLabel()->frame().height() + 12 + 452);
    EXPECT_EQ(cell->lineImageView()->frame().maxY(), height);

    // Set on the same cell, so the gap of 12 from the first post has to go again; the height then
    // is the bare 452.
    auto noText = post({{"text", ""}});
    cell->setPost(noText, {1, 0}, true);
    EXPECT_EQ(cell->photoView()->frame().y(), cell->commentTextLabel()->frame().maxY())
        << "no gap without text";
    EXPECT_EQ(cell->heightForPost(*noText), 452);
}

TEST_F(TimelineViewCellTest, CountsAndButtons) {
    struct Case {
        std::int64_t views;
        std::string shown;
    };
    // 999 and 1000 sit on either side of the first separator, and 100000 must not begin with a
    // comma. The minus sign is no digit: -1234 gives "-1,234". INT64_MIN has no positive
    // counterpart in 64 bits, so grouping that first negates the number would overflow.
    for (const Case& c : {Case{1234567, "1,234,567"}, Case{999, "999"}, Case{1000, "1,000"},
                          Case{1999, "1,999"}, Case{100000, "100,000"}, Case{0, "0"},
                          Case{-1234, "-1,234"}, Case{INT64_MIN, "-9,223,372,036,854,775,808"}}) {
        cell->setPost(post({{"viewCount", c.views}}), {1, 0}, true);
        // The expected text goes through the same localized format, so the test checks the
        // grouping and not the wording of one language.
        EXPECT_EQ(
            cell->viewCountLabel()->text(),
            foundation::format(foundation::localizedString("SNS_POST_VIEWS_COUNT_TEXT"), c.shown));
    }
    cell->setPost(post({{"likeCount", 0}}), {1, 0}, true);
    EXPECT_TRUE(cell->likeView()->isHidden());
    cell->setPost(post({{"likeCount", 1}}), {1, 0}, true);
    EXPECT_FALSE(cell->likeView()->isHidden());
    EXPECT_NE(cell->likeLabel()->text()->find("1"), std::string::npos);
    EXPECT_EQ(cell->likeView()->frame().y(), cell->viewCountLabel()->frame().y());

    // The false hides the comment button and also stops its touches. The tag is the row of {1, 5},
    // so a press can be traced back to its post.
    cell->setPost(post(), {1, 5}, false);
    EXPECT_TRUE(cell->commentButton()->isHidden());
    EXPECT_FALSE(cell->commentButton()->isUserInteractionEnabled());
    EXPECT_EQ(cell->commentButton()->tag(), 5);
    // The same cell gets the button back with true, so hiding must not stick. The 3 is the default
    // commentsCount, and myLike gives the like title its liked colour.
    cell->setPost(post({{"myLike", 1}}), {1, 0}, true);
    EXPECT_FALSE(cell->commentButton()->isHidden());
    EXPECT_EQ(*cell->commentButton()->titleForState(ui::ControlStateNormal),
              "3 " + foundation::localizedString("SNS_POST_COMMENT_BUTTON_TEXT"));
    EXPECT_EQ(cell->commentButton()->frame().x(), cell->likeButton()->frame().maxX() + 4);
    EXPECT_EQ(cell->likeButton()->titleColorForState(ui::ControlStateNormal),
              graphics::Color(0.87, 0.33, 0.44, 1));
}

TEST_F(TimelineViewCellTest, PostWithoutPhotoOrIconClearsWhatTheLastPostShowed) {
    // Plants pictures that the cell would still show if setPost merely skipped a missing address
    // instead of clearing the view.
    cell->photoImageView()->setImage(graphics::Image::named("btn_like.png"));
    cell->userIconImageButton()->setImage(graphics::Image::named("btn_like.png"),
                                          ui::ControlStateNormal);
    // Three ways to lack the shown photo, which is the list's second entry: no list, a list of
    // one, and a null in second place. The lone "a" must not be shown in its stead.
    for (const Json& photos : {Json(nullptr), Json::array({"a"}), Json::array({"a", nullptr})}) {
        cell->setPost(post({{"photos", photos}}), {1, 0}, true);
        EXPECT_TRUE(cell->photoImageView()->image().empty()) << photos.dump();
        EXPECT_TRUE(cell->progressView()->isHidden());
    }
    // The last post's face is gone; the member without an icon shows the default one.
    const auto icon = cell->userIconImageButton()->imageForState(ui::ControlStateNormal);
    EXPECT_FALSE(icon.empty());
    // The cell's default face uses sns_usericon_mask2.png, while the section header below uses
    // sns_usericon_mask.png.
    EXPECT_EQ(icon, ImageMask::defaultUserIcon("sns_usericon_mask2.png"));
    EXPECT_NE(icon, graphics::Image::named("btn_like.png"));
}

TEST_F(TimelineViewCellTest, MentionAndHashtagLinksGoToTheLinkDelegateOnly) {
    struct Recorder : URLLinkDelegate {
        std::vector<std::string> urls;
        void openURL(const std::string& url) override { urls.push_back(url); }
    };
    auto recorder = std::make_shared<Recorder>();
    cell->setUrlLinkDelegate(recorder);
    auto& label = *cell->commentTextLabel();
    // False tells the label not to follow the link itself, because the delegate has received it. A
    // member link starts with "id"; a hashtag link starts with an encoded sign, either %23 for #
    // or %EF%BC%83 for its full-width form. The web address returns true and must be absent from
    // the recorder.
    EXPECT_FALSE(cell->linkLabelShouldFollowLink(label, "id123"));
    EXPECT_FALSE(cell->linkLabelShouldFollowLink(label, "%23spring"));
    EXPECT_FALSE(cell->linkLabelShouldFollowLink(label, "%EF%BC%83spring"));
    EXPECT_TRUE(cell->linkLabelShouldFollowLink(label, "http://example.com/"));
    EXPECT_EQ(recorder->urls, (std::vector<std::string>{"id123", "%23spring", "%EF%BC%83spring"}));
}

// A web link followed from the single post is stamped through the log its owner gave the cell;
// on the timeline, or for a member's or hashtag's link, nothing is.
TEST_F(TimelineViewCellTest, WebLinksOfTheSinglePostAreStamped) {
    struct Log : UsageLogPort {
        std::vector<int> events;
        void stamp(UsageEvent event, const Json&) override {
            events.push_back(static_cast<int>(event));
        }
    };
    struct Case {
        bool fromPost;
        const char* url;
        bool stamped;
    };
    const Case cases[] = {
        {true, "http://example.com/", true},
        {false, "http://example.com/", false},
        {true, "id123", false},
        {true, "%23spring", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        // A new log and cell for each case, so a stamp left by one case cannot satisfy the next.
        // The log goes in through the constructor, which is why the fixture's own cell is not
        // used.
        auto log = std::make_shared<Log>();
        auto shown =
            std::make_shared<TimelineViewCell>(ui::TableViewCellStyle::Default, "Cell", log);
        shown->awakeFromNib();
        shown->setFromPostViewController(c.fromPost);
        shown->linkLabelShouldFollowLink(*shown->commentTextLabel(), c.url);
        // Compares the whole list, so a second stamp for one tap fails just as a missing one does.
        EXPECT_EQ(log->events, c.stamped
                                   ? std::vector<int>{static_cast<int>(UsageEvent::PostURLTapped)}
                                   : std::vector<int>{});
    }
}

TEST_F(TimelineViewCellTest, SectionHeaderPlacesTheTimeAndTagsItsButtons) {
    auto header = std::make_shared<TimelineSectionView>(ui::Rect(0, 0, 320, 55),
                                                        TimelinePortAdapters::make().pictures);
    header->setPost(post({{"created", "2025-12-31 23:00:00"}}), {4, 0});
    const auto time = header->timeLabel()->frame();
    EXPECT_GT(time.width(), 0);
    // The time is right-aligned, ending 55 before the edge of the 320 wide header, with the clock
    // on its left. A time 40 wide starts at 320 - 40 - 55 = 225, and the clock at 225 - 15 - 5 =
    // 205.
    EXPECT_DOUBLE_EQ(time.x(), 320 - time.width() - 55);
    EXPECT_DOUBLE_EQ(header->clockImageView()->frame().x(), time.x() - 15 - 5);
    EXPECT_EQ(*header->userNameLabel()->text(), "Mika");
    // The header's buttons carry the section of {4, 0}, unlike the cell's comment button, which
    // carries the row.
    EXPECT_EQ(header->userIconImageButton()->tag(), 4);
    EXPECT_EQ(header->menuButton()->tag(), 4);
    // The author has no icon: the default one stands in its place.
    EXPECT_EQ(header->userIconImageButton()->backgroundImageForState(ui::ControlStateNormal),
              ImageMask::defaultUserIcon("sns_usericon_mask.png"));
}

TEST(PostViewButtonTest, WidthIsTheTitlePlusForty) {
    PostViewButton button(ui::Rect(5, 6, 10, 30));
    const std::string title = "Comments and more";
    // Measures with the button's own font, so the expectation follows a change of font. Clip mode
    // and the 200 by 35 limit matter too, as another limit could measure another width.
    const double width = graphics::TextLayout::sizeOfText(title, button.titleLabel()->font(),
                                                          {200, 35}, graphics::LineBreakMode::Clip)
                             .width;
    button.setTitle(title, ui::ControlStateNormal);
    // Setting the title changes the width alone; origin and height stay. The extra 40 is the left
    // inset of 30 plus the right inset of 10.
    EXPECT_EQ(button.frame(), ui::Rect(5, 6, width + 40, 30));
    EXPECT_EQ(button.titleEdgeInsets(), ui::EdgeInsets(5, 30, 5, 10));
}

// The links of the display text: (linked text, address) in order.
std::vector<std::pair<std::string, std::string>> linksOf(const graphics::AttributedString& text) {
    std::vector<std::pair<std::string, std::string>> found;
    // Ranges count UTF-16 units, so the text is cut with the utf16 helper. Cutting by bytes would
    // go wrong after an emoji, which takes two units but four bytes in UTF-8.
    for (const auto& link : text.links())
        found.emplace_back(
            foundation::utf16::substring(text.string(), {link.range.location, link.range.length}),
            link.url);
    return found;
}

TEST(MentionDisplayTextTest, NamesAreLinkedWhereTheyAreShown) {
    const Json users = Json::array({{{"identifier", 42}, {"displayName", "Ann"}},
                                    {{"identifier", 7}, {"displayName", "Bartholomew"}}});
    struct Case {
        std::string stored;
        std::string shown;
        std::vector<std::pair<std::string, std::string>> links;
    };
    const Case cases[] = {
        {"hi <-{{->id42<-}}-> and <-{{->id7<-}}->",
         "hi Ann and Bartholomew",
         {{"Ann", "id42"}, {"Bartholomew", "id7"}}},
        // Emoji take two UTF-16 units each.
        {"😀😀 <-{{->id7<-}}-> #tag",
         "😀😀 Bartholomew #tag",
         {{"Bartholomew", "id7"}, {"#tag", "%23tag"}}},
        // A web link gets a blank before it, which moves the name after it.
        {"see:http://a.example <-{{->id42<-}}->", "see: http://a.example Ann", {{"Ann", "id42"}}},
        // A marker of someone missing from the list shows nothing; the others stay linked.
        {"<-{{->id9<-}}->x <-{{->id42<-}}->", "x Ann", {{"Ann", "id42"}}},
    };
    for (const auto& c : cases) {
        // The last argument chooses the source: with true the stored text and its markers are
        // shown and "plain" is ignored, with false the plain text is shown and the markers are
        // ignored.
        auto text = MentionDisplayText::attributedText("plain", c.stored, users, true);
        EXPECT_EQ(text.string(), c.shown) << c.stored;
        auto links = linksOf(text);
        // Web links are found by the label, not stored in the text.
        EXPECT_EQ(links, c.links) << c.stored;
    }
    // Without mentions the plain text shows, with its hashtags linked.
    auto plain = MentionDisplayText::attributedText("plain #x", "<-{{->id42<-}}->", users, false);
    EXPECT_EQ(plain.string(), "plain #x");
    // The one link is #x; Ann's marker in the stored text must add none.
    EXPECT_EQ(linksOf(plain).size(), 1u);
}

TEST(MentionDisplayTextTest, EachNameIsLinkedWhereItsMarkerStood) {
    const Json users = Json::array({{{"identifier", 42}, {"displayName", "Ann"}},
                                    {{"identifier", 5}, {"displayName", "😀Zoë"}}});
    struct Case {
        std::string stored;
        std::string shown;
        std::vector<std::size_t> locations;
    };
    // Locations are UTF-16 offsets into the shown text. In the last case "😀Zoë" takes 2 + 3 = 5
    // units, so Ann starts at 5 and ends at 8; after the blank the second "😀Zoë" starts at 9.
    // Searching for a name instead of tracking its marker would link the first "Ann" in the second
    // case, at 0 instead of 4.
    const Case cases[] = {
        // Blanks trimmed from the front move every name left.
        {"  <-{{->id42<-}}-> hi", "Ann hi", {0}},
        // The same name earlier in the text is not the one linked.
        {"Ann <-{{->id42<-}}-> Ann", "Ann Ann Ann", {4}},
        // Names of two units per emoji, side by side, and the same member twice.
        {"<-{{->id5<-}}-><-{{->id42<-}}-> <-{{->id5<-}}->", "😀ZoëAnn 😀Zoë", {0, 5, 9}},
    };
    for (const auto& c : cases) {
        auto text = MentionDisplayText::attributedText("plain", c.stored, users, true);
        EXPECT_EQ(text.string(), c.shown) << c.stored;
        std::vector<std::size_t> locations;
        for (const auto& link : text.links())
            locations.push_back(link.range.location);
        EXPECT_EQ(locations, c.locations) << c.stored;
    }
}

}  // namespace
