// The road from the point balance to what points buy, against the local service: a member
// collects her welcome points from the More tab's tile, taps "Use points", lands on the
// official shops, opens a shop's limited products, enters its lottery with her points and
// comes back. By touches only; the service's records are checked on the way.

#include <gtest/gtest.h>

#include "SocialJourneyFixture.h"
#include "app/points/LRVHookItemCell.h"
#include "app/points/LRVHookProduct.h"
#include "app/points/LRVHookProductList.h"
#include "app/points/LRVHookProductsDataSource.h"
#include "app/points/LRVRewardItemsViewController.h"
#include "app/points/LRVRewardPointButton.h"
#include "app/points/LRVRewardPointItemCell.h"
#include "app/points/LRVRewardPointView.h"
#include "app/profile/LRVProfileViewController.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVApplicationMetadata.h"
#include "app/service/LRVUserAccount.h"
#include "app/service/User.h"
#include "app/timeline/PublicViewController.h"
#include "app/uikit/KVTAlertButton.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "platform/foundation/Localization.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/TableView.h"

namespace {

using foundation::localizedString;

class UsePointsJourneyTest : public localservicetest::SocialJourneyFixture {
  protected:
    void TearDown() override {
        if (auto shown = KVTCustomAlertView::currentAlertView())
            shown->dismiss();
        SocialJourneyFixture::TearDown();
    }
    void tapView(const std::shared_ptr<ui::View>& view) {
        ASSERT_TRUE(view);
        window->tap(centreOf(*view));
        settle();
    }
};

TEST_F(UsePointsJourneyTest, FromTheBalanceToAShopsProductsAndBack) {
    // Hana's flower shop is an official shop of the service, which the service's settings
    // name as a seller.
    auto shop = world->signUp("Hana's Flower Shop");
    db().run("UPDATE members SET user_type = 3 WHERE id = ?", {shop.identifier});
    ASSERT_NO_FATAL_FAILURE(signUp("Alice"));
    const std::int64_t alice = *LRVAccountManager::currentAccount().SNSIdentifier();
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_TRUE(
        waitFor([&] { return LRVApplicationMetadata::isSellerUserID(Json(shop.identifier)); }));

    // The points tile of the More tab opens the offers; the welcome bonus is collected.
    auto offers = openOffers();
    ASSERT_TRUE(offers);
    ASSERT_FALSE(offers->pointItems().empty());
    auto welcome = std::dynamic_pointer_cast<LRVRewardPointItemCell>(
        offers->tableView()->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(welcome);
    tapView(welcome->applyButton());
    ASSERT_TRUE(waitFor([&] { return points(alice) == 200; }));
    ASSERT_TRUE(waitFor([] { return !ui::ProgressOverlay::isVisible(); }));
    settle();
    EXPECT_EQ(offers->rewardPointView()->pointCount(), 200);

    // "Use points" closes the offers on the official shops.
    ASSERT_TRUE(tapOn(localizedString("REWARD_POINTVIEW_GETPOINT_BUTTON")));
    settle();
    EXPECT_FALSE(tabBar().presentedViewController());
    EXPECT_EQ(tabBar().selectedIndex(), 1);
    auto popular = selectedTab();
    ASSERT_TRUE(popular);
    auto shops = std::dynamic_pointer_cast<PublicViewController>(popular->topViewController());
    ASSERT_TRUE(shops);
    EXPECT_EQ(shops->selectedIndex(), 0);
    // The official list as the member last saw it; a pull asks the service for the shops.
    settle();
    if (!find("Hana's Flower Shop")) {
        const ui::Rect table = shops->tableView()->convertRectToView(
            shops->tableView()->bounds(), static_cast<const ui::View*>(nullptr));
        window->drag({160, table.y() + 20}, {160, table.y() + 220}, 10, 0.05);
    }
    ASSERT_TRUE(waitFor([&] { return find("Hana's Flower Shop") != nullptr; }));
    settle();

    // The shop's profile, its limited products, and the lottery entered with her points.
    ASSERT_TRUE(tapOn("Hana's Flower Shop"));
    ASSERT_TRUE(waitFor([&] {
        return std::dynamic_pointer_cast<LRVProfileViewController>(popular->topViewController()) !=
               nullptr;
    }));
    auto profile =
        std::dynamic_pointer_cast<LRVProfileViewController>(popular->topViewController());
    settle();
    const std::string lottery = std::to_string(shop.identifier) + "-lottery";
    // The product's row brought into view above the balance strip.
    auto cell = limitedProductCell(*profile, lottery);
    ASSERT_TRUE(cell);
    EXPECT_FALSE(profile->rewardPointView()->isHidden());
    tapView(productButton(*cell));
    ASSERT_TRUE(waitFor([] { return KVTCustomAlertView::currentAlertView() != nullptr; }));
    settle();
    auto alert = KVTCustomAlertView::currentAlertView();
    ASSERT_EQ(alert->buttons().size(), 2u);
    window->tap(centreOf(*alert->buttons().back()));
    ASSERT_TRUE(waitFor([&] { return points(alice) == 100; }));
    ASSERT_TRUE(waitFor([] { return !ui::ProgressOverlay::isVisible(); }));
    settle();
    EXPECT_EQ(db().integer("SELECT entries FROM shop_states WHERE member_id = ? AND product_id = ?",
                           {alice, lottery}),
              1);
    if (auto closing = KVTCustomAlertView::currentAlertView()) {
        closing->dismiss();
        settle();
    }

    // And back to the official shops.
    ASSERT_TRUE(tapOn("Back"));
    ASSERT_TRUE(waitFor([&] { return popular->topViewController() == shops; }));
}

}  // namespace
