// The balance strip, the apply button and the alert point line.

#include <gtest/gtest.h>

#include "PointsTestSupport.h"
#include "app/points/LRVHookProduct.h"
#include "app/points/LRVRewardAlertsPointView.h"
#include "app/points/LRVRewardPointButton.h"
#include "app/points/LRVRewardPointView.h"
#include "app/points/LRVRewardTransactionManager.h"
#include "app/service/LRVAccountTestSupport.h"
#include "app/shell/PointsPortAdapters.h"
#include "platform/display/Screenshot.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Localization.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "support/Screenshots.h"

namespace {

using pointstest::stampsOf;

// Counts the calls from each button separately, so a test can tell that a tap reached the right
// method and how many times.
struct StripDelegate : LRVRewardPointViewDelegate {
    int get = 0, use = 0;
    void rewardPointViewDidTapPointGetButton() override { ++get; }
    void rewardPointViewDidTapPointUseButton() override { ++use; }
};

// Tests the strip, the apply button and the alert line as separate views, without a service behind
// them. Balances reach the strip through the transaction manager or its own setters, while the
// button draws everything from the product it is given, which product() makes ready to vary.
class LRVRewardPointViewTest : public uikittest::WindowFixture {
  protected:
    void SetUp() override {
        WindowFixture::SetUp();
        // The strip writes a date, and a fixed zone keeps its text and the reference picture the
        // same on every machine.
        foundation::Config::shared().set("timeZone", "UTC");
        accounttest::becomeMember(5);
    }
    double now() const { return foundation::Clock::current().now(); }
    // An open offer by default: it costs 30 points and ends 86400 seconds, one day, from now. The
    // id follows the type, so type 2 gives "p2". Tests then change only what they are about.
    std::shared_ptr<LRVHookProduct> product(int type, int purchaseStatus = 0) {
        auto made = std::make_shared<LRVHookProduct>("p" + std::to_string(type), 9);
        made->setProductType(type);
        made->setPurchaseStatus(purchaseStatus);
        made->setRequirePoint(30);
        made->setEndDate(now() + 86400);
        return made;
    }
};

TEST_F(LRVRewardPointViewTest, StripWaitsForTheNextBalanceAndFollowsTheSetterOrder) {
    // Set before the strip exists, on purpose: a new strip does not pick up the stored 12 but
    // shows "--" until the next balance is announced.
    LRVRewardTransactionManager::setRewardPoint(12, 1.8e9);
    auto strip = LRVRewardPointView::rewardPointViewFromNib(PointsPortAdapters::make().usageLog);
    EXPECT_EQ(strip->frame(), ui::Rect(0, 0, 320, 48));
    EXPECT_EQ(strip->pointLabel()->text(), std::optional<std::string>("--"));

    // Zero is a known balance and is shown as "0". Only a missing balance gives "--".
    LRVRewardTransactionManager::setRewardPoint(0, 1.8e9);
    EXPECT_EQ(strip->pointLabel()->text(), std::optional<std::string>("0"));
    // The date arrives after the balance and shows the line again.
    EXPECT_FALSE(strip->pointLimitDateLabel()->isHidden());
    // Setting a balance of 0 hides the date line, while setting a real date shows it whatever the
    // balance. The order of the two calls therefore matters.
    strip->setPoint(0);
    EXPECT_TRUE(strip->pointLimitDateLabel()->isHidden()) << "the last setter decides";

    strip->setPoint(25);
    strip->setPointLimitDate(0);
    EXPECT_TRUE(strip->pointLimitDateLabel()->isHidden()) << "the epoch hides the date";
    strip->setPointLimitDate(1.8e9);
    EXPECT_FALSE(strip->pointLimitDateLabel()->isHidden());
    // Checks only that the text starts with the title and a line break; the date after it is left
    // open.
    EXPECT_EQ(strip->pointLimitDateLabel()->text()->rfind(
                  foundation::localizedString("REWARD_POINTVIEW_TITLE_LIMIT_DATE") + "\n", 0),
              0u);
    // No value takes the strip back to its waiting look, with the date hidden as well.
    strip->setPoint(std::nullopt);
    EXPECT_EQ(strip->pointLabel()->text(), std::optional<std::string>("--"));
    EXPECT_TRUE(strip->pointLimitDateLabel()->isHidden());
}

TEST_F(LRVRewardPointViewTest, StripTypesShowOneButtonAndTheUseButtonKeepsItsRightEdge) {
    auto strip = LRVRewardPointView::rewardPointViewFromNib(PointsPortAdapters::make().usageLog);
    const struct {
        long type;
        bool getHidden, useHidden;
    } cases[] = {{0, false, true}, {1, true, false}, {2, false, false}};
    // Type 0 shows the get button, type 1 the use button, and type 2 both. The loop ends on type
    // 2, so the use button is visible for the measurements below.
    for (const auto& c : cases) {
        strip->setPointViewType(c.type);
        EXPECT_EQ(strip->getPointButton()->isHidden(), c.getHidden) << c.type;
        EXPECT_EQ(strip->usePointButton()->isHidden(), c.useHidden) << c.type;
    }
    auto use = strip->usePointButton();
    const double right = use->frame().maxX();
    // Seven digits widen the balance label. The use button must keep its right edge, and the label
    // must stay clear of the date.
    strip->setPoint(1234567);
    EXPECT_DOUBLE_EQ(use->frame().maxX(), right);
    // The gap has to be at least 5. The 0.01 lets a gap of exactly 5 through despite rounding.
    EXPECT_LT(strip->pointLabel()->frame().maxX() + 5,
              strip->pointLimitDateLabel()->frame().x() + 0.01);
}

TEST_F(LRVRewardPointViewTest, StripButtonsReachTheDelegateAndTheGetButtonStamps) {
    auto strip = LRVRewardPointView::rewardPointViewFromNib(PointsPortAdapters::make().usageLog);
    strip->setPointViewType(0);
    auto delegate = std::make_shared<StripDelegate>();
    strip->setDelegate(delegate);
    // The strip has to be in the window, because tapOn looks for the button by its title there.
    root->view()->addSubview(strip);
    ASSERT_TRUE(tapOn("Get points"));
    EXPECT_EQ(delegate->get, 1);
    EXPECT_EQ(stampsOf("401010").size(), 1u);
    strip->setPointViewType(1);
    ASSERT_TRUE(tapOn("Use points"));
    EXPECT_EQ(delegate->use, 1);
    // Still the one stamp from the first tap: the use button adds none of its own under this
    // number.
    EXPECT_EQ(stampsOf("401010").size(), 1u);
}

TEST_F(LRVRewardPointViewTest, StripsOfBothTypesLookRight) {
    root->view()->setBackgroundColor(graphics::Color::rgb255(238, 238, 240));
    auto get = LRVRewardPointView::rewardPointViewFromNib(PointsPortAdapters::make().usageLog);
    get->setPointViewType(0);
    auto use = LRVRewardPointView::rewardPointViewFromNib(PointsPortAdapters::make().usageLog);
    use->setPointViewType(1);
    // Leaves 12 below the first strip, which ends at 48. This one ends at 108, the height of the
    // box that is captured.
    use->setFrame({0, 60, 320, 48});
    root->view()->addSubview(get);
    root->view()->addSubview(use);
    // Comes after both strips are made, since each shows only balances announced during its life.
    // One call fills them both.
    LRVRewardTransactionManager::setRewardPoint(120, 1798761600);
    // A view has one parent, so adding the strips here takes them out of the root view, and the
    // picture shows the box alone.
    auto box = std::make_shared<ui::View>(ui::Rect(0, 0, 320, 108));
    box->addSubview(get);
    box->addSubview(use);
    box->layoutIfNeeded();
    EXPECT_TRUE(testsupport::matchesScreenshot(display::Screenshot::capture(*box, 2),
                                               "points/reward_point_strips.png"));
}

TEST_F(LRVRewardPointViewTest, ApplyButtonFollowsTypeStatusAndDates) {
    using foundation::localizedString;
    // Read once, so all the end dates in the table are measured from the same moment.
    const double now = this->now();
    struct Case {
        const char* name;
        int type, purchase;
        double subscribeCount;
        // No value means the offer has no end date and stays open.
        std::optional<double> end;
        bool subscribed;
        std::string title;
        bool enabled;
    };
    // An offer is open only while its end is later than now: the closed lottery ends exactly now
    // and is already off. A bought item shows the bought title and is off, except the wallpaper
    // (type 4), whose button becomes a download that works until the end date. Entering a lottery
    // only changes the title, with "time" for 1 and "times" for 2, and leaves the button on.
    const Case cases[] = {
        {"lottery open", 1, 0, 0, now + 60, false, localizedString("REWARD_LIMITED_TAB_BUTTON1"),
         true},
        {"lottery entered once", 3, 0, 1, now + 60, false, "Entered (1 time)", true},
        {"lottery entered twice", 3, 0, 2, now + 60, false, "Entered (2 times)", true},
        {"lottery closed", 5, 0, 0, now, false, localizedString("REWARD_LIMITED_TAB_BUTTON4"),
         false},
        {"lottery without end", 1, 0, 0, std::nullopt, false,
         localizedString("REWARD_LIMITED_TAB_BUTTON1"), true},
        {"purchase open", 2, 0, 0, now + 60, false, localizedString("REWARD_LIMITED_TAB_BUTTON5"),
         true},
        {"purchase bought", 2, 1, 0, now + 60, false, localizedString("REWARD_LIMITED_TAB_BUTTON6"),
         false},
        {"purchase closed", 6, 0, 0, now - 1, false, localizedString("REWARD_LIMITED_TAB_BUTTON8"),
         false},
        {"filter bought", 6, 1, 0, now + 60, false, localizedString("REWARD_LIMITED_TAB_BUTTON6"),
         false},
        {"wallpaper bought", 4, 1, 0, now + 60, false,
         localizedString("REWARD_WALL_PAPER_CELL_DOWNLOAD_BUTTON"), true},
        {"wallpaper bought, ended", 4, 1, 0, now - 1, false,
         localizedString("REWARD_WALL_PAPER_CELL_DOWNLOAD_BUTTON"), false},
        {"questionnaire", 0, 0, 0, now + 60, false,
         localizedString("RIDD_PROFILE_SEND_BUTTON_ENABLE"), true},
        {"questionnaire applied", 0, 0, 0, now + 60, true,
         localizedString("RIDD_PROFILE_SEND_BUTTON_DISABLE"), false},
    };
    auto button = LRVRewardPointButton::rewardPointButtonFromNib();
    EXPECT_EQ(button->frame(), ui::Rect(0, 0, 270, 44));
    for (const auto& c : cases) {
        auto made = product(c.type, c.purchase);
        made->setSubscribeCount(c.subscribeCount);
        made->setEndDate(c.end);
        // Uses the same member number as SetUp, so the product counts as applied for by the
        // current member.
        if (c.subscribed)
            made->setUserSubscribedIfNeeded(5);
        EXPECT_EQ(LRVRewardPointButton::titleForApplyButtonForProduct(*made),
                  std::optional<std::string>(c.title))
            << c.name;
        EXPECT_EQ(LRVRewardPointButton::buttonEnabledForProduct(*made), c.enabled) << c.name;
        // One button goes through all the rows, so each change must also undo what the row before
        // left behind. The title and state on screen must match the static answers above.
        button->changeProduct(made);
        EXPECT_EQ(button->isEnabled(), c.enabled) << c.name;
        EXPECT_EQ(button->button()->titleForState(ui::ControlStateNormal),
                  std::optional<std::string>(c.title))
            << c.name;
    }
    // A type outside 0 to 6 has no title and is never enabled.
    auto unknown = product(7);
    EXPECT_FALSE(LRVRewardPointButton::titleForApplyButtonForProduct(*unknown));
    EXPECT_FALSE(LRVRewardPointButton::buttonEnabledForProduct(*unknown));
}

TEST_F(LRVRewardPointViewTest, ApplyButtonLooksAndInsets) {
    auto button = LRVRewardPointButton::rewardPointButtonFromNib();
    button->changeProduct(product(1));
    EXPECT_EQ(button->pointLabel()->text(), std::optional<std::string>("30"));
    EXPECT_FALSE(button->pointLabel()->isHidden());
    // The left inset of 100 keeps the title clear of the price. Without a price it drops to 4, the
    // same as on the right.
    EXPECT_EQ(button->button()->titleEdgeInsets(), (ui::EdgeInsets{0, 100, 0, 4}));
    EXPECT_EQ(button->button()->backgroundImageForState(ui::ControlStateNormal),
              graphics::Image::named("sample_reward_button.png"));

    button->changeProduct(product(2, 1));
    EXPECT_TRUE(button->pointLabel()->isHidden());
    EXPECT_EQ(button->button()->titleEdgeInsets(), (ui::EdgeInsets{0, 4, 0, 4}));

    // Enabled and yet without a price: the price goes once the item is bought, not when the button
    // is off. The background changes too.
    button->changeProduct(product(4, 1));
    EXPECT_TRUE(button->isEnabled());
    EXPECT_TRUE(button->pointLabel()->isHidden()) << "a bought wallpaper shows no price";
    EXPECT_EQ(button->button()->titleEdgeInsets(), (ui::EdgeInsets{0, 4, 0, 4}));
    EXPECT_EQ(button->button()->backgroundImageForState(ui::ControlStateNormal),
              graphics::Image::named("sample_reward_use_button.png"));
}

TEST_F(LRVRewardPointViewTest, AlertPointLineCentresItsContents) {
    auto line = LRVRewardAlertsPointView::rewardAlertsPointViewFromNib();
    // The width of 200 is what the centring below is measured against.
    line->setFrame({0, 0, 200, 18});
    line->setPointDescription(std::string("Points to use:"));
    line->setPointCount(30);
    EXPECT_EQ(line->pointCountLabel()->text(), std::optional<std::string>("30"));
    // The frames are read straight after the setters with no layout call between, so the setters
    // must leave the line arranged.
    auto description = line->descriptionLabel()->frame();
    auto count = line->pointCountLabel()->frame();
    EXPECT_DOUBLE_EQ(count.x(), description.maxX() + 2);
    auto contents = line->contentsView()->frame();
    EXPECT_DOUBLE_EQ(contents.width(), count.maxX());
    // Half the space left over goes on each side: contents 120 wide in a line of 200 start at 40.
    EXPECT_DOUBLE_EQ(contents.x(), (200 - contents.width()) * 0.5);
}

}  // namespace
