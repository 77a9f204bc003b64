/*
 * Checks the layout rules of the profile header: its height, the size of the name, the place of a
 * tab's badge, and the guidance popup under the tabs. The views are built directly and laid out by
 * explicit calls to sizeFit or layoutSubviews, so frames are read only after such a call. Expected
 * values that depend on fonts or pictures are measured in the test rather than written as numbers.
 * The popup test also depends on simulated time and on a flag kept in the user defaults.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "ProfileTestSupport.h"
#include "app/profile/LRVProfileTabButton.h"
#include "app/profile/LRVProfileTabView.h"
#include "app/profile/LRVProfileView.h"
#include "app/profile/ProfilePorts.h"
#include "app/service/LRVAccountTestSupport.h"
#include "app/service/User.h"
#include "app/shell/ProfilePortAdapters.h"
#include "app/uikit/GuidancePopupView.h"
#include "app/uikit/URLLinkManager.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "support/TestFixture.h"

namespace {

using namespace profiletest;

class ProfileHeaderTest : public testsupport::Fixture {
  protected:
    void SetUp() override {
        Fixture::SetUp();
        // Identifier 7 in the cases below is therefore the member's own profile, and 42 somebody
        // else's.
        accounttest::becomeMember(7);
    }
};

// The header's height: the description measured as a 12-point link label 300 wide, plus
// 190, plus 50 on the member's own profile (the edit button) or 15, plus 90 for a banner.
TEST_F(ProfileHeaderTest, HeaderHeightFollowsDescriptionOwnershipAndBanner) {
    // Holds hashtags and a link so that the styled text is measured, and is longer than the 100
    // characters that switch on the wrapping check below.
    const std::string longText =
        "Harbour pictures every morning from the north coast, boats and gulls and the "
        "lighthouse when the fog lifts #sea #north http://example.com/gallery";
    struct Case {
        std::int64_t identifier;
        std::string description;
        bool banner;
        double extra;  // beyond the measured description
    };
    // For member 7 with a banner the fixed part is 190 + 50 + 90 = 330, to which the measured text
    // is added. Another member without a banner gets 190 + 15 = 205.
    const Case cases[] = {
        {42, "", false, 190 + 15},       {7, "", false, 190 + 50},
        {42, "", true, 190 + 15 + 90},   {7, "", true, 190 + 50 + 90},
        {42, longText, false, 190 + 15}, {7, longText, true, 190 + 50 + 90},
    };
    // A yardstick for the long text: if it did not wrap, its cases would prove little more than
    // those with an empty description.
    const double oneLine = URLLinkManager::getLinkLabelHeight(
        std::string("a"), 12, graphics::LineBreakMode::WordWrap, 300);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.identifier) + " " + std::to_string(c.description.size()) +
                     (c.banner ? " banner" : ""));
        Json json = userJSON(c.identifier, "Ann");
        json["description"] = c.description;
        if (c.banner) {
            json["bannerImage"] = "http://127.0.0.1:9/banner.png";
            json["userType"] = 2;
        }
        // The height of 100 is only a start value that sizeFit replaces, while the width of 320
        // has to survive.
        auto header = LRVProfileView::create({0, 0, 320, 100}, ProfilePortAdapters::make());
        header->setUser(User::initWithDictionary(json));
        header->sizeFit();
        const double text = URLLinkManager::getLinkLabelHeight(
            URLLinkManager::getStringForAttributedString(c.description), 12,
            graphics::LineBreakMode::WordWrap, 300);
        if (c.description.size() > 100) {
            EXPECT_GT(text, 2 * oneLine) << "the long description wraps";
        }
        // Read straight after sizeFit with no wait for the banner picture, so the 90 points have
        // to come from the user's data alone.
        EXPECT_DOUBLE_EQ(header->frame().height(), text + c.extra);
        EXPECT_EQ(header->frame().width(), 320) << "sizeFit keeps the width";
    }
}

// The name beside the icon shows whole, set smaller down to three quarters of its 18 points
// where it is long, and cut only past that.
TEST_F(ProfileHeaderTest, ALongNameIsSetSmallerBeforeItIsCut) {
    struct Case {
        const char* name;
        bool smaller;
        bool whole;
    } cases[] = {{"Ann", false, true},
                 {"Facebook member 361504", true, true},
                 {"A name far too long for any header at all", true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto header = LRVProfileView::create({0, 0, 320, 100}, ProfilePortAdapters::make());
        header->setUser(User::initWithDictionary(userJSON(42, c.name)));
        const auto name = header->nameLabel();
        const double size = name->fittingFontSize();
        EXPECT_EQ(size < 18, c.smaller);
        // 13.5 is 18 * 0.75, the smallest size allowed. A name that would need less stays at this
        // size and is cut.
        EXPECT_GE(size, 13.5);
        // Measured without limits at the fitted size, this is the room the name would like. It
        // shows whole exactly when that is no wider than the label.
        const double width = graphics::TextLayout::measure(
                                 c.name, name->font().withSize(size),
                                 {graphics::TextLayout::unlimited, graphics::TextLayout::unlimited})
                                 .size.width;
        EXPECT_EQ(width <= name->bounds().width(), c.whole);
    }
}

// The badge sits 10 points right of the title while it fits; a badge with no room pushes
// the title left and keeps 10 points between them.
TEST_F(ProfileHeaderTest, BadgeLayout) {
    // The picture sets the badge's height and its least width, so both are read from it.
    const graphics::Size background = graphics::Image::named("00_badge_bg.png").size();
    struct Case {
        double width;
        std::int64_t number;
        bool fits;
    };
    // One digit fits beside the title at 160 points. Thirteen digits at the same width, or two
    // digits in a button of 90, do not.
    const Case cases[] = {{160, 7, true}, {160, 1234567890123LL, false}, {90, 12, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " " + std::to_string(c.number));
        auto button = std::make_shared<LRVProfileTabButton>(ui::Rect(0, 0, c.width, 44));
        button->setTitle(std::string("Timeline"), ui::ControlStateNormal);
        // This first layout, without a badge, records where the title sits by itself. The layout
        // after setBadgeNumber then shows whether it moved.
        button->layoutSubviews();
        const ui::Rect titleBefore = button->titleLabel()->frame();
        button->setBadgeNumber(c.number);
        button->layoutSubviews();
        auto badge = button->badgeButton();
        ASSERT_FALSE(badge->isHidden());
        const ui::Rect b = badge->frame();
        const ui::Rect title = button->titleLabel()->frame();
        EXPECT_GE(b.width(), background.width);
        EXPECT_EQ(b.height(), background.height);
        // Centred in the 44 points and rounded down to a whole point: a background 17 high would
        // sit at floor(13.5) = 13.
        EXPECT_EQ(b.y(), std::floor((44 - background.height) / 2));
        if (c.fits) {
            // Rounded up, so the gap may be slightly over 10 points: a title ending at 101.3 puts
            // the badge at 112.
            EXPECT_EQ(b.x(), std::ceil(titleBefore.maxX() + 10));
            EXPECT_EQ(title, titleBefore) << "the title stays";
        } else {
            // The badge goes to the right edge, but not so far left that the title would start
            // less than 10 points in. With a title of 60 and a badge of 20 in a width of 90,
            // max(70, 80) gives 80, and the title runs from 10 to 70.
            EXPECT_EQ(b.x(), std::max(c.width - b.width(), title.width() + 20));
            EXPECT_DOUBLE_EQ(title.maxX(), b.x() - 10);
            EXPECT_EQ(title.width(), titleBefore.width());
        }
    }
    // Back to 0: hidden and untitled.
    auto button = std::make_shared<LRVProfileTabButton>(ui::Rect(0, 0, 160, 44));
    // A number is set first so that the 0 has something to undo. No layout follows, so the setter
    // itself must hide the badge and clear its title.
    button->setBadgeNumber(3);
    button->setBadgeNumber(0);
    EXPECT_TRUE(button->badgeButton()->isHidden());
    EXPECT_FALSE(button->badgeButton()->titleForState(ui::ControlStateNormal));
}

}  // namespace

namespace {

// Counts the view itself and its descendants at any depth, so a popup is found wherever it was
// added.
std::size_t popupsIn(const std::shared_ptr<ui::View>& view) {
    std::size_t n = std::dynamic_pointer_cast<GuidancePopupView>(view) ? 1 : 0;
    for (const auto& child : view->subviews())
        n += popupsIn(child);
    return n;
}

// The limited-products guidance shows on the first seller profile only, once per
// installation.
TEST_F(ProfileHeaderTest, TheProductsGuidanceShowsOnce) {
    auto first = LRVProfileTabView::initWithSelection([](unsigned long) {});
    first->layoutSubviews();
    first->showGuidance();
    EXPECT_EQ(popupsIn(first), 1u);
    // It points up at the tab from below, hiding nothing of the header above the tabs.
    std::shared_ptr<ui::View> tip;
    // Looks at direct children only, since their frames are in the tab view's own coordinates. A y
    // at or past the bounds' height then means below the tabs.
    for (const auto& child : first->subviews())
        if (std::dynamic_pointer_cast<GuidancePopupView>(child))
            tip = child;
    ASSERT_TRUE(tip);
    EXPECT_GE(tip->frame().y(), first->bounds().height());
    advance(3.5);
    EXPECT_EQ(popupsIn(first), 0u) << "gone after its moment";
    EXPECT_TRUE(
        foundation::UserDefaults::standard().boolForKey(LRVProfileTabView::kGuidanceShownKey));
    first->showGuidance();
    EXPECT_EQ(popupsIn(first), 0u) << "not again on the next appearance";
    // A new view knows nothing of the first one, so only the stored flag can keep its popup away.
    auto second = LRVProfileTabView::initWithSelection([](unsigned long) {});
    second->layoutSubviews();
    second->showGuidance();
    EXPECT_EQ(popupsIn(second), 0u) << "nor on another seller's profile";
}

}  // namespace
