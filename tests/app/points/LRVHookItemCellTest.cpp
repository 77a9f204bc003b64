// The product cell: controls by type, the column and its heights, the image by request,
// links and taps.

#include <gtest/gtest.h>

#include "PointsTestSupport.h"
#include "app/points/LRVHookItemCell.h"
#include "app/points/LRVHookProduct.h"
#include "app/points/LRVRewardPointButton.h"
#include "app/service/LRVAccountTestSupport.h"
#include "app/service/User.h"
#include "platform/display/Screenshot.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/Localization.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "support/Screenshots.h"
#include "support/StandInService.h"

namespace {

using testsupport::CannedResponse;

// Writes every callback into one list as a short word plus its argument, so a test can compare
// both the calls and their order with a single vector. A callback that should not have come shows
// up as an extra entry.
struct CellDelegate : LRVHookItemCellDelegate {
    std::vector<std::string> calls;
    void hookCellDidSelectGuidelineURL(const std::string& url) override {
        calls.push_back("guideline " + url);
    }
    void hookCellDidSelectHashTag(const std::string& hashtag) override {
        calls.push_back("hashtag " + hashtag);
    }
    void hookCellDidSelectApply(const std::shared_ptr<LRVHookProduct>& product) override {
        calls.push_back("apply " + product->productID());
    }
    void hookCellDidSelectUse(const std::shared_ptr<LRVHookProduct>& product) override {
        calls.push_back("use " + product->productID());
    }
    void hookCellDidChangeLayout(LRVHookItemCell&) override { calls.push_back("layout"); }
};

// Signs in member 5, serves three pictures and prepares seller 9, whose shop address feeds the
// guideline link. The configured time zone is set to UTC, so that texts made from dates do not
// depend on the machine running the test.
class LRVHookItemCellTest : public uikittest::WindowFixture {
  protected:
    testsupport::StandInService service;

    void SetUp() override {
        WindowFixture::SetUp();
        foundation::Config::shared().set("timeZone", "UTC");
        service.useForAllEndpoints();
        accounttest::becomeMember(5);
        // The pictures are all 600 wide and 360, 420 and 480 high. At the 300 points the cell
        // gives its image they become 180, 210 and 240 high, so a frame height alone tells which
        // picture is shown.
        for (int i = 1; i <= 3; ++i) {
            service.route("GET", "/pictures/product" + std::to_string(i) + ".jpg",
                          CannedResponse::text(pointstest::picture(600, 300 + 60 * i, i / 4.0),
                                               "image/jpeg"));
        }
        seller = std::make_shared<User>();
        seller->setIdentifier(9);
        seller->setShopPremiumsUrl(std::string("https://shop.example/premiums"));
    }

    // Builds a product of seller 9 directly, without JSON. An image number from 1 to 3 picks one
    // of the served pictures; 0 leaves the product without an image address.
    std::shared_ptr<LRVHookProduct> product(const std::string& id, int type, int image = 0) {
        auto made = std::make_shared<LRVHookProduct>(id, 9);
        made->setProductType(type);
        made->setProductName("Limited " + id);
        made->setProductDescription(
            std::string("A signed print for our fans. #spring https://shop.example/about"));
        made->setAnnotation(std::string("One per member."));
        made->setRequirePoint(30);
        // This is 2027-01-01T00:00:00Z in Unix seconds.
        made->setEndDate(1798761600);
        if (image)
            made->setDisplayImageURL(
                service.url("/pictures/product" + std::to_string(image) + ".jpg"));
        return made;
    }

    // The cell is built by its constructor, so awakeFromNib has to be called by hand before a test
    // reads its controls.
    std::shared_ptr<LRVHookItemCell> cell() {
        auto made = std::make_shared<LRVHookItemCell>(ui::TableViewCellStyle::Default, "cell");
        made->awakeFromNib();
        return made;
    }

    // Loads the product's display image into the cache.
    void cacheImage(const std::shared_ptr<LRVHookProduct>& made) {
        // Both handlers end the wait, so a failed download does not hang here but also goes
        // unreported. The fatal assertion leaves only this helper; the calling test carries on.
        bool done = false;
        made->loadDisplayImageWithCompletion([&](auto, const std::string&) { done = true; },
                                             [&](const foundation::Error&) { done = true; });
        ASSERT_TRUE(runUntil([&] { return done; }));
    }

