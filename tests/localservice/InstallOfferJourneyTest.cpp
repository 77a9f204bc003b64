// An app-install offer on the desktop, against the local service: the member opens the offer's
// store page from the offers screen, installs the promoted application there (the store writes
// its desktop entry, which declares the offer's URL scheme), comes back to the window, and the
// offer has become collectable; collecting it adds its points on the service. A second member
// on the same desktop finds the application already installed and is not offered it.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SocialJourneyFixture.h"
#include "app/points/LRVPointItem.h"
#include "app/points/LRVRewardItemsViewController.h"
#include "app/points/LRVRewardPointItemCell.h"
#include "app/points/LRVRewardPointView.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVUserAccount.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "platform/foundation/Localization.h"
#include "platform/kits/DesktopHandoff.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/TableView.h"

namespace {

using foundation::localizedString;

class InstallOfferJourneyTest : public localservicetest::SocialJourneyFixture {
  protected:
    std::vector<std::string> opened;

    void SetUp() override {
        SocialJourneyFixture::SetUp();
        // The program's own desktop connection: what the desktop can open is asked of its
        // applications folder (the one the store installs into); pages reach the browser,
        // which here is the test.
        auto& desktop = kits::DesktopHandoff::shared();
        desktop.setApplicationsFolders(std::vector<std::filesystem::path>{world->applications});
        desktop.setHook([this](const std::string& url, bool open) {
            if (open)
                opened.push_back(url);
            return true;
        });
        ui::Application::sharedApplication().connectToDesktop();
    }
    void TearDown() override {
        if (auto shown = KVTCustomAlertView::currentAlertView())
            shown->dismiss();
        auto& application = ui::Application::sharedApplication();
        application.setCanOpenURLHandler(nullptr);
        application.setOpenURLHandler(nullptr);
        SocialJourneyFixture::TearDown();
    }
    void tapView(const std::shared_ptr<ui::View>& view) {
        ASSERT_TRUE(view);
        window->tap(centreOf(*view));
        settle();
    }
    std::int64_t offerStatus(std::int64_t member, const char* offer) {
        return db()
            .integer("SELECT status FROM offer_states WHERE member_id = ? AND offer_id = ?",
                     {member, std::string(offer)})
            .value_or(0);
    }
    static long rowOf(const LRVRewardItemsViewController& offers, const std::string& id) {
        const auto& items = offers.pointItems();
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (items[i]->pointItemId() == id)
                return static_cast<long>(i);
        }
        return -1;
    }
    static std::shared_ptr<LRVRewardPointItemCell> cellAt(
        const LRVRewardItemsViewController& offers, long row) {
        auto table = offers.tableView();
        table->scrollToRowAtIndexPath({0, row}, ui::TableViewScrollPosition::Top, false);
        ui::View::layoutPendingViews();
        return std::dynamic_pointer_cast<LRVRewardPointItemCell>(
            table->cellForRowAtIndexPath({0, row}));
    }
    // What a person does in the browser: the store page's Install button.
    void installFromTheStore(const std::string& storeURL) {
        const std::string path = storeURL.substr(storeURL.find("/offers/"));
        auto page = world->get(path);
        ASSERT_EQ(page.status, 200);
        const std::string marker = "name=\"ticket\" value=\"";
        const auto at = page.body.find(marker);
        ASSERT_NE(at, std::string::npos) << page.body;
        const auto start = at + marker.size();
        const std::string ticket = page.body.substr(start, page.body.find('"', start) - start);
        const std::string install = path.substr(0, path.rfind('/')) + "/install";
        // Another page posting to the store installs nothing.
        EXPECT_EQ(world->post(install, {{"ticket", "forged"}}).errorCode(), "err.001");
        EXPECT_FALSE(std::filesystem::exists(world->applications / "lirvane-puzzle.desktop"));
        auto installed = world->post(install, {{"ticket", ticket}});
        ASSERT_EQ(installed.status, 200);
        EXPECT_NE(installed.body.find("is installed"), std::string::npos) << installed.body;
    }
};

TEST_F(InstallOfferJourneyTest, InstalledFromTheStoreAndBackInTheWindowItIsCollected) {
    ASSERT_NO_FATAL_FAILURE(signUp("Alice"));
    const std::int64_t alice = *LRVAccountManager::currentAccount().SNSIdentifier();
    ASSERT_NO_FATAL_FAILURE(launch());
    auto& application = ui::Application::sharedApplication();
    auto offers = openOffers();
    ASSERT_TRUE(offers);
    const long row = rowOf(*offers, "game-install");
    ASSERT_GE(row, 0) << "the promoted application is not installed yet, so it is offered";
    auto cell = cellAt(*offers, row);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->applyButton()->currentTitle(), localizedString("REWARD_POINTGET_BUTTON_TYPE2"));

    // "Install" opens the store page on the desktop; the window loses the keyboard to it.
    tapView(cell->applyButton());
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_NE(opened[0].find("/offers/game-install/store"), std::string::npos) << opened[0];
    application.resignActive();
    ASSERT_NO_FATAL_FAILURE(installFromTheStore(opened[0]));
    EXPECT_TRUE(std::filesystem::exists(world->applications / "lirvane-puzzle.desktop"));
    EXPECT_EQ(points(alice), 0);

    // Back in the window: the application is active again and looks; the offer can be
    // collected, without the list being loaded again.
    application.becomeActive();
    ASSERT_TRUE(waitFor([&] {
        return offers->pointItems()[row]->pointGetStatus() == LRVPointItem::kStatusCanGet;
    }));
    ASSERT_TRUE(waitFor([] { return !ui::ProgressOverlay::isVisible(); }));
    settle();
    cell = cellAt(*offers, row);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->applyButton()->currentTitle(),
              localizedString("OTHER_MENU_TITLE_REWARD_POINTGET"));
    tapView(cell->applyButton());
    ASSERT_TRUE(waitFor([&] { return points(alice) == 150; }));
    ASSERT_TRUE(waitFor([] { return !ui::ProgressOverlay::isVisible(); }));
    settle();
    EXPECT_EQ(offerStatus(alice, "game-install"), 1);
    EXPECT_EQ(offers->rewardPointView()->pointCount(), 150);
    cell = cellAt(*offers, row);
    EXPECT_FALSE(cell->applyButton()->isEnabled()) << "collected once only";

    // Another member on this desktop: the application was there before the offer was seen,
    // so it is not offered, and the service is told.
    offers->tapCloseButton();
    settle();
    ASSERT_NO_FATAL_FAILURE(closeForAnotherPhone());
    kits::DesktopHandoff::shared().setApplicationsFolders(
        std::vector<std::filesystem::path>{world->applications});
    ui::Application::sharedApplication().connectToDesktop();
    ASSERT_NO_FATAL_FAILURE(signUp("Bob"));
    const std::int64_t bob = *LRVAccountManager::currentAccount().SNSIdentifier();
    ASSERT_NO_FATAL_FAILURE(launch());
    offers = openOffers();
    ASSERT_TRUE(offers);
    EXPECT_EQ(rowOf(*offers, "game-install"), -1);
    ASSERT_TRUE(waitFor([&] { return offerStatus(bob, "game-install") == 2; }));
}

}  // namespace
