// A member applies for a shop product that needs a verified address: the application mail
// to the shop's token address, the answer's mail link, the password screen, and back to
// the shop. Against the local service, through the screens' touches.

#include <gtest/gtest.h>

#include "JourneyFixture.h"
#include "app/points/LRVHookProduct.h"
#include "app/points/LRVProductSubscriptionEmailPendingViewController.h"
#include "app/points/LRVProductSubscriptionEmailStartViewController.h"
#include "app/points/LRVShopManager.h"
#include "app/points/LRVSurveyPasswordRegistrationViewController.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVUserAccount.h"
#include "app/shell/PointsPortAdapters.h"
#include "app/uikit/UIViewController+LRVUtilities.h"
#include "platform/foundation/Localization.h"
#include "platform/net/FormURLEncoding.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/MailComposeViewController.h"
#include "platform/ui/NavigationController.h"

namespace {

using foundation::localizedString;

// Drives one application for a shop product from the first mail to a registered password, touching
// the screens and standing in for the mail's delivery itself. The test runs as one chain, each
// stage feeding the next: the composer's recipient is posted to the service, the service's link
// gives the token and ids, and these build the password screen. Both screens report their end
// through callbacks that fill the same `ended` list. The last checks read the service's database
// as well as the screen's result.
class ShopMailJourneyTest : public localservicetest::JourneyFixture {
  protected:
    // The optional keeps "no answer yet" apart from a refusal: the first assertion fails when
    // neither callback ran, the second when the service said no.
    void signUp(const std::string& name) {
        std::optional<bool> succeeded;
        LRVAccountManager::signUpROMToSNSWithDisplayName(
            name, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
            std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
            [&] { succeeded = true; }, [&](const foundation::Error&) { succeeded = false; });
        ASSERT_TRUE(runUntil([&] { return succeeded.has_value(); }));
        ASSERT_TRUE(*succeeded);
    }
    // Shows the screen without animation and gives it a second to settle before touches. The
    // returned navigation controller is where the caller finds what the screen presents or pushes.
    std::shared_ptr<ui::NavigationController> present(
        const std::shared_ptr<ui::ViewController>& screen) {
        auto navigation = LRVUtilities::wrapInLightNavigationController(screen);
        root->presentViewController(navigation, false);
        advance(1);
        return navigation;
    }
    localservice::Database& db() { return world->service->world().db(); }
};

TEST_F(ShopMailJourneyTest, TheMailLinkLeadsThroughThePasswordBackToTheShop) {
    // The shop is made through the world, but Alice through the application's account manager, so
    // that the current account read below is hers.
    auto shop = world->signUp("Shop");
    signUp("Alice");
    const std::int64_t alice = *LRVAccountManager::currentAccount().SNSIdentifier();

    // The shop's lottery, as its list gives it.
    auto list = LRVShopManager::productListForSellerSNSIdentifier(shop.identifier);
    bool loaded = false;
    PointsPortAdapters::make().products->reload(
        list, [&] { loaded = true; },
        [](const foundation::Error& e) { ADD_FAILURE() << e.description(); });
    // A failed reload records its error but leaves `loaded` false, so the wait also fails. The
    // product lookup below depends on this reload having finished.
    ASSERT_TRUE(runUntil([&] { return loaded; }));
    const std::string lottery = std::to_string(shop.identifier) + "-lottery";
    auto product = LRVHookProduct::cachedProductWithID(Json(lottery), Json(shop.identifier));
    ASSERT_TRUE(product);

    // The application mail.
    std::vector<std::shared_ptr<LRVHookProduct>> ended;
    auto start = std::make_shared<LRVProductSubscriptionEmailStartViewController>(
        product,
        [&](const std::shared_ptr<LRVHookProduct>& p) {
            // Closing the screen is left to this handler, which clears root before the password
            // screen is presented on it.
            ended.push_back(p);
            root->dismissViewControllerAnimated(false);
        },
        PointsPortAdapters::make());
    auto navigation = present(start);
    ASSERT_TRUE(tapOn(localizedString("RIDD_SENDMAIL_APPLY_BUTTON_TITLE")));
    std::shared_ptr<ui::MailComposeViewController> composer;
    // The condition also stores what it finds, so the composer is ready to use once the wait
    // succeeds.
    ASSERT_TRUE(runUntil([&] {
        composer = std::dynamic_pointer_cast<ui::MailComposeViewController>(
            navigation->presentedViewController());
        return composer != nullptr;
    }));
    advance(1);
    // Copied before sending, because this address is posted to the service after the screens are
    // closed.
    const std::vector<std::string> recipients = composer->message().toRecipients;
    ASSERT_EQ(recipients.size(), 1u);
    composer->pressSend();
    ASSERT_TRUE(composer->sentFile());
    advance(2);
    ASSERT_TRUE(std::dynamic_pointer_cast<LRVProductSubscriptionEmailPendingViewController>(
        navigation->topViewController()));
    ASSERT_TRUE(tapOn(localizedString("RIDD_SENDMAIL_AFTER_CLOSE_BUTTON_TITLE")));
    ASSERT_EQ(ended.size(), 1u);
    advance(1);

    // The service receives the mail and answers with the link.
    auto answer =
        world->post("/dev/shopMail/v1", {{"to", recipients[0]}, {"from", "alice@example.com"}});
    // The sender's address posted here is the one later expected on the password screen and in the
    // member's record.
    ASSERT_TRUE(answer.ok()) << answer.body;
    const std::string link = answer.json["mailLink"];
    const std::string prefix = "lirvane://maillink/";
    ASSERT_EQ(link.rfind(prefix, 0), 0u);
    const std::string token = link.substr(prefix.size(), link.find('?') - prefix.size());
    Json query = Json::object();
    // Values stay strings, which is why the id is compared as text and `targetId` is converted
    // with `stoll`.
    for (const auto& [key, value] :
         net::FormURLEncoding::parseQueryString(link.substr(link.find('?') + 1)))
        query[key] = value;
    EXPECT_EQ(query["id"], std::to_string(alice));

    // The link opens the password screen, as the application's shell does.
    ended.clear();
    auto password = std::make_shared<LRVSurveyPasswordRegistrationViewController>(
        query["productId"].get<std::string>(), std::stoll(query["targetId"].get<std::string>()),
        token, [&](const std::shared_ptr<LRVHookProduct>& p) { ended.push_back(p); },
        PointsPortAdapters::make());
    present(password);
    // Waits for both the status and the address, as the form is touched only after the account's
    // state has arrived.
    ASSERT_TRUE(runUntil([&] {
        return password->isUserStatusUpdated() && password->SNSEmailAddress().has_value();
    }));
    EXPECT_EQ(password->SNSEmailAddress(), "alice@example.com");
    advance(1);
    ASSERT_TRUE(tapOn(localizedString("RIDD_REGISTER_LIRVANE_ID_PASSWORD")));
    ui::Keyboard::shared().insertText("secret-word");
    // Return separates the two entries of the same password, so the second does not simply extend
    // the first.
    ui::Keyboard::shared().pressReturn();
    ui::Keyboard::shared().insertText("secret-word");
    ASSERT_TRUE(tapOn(localizedString("RIDD_REGISTER_LIRVANE_ID_APPLY_BUTTON_TITLE")));

    // A lottery has no questionnaire: back to the seller's shop with the product.
    ASSERT_TRUE(runUntil([&] { return !ended.empty(); }));
    // Compares pointers: the screen was given only ids, yet must hand back the very object found
    // in the cache earlier.
    EXPECT_EQ(ended[0], product);
    EXPECT_EQ(db().text("SELECT email FROM members WHERE id = ?", {alice}), "alice@example.com");
    EXPECT_EQ(db().integer("SELECT email_verified FROM members WHERE id = ?", {alice}), 1);
}

}  // namespace