    std::shared_ptr<User> seller;
};

TEST_F(LRVHookItemCellTest, ControlsFollowTheProductType) {
    auto shown = cell();
    EXPECT_EQ(shown->frame().height(), 280);
    // The two buttons start at the same height and take turns being visible, so switching the type
    // does not need to move either of them.
    EXPECT_EQ(shown->rewardPointButton()->frame().y(), shown->applyButton()->frame().y());
    // Types 1, 2 and 4 show the point button and type 0 the apply button, never both. The
    // guideline button appears for types 1 and 0 only.
    const struct {
        int type;
        bool pointButton, applyButton, guideline;
    } cases[] = {{1, true, false, true},
                 {2, true, false, false},
                 {4, true, false, false},
                 {0, false, true, true}};
    // One cell takes all four products in turn, as a reused cell would. Type 0 comes after two
    // types without a guideline, so the cell has to show the button again and not merely leave it
    // alone.
    for (const auto& c : cases) {
        shown->setHookProduct(product("p", c.type), seller);
        EXPECT_EQ(!shown->rewardPointButton()->isHidden(), c.pointButton) << c.type;
        EXPECT_EQ(!shown->applyButton()->isHidden(), c.applyButton) << c.type;
        EXPECT_EQ(!shown->guidelinesButton()->isHidden(), c.guideline) << c.type;
    }
    // Member 5 is the signed-in member, so this questionnaire counts as already answered: the
    // apply button is disabled and retitled, and the image no longer reacts to taps.
    auto questionnaire = product("q", 0);
    questionnaire->setUserSubscribedIfNeeded(5);
    shown->setHookProduct(questionnaire, seller);
    EXPECT_FALSE(shown->applyButton()->isEnabled());
    EXPECT_FALSE(shown->mainImageButton()->isUserInteractionEnabled());
    EXPECT_EQ(shown->applyButton()->titleForState(ui::ControlStateNormal),
              foundation::localizedString("RIDD_PROFILE_SEND_BUTTON_DISABLE"));
    // Formats the text with an empty date and takes its first three bytes as the expected
    // beginning. The label must start with them; the date itself is not compared.
    EXPECT_EQ(shown->limitDateLabel()->text()->find(
                  foundation::localizedFormat("REWARD_LIMITED_TAB_DATE", "").substr(0, 3)),
              0u);
}

TEST_F(LRVHookItemCellTest, HeightsWithAndWithoutTheImageAndTheColumnKeepsItsGaps) {
    auto sizing = cell();
    auto plain = product("p", 1, 1);
    // Nothing is cached yet, so the measurement uses the default image height of 94. Measuring
    // must come before cacheImage, or both heights would be equal.
    const double without = sizing->preferredHeightForHookProduct(plain);
    cacheImage(plain);
    const double with = sizing->preferredHeightForHookProduct(plain);
    // 600 × 360 at 300 points wide: 180 instead of 94.
    EXPECT_DOUBLE_EQ(with - without, 180 - 94);

    auto shown = cell();
    // The distance from the bottom of the annotation to the top of the apply button. It is
    // measured once before a product is set and again afterwards, when the taller picture and the
    // texts have moved both.
    const auto gap = [&] {
        return shown->applyButton()->frame().y() - shown->annotationLabel()->frame().maxY();
    };
    const double nibGap = gap();
    shown->setHookProduct(plain, seller);
    EXPECT_EQ(shown->mainImageButton()->frame().height(), 180);
    EXPECT_DOUBLE_EQ(gap(), nibGap);
    // The label sits at 112 with the default image and moves down by the extra 86 points of the
    // picture, to 198.
    EXPECT_DOUBLE_EQ(shown->limitDateLabel()->frame().y(), 112 + 180 - 94);
    // The measured height agrees with the laid-out column, laid out or not.
    EXPECT_DOUBLE_EQ(shown->preferredHeightForHookProduct(plain),
                     shown->guidelinesButton()->frame().maxY() + 43);
    // Measuring again gives the same value, so the measurement leaves nothing behind in the cell
    // that would add up on repeated calls.
    EXPECT_DOUBLE_EQ(sizing->preferredHeightForHookProduct(plain), with);
}

TEST_F(LRVHookItemCellTest, TheImageArrivesOnlyForTheProductStillShown) {
    auto shown = cell();
    auto delegate = std::make_shared<CellDelegate>();
    shown->setDelegate(delegate);
    // Neither picture is cached, so both products start a request. The first would give a height
    // of 210 and the second 240, which tells the two answers apart at the end.
    shown->setHookProduct(product("first", 1, 2), seller);
    EXPECT_TRUE(shown->indicatorView()->isAnimating());
    // Reused before the first answer.
    shown->setHookProduct(product("second", 1, 3), seller);
    ASSERT_TRUE(runUntil([&] { return !delegate->calls.empty(); }));
    // Gives a late answer for the first product half a second more to arrive. Without these turns
    // the single layout call below could pass simply because the second answer came first.
    for (int i = 0; i < 5; ++i)
        advance(0.1);
    EXPECT_EQ(delegate->calls, std::vector<std::string>{"layout"});
    EXPECT_FALSE(shown->indicatorView()->isAnimating());
    // 600 × 480 at 300 points: the second product's picture.
    EXPECT_EQ(shown->mainImageButton()->frame().height(), 240);
}

TEST_F(LRVHookItemCellTest, TapsLinksAndTheGuideline) {
    auto shown = cell();
    auto delegate = std::make_shared<CellDelegate>();
    shown->setDelegate(delegate);
    // Type 4 with purchase status 1 is already owned, so the tap is reported as use. The type 1
    // product below has no purchase status set, and the same tap means apply.
    auto bought = product("bought", 4);
    bought->setPurchaseStatus(1);
    shown->setHookProduct(bought, seller);
    shown->tapApplyButton();
    auto open = product("open", 1);
    shown->setHookProduct(open, seller);
    shown->tapApplyButton();
    auto label = shown->descriptionLabel();
    // The link is the percent-encoded UTF-8 form of the full-width sign ＃ followed by the tag. The
    // cell decodes it, passes it to the delegate and answers false, so the label does not follow
    // it. A web address gets true and leaves no entry in the list.
    EXPECT_FALSE(shown->linkLabelShouldFollowLink(*label, "%EF%BC%83spring"));
    EXPECT_TRUE(shown->linkLabelShouldFollowLink(*label, "https://shop.example/about"));
    shown->tapGuidlineButton();
    EXPECT_EQ(delegate->calls,
              (std::vector<std::string>{"use bought", "apply open", "hashtag ＃spring",
                                        "guideline https://shop.example/premiums?locale=" +
                                            foundation::Locale::preferredLanguages().front()}));
    seller->setShopPremiumsUrl(std::nullopt);
    shown->tapGuidlineButton();
    // Without a shop address the tap reports nothing, so the list stays at the four entries
    // checked above.
    EXPECT_EQ(delegate->calls.size(), 4u);
    // Both Chinese scripts are shortened to the plain language code zh, while ja passes through
    // unchanged.
    EXPECT_EQ(LRVHookItemCell::guidelineURL("https://a.example/p", "zh-Hant"),
              "https://a.example/p?locale=zh");
    EXPECT_EQ(LRVHookItemCell::guidelineURL("https://a.example/p", "zh-Hans"),
              "https://a.example/p?locale=zh");
    EXPECT_EQ(LRVHookItemCell::guidelineURL("https://a.example/p", "ja"),
              "https://a.example/p?locale=ja");
}

TEST_F(LRVHookItemCellTest, ProductCellsLookRight) {
    auto lottery = product("lottery", 1, 1);
    lottery->setSubscribeCount(2);
    auto wallpaper = product("wallpaper", 4, 2);
    wallpaper->setPurchaseStatus(1);
    wallpaper->setProductName(std::string("Spring wallpapers"));
    auto questionnaire = product("questionnaire", 0, 3);
    questionnaire->setProductName(std::string("Tasting event invitation"));
    auto box = std::make_shared<ui::View>(ui::Rect(0, 0, 320, 0));
    box->setBackgroundColor(graphics::Color::rgb255(238, 238, 240));
    double y = 0;
    for (const auto& made : {lottery, wallpaper, questionnaire}) {
        // The picture must be in the cache before the height is measured. Otherwise the frame
        // would be sized for the default image of 94 points, and the picture would arrive only
        // after the capture.
        cacheImage(made);
        auto shown = cell();
        const double height = shown->preferredHeightForHookProduct(made);
        shown->setFrame({0, y, 320, height});
        shown->setHookProduct(made, seller);
        box->addSubview(shown);
        // Leaves 4 points between the cells, where the grey of the box shows. The box gets its
        // final height only after the loop, once all cells have been measured.
        y += height + 4;
    }
    box->setFrame({0, 0, 320, y});
    box->layoutIfNeeded();
    EXPECT_TRUE(testsupport::matchesScreenshot(display::Screenshot::capture(*box, 1),
                                               "points/product_cells.png"));
}

}  // namespace
