#pragma once

// The steps the points, shop and friends journeys share: the service's records they check,
// settling the screens after a touch, the screen on top of the selected tab, and the roads
// a person takes from the More tab to the offers and to the find-friends menu, and on a
// seller's profile to a product's button above the balance strip.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "JourneyFixture.h"
#include "app/friends/SettingFriendViewController.h"
#include "app/points/LRVHookItemCell.h"
#include "app/points/LRVHookProduct.h"
#include "app/points/LRVHookProductList.h"
#include "app/points/LRVHookProductsDataSource.h"
#include "app/points/LRVRewardItemsViewController.h"
#include "app/points/LRVRewardPointButton.h"
#include "app/profile/LRVProfileViewController.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVUserAccount.h"
#include "platform/foundation/Localization.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"

namespace localservicetest {

class SocialJourneyFixture : public JourneyFixture {
  protected:
    localservice::Database& db() { return world->service->world().db(); }
    std::int64_t points(std::int64_t member) {
        return db().integer("SELECT points FROM members WHERE id = ?", {member}).value_or(-1);
    }
    std::int64_t follows(std::int64_t follower, std::int64_t followee) {
        return db()
            .integer("SELECT COUNT(*) FROM follows WHERE follower_id = ? AND followee_id = ?",
                     {follower, followee})
            .value_or(-1);
    }

    // Two seconds of animations and timers, the requests they send answered on the way.
    void settle() {
        for (int i = 0; i < 20; ++i) {
            runUntilQuiet();
            advance(0.1);
        }
        runUntilQuiet();
        ui::View::layoutPendingViews();
    }

    std::shared_ptr<ui::NavigationController> selectedTab() const {
        return std::dynamic_pointer_cast<ui::NavigationController>(
            tabBar().selectedViewController());
    }
    template <class Screen>
    std::shared_ptr<Screen> top() const {
        auto navigation = selectedTab();
        return navigation ? std::dynamic_pointer_cast<Screen>(navigation->topViewController())
                          : nullptr;
    }
    template <class Screen>
    std::shared_ptr<Screen> waitForTop() {
        if (!waitFor([&] { return top<Screen>() != nullptr; }))
            return nullptr;
        advance(1);
        ui::View::layoutPendingViews();
        return top<Screen>();
    }

    // The find-friends menu, from the More tab's tile; a member's menu refreshes her account
    // before its rows settle.
    std::shared_ptr<SettingFriendViewController> openFindFriendsMenu() {
        EXPECT_TRUE(tapOn(foundation::localizedString("SNS_TAB_MENU_OTHER")));
        advance(1);
        EXPECT_TRUE(tapOn(foundation::localizedString("SETTING_FRIEND_TITLE")));
        auto menu = waitForTop<SettingFriendViewController>();
        if (menu && LRVAccountManager::currentAccount().isSNSUser()) {
            EXPECT_TRUE(waitFor([&] { return menu->isAccountInfoUpdated(); }));
            advance(1);
        }
        return menu;
    }

    // The offers screen, presented from the More tab's points tile, once its first offers
    // are shown.
    std::shared_ptr<LRVRewardItemsViewController> openOffers() {
        EXPECT_TRUE(tapOn(foundation::localizedString("SNS_TAB_MENU_OTHER")));
        settle();
        EXPECT_TRUE(tapOn(foundation::localizedString("OTHER_MENU_TITLE_REWARD_POINTGET")));
        settle();
        auto presented =
            std::dynamic_pointer_cast<ui::NavigationController>(tabBar().presentedViewController());
        if (!presented)
            return nullptr;
        auto offers =
            std::dynamic_pointer_cast<LRVRewardItemsViewController>(presented->topViewController());
        if (offers && waitFor([&] { return !offers->pointItems().empty(); }))
            settle();
        return offers;
    }

    // A product's row of a seller's limited products brought into view above the balance
    // strip, and its cell.
    std::shared_ptr<LRVHookItemCell> productCell(ui::TableView& table, long row) {
        const ui::Rect rect = table.rectForRowAtIndexPath({0, row});
        const double room = table.bounds().height() - 48 - table.contentInset().top;
        table.setContentOffset({0, std::max(-table.contentInset().top,
                                            rect.maxY() - room - table.contentInset().top)});
        settle();
        return std::dynamic_pointer_cast<LRVHookItemCell>(table.cellForRowAtIndexPath({0, row}));
    }
    // On a seller's profile, its limited products (the tab a person taps), and the cell of the
    // product `productID` brought into view above the balance strip; null when it is not listed.
    std::shared_ptr<LRVHookItemCell> limitedProductCell(LRVProfileViewController& profile,
                                                        const std::string& productID) {
        EXPECT_TRUE(tapOn(foundation::localizedString("RIDD_PROFILE_TAB_NAME_LIMITED")));
        auto source = [&] {
            return std::dynamic_pointer_cast<LRVHookProductsDataSource>(profile.dataSource());
        };
        if (!waitFor([&] {
                return source() && source()->hookProductList() &&
                       source()->hookProductList()->numberOfProducts() >= 1;
            }))
            return nullptr;
        settle();
        auto list = source()->hookProductList();
        for (std::size_t i = 0; i < list->numberOfProducts(); ++i)
            if (list->productAtIndex(i)->productID() == productID)
                return productCell(*profile.tableView(), long(i));
        return nullptr;
    }
    // The cell's button a person sees: the point button of a product bought or entered with
    // points, else the plain one.
    static std::shared_ptr<ui::Button> productButton(const LRVHookItemCell& cell) {
        if (cell.rewardPointButton() && !cell.rewardPointButton()->isHidden())
            return cell.rewardPointButton()->button();
        return cell.applyButton();
    }
};

}  // namespace localservicetest
