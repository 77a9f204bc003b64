// A member applies for a shop's questionnaire product, against the local service: the row on
// the seller's products tab, the confirmation, the application mail, the mail link that
// brings her back, the password, the questionnaire form and its review, and the
// subscription the service records. By touches and typing, the application launched.

#include <gtest/gtest.h>

#include "JourneyFixture.h"
#include "app/points/LRVGRIDSurveyConfirmViewController.h"
#include "app/points/LRVGRIDSurveyInputViewController.h"
#include "app/points/LRVHookItemCell.h"
#include "app/points/LRVHookProduct.h"
#include "app/points/LRVHookProductList.h"
#include "app/points/LRVHookProductsDataSource.h"
#include "app/points/LRVProductSubscriptionCompleteViewController.h"
#include "app/points/LRVProductSubscriptionEmailPendingViewController.h"
#include "app/points/LRVProductSubscriptionEmailStartViewController.h"
#include "app/points/LRVSurveyPasswordRegistrationViewController.h"
#include "app/profile/LRVProfileViewController.h"
#include "app/service/LRVApplicationMetadata.h"
#include "app/service/LRVUserAccount.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "app/uikit/UIViewController+LRVUtilities.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Localization.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/MailComposeViewController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"

namespace {

using foundation::localizedString;

class QuestionnaireJourneyTest : public localservicetest::JourneyFixture {
  protected:
    void TearDown() override {
        if (auto shown = KVTCustomAlertView::currentAlertView())
            shown->dismiss();
        JourneyFixture::TearDown();
    }
    localservice::Database& db() { return world->service->world().db(); }

    // The screen in front, once it is of the kind asked for.
    template <class Screen>
    std::shared_ptr<Screen> waitForFront() {
        std::shared_ptr<Screen> found;
        EXPECT_TRUE(waitFor([&] {
            found = std::dynamic_pointer_cast<Screen>(
                LRVUtilities::topmostViewControllerInHierarchy(window->rootViewController()));
            return found != nullptr;
        }));
        advance(1);
        ui::View::layoutPendingViews();
        return found;
    }
    bool tapAndType(const std::string& label, const std::string& text) {
        return tapOn(label) && ui::Keyboard::shared().insertText(text);
    }
};

TEST_F(QuestionnaireJourneyTest, FromTheProductsTabThroughTheMailLinkToTheForm) {
    auto shop = world->signUp("Hana's Flower Shop");
    ASSERT_NO_FATAL_FAILURE(signUp("Alice"));
    const std::int64_t alice = LRVAccountManager::currentAccount().SNSIdentifier().value_or(0);
    ASSERT_NE(alice, 0);
    ASSERT_NO_FATAL_FAILURE(launch());
    // The shop is a seller once the launch's settings have come, for this version.
    ASSERT_TRUE(runUntilQuiet());
    auto& settings = LRVApplicationMetadata::sharedInstance().userDefaults();
    settings.setValue(Json::array({shop.identifier}), "sellerUserIDs");
    settings.setValue(Json(foundation::Bundle::main().shortVersion()), "shopMinimumAppVersion");
    const std::string questionnaire = std::to_string(shop.identifier) + "-questionnaire";

    // The shop's profile opens on its products; the questionnaire product has a row.
    tabBar().openShopUserProfileWithSNSIdentifier(Json(shop.identifier));
    auto profile = waitForFront<LRVProfileViewController>();
    ASSERT_TRUE(profile);
    std::shared_ptr<LRVHookProductsDataSource> source;
    long row = -1;
    ASSERT_TRUE(waitFor([&] {
        source = std::dynamic_pointer_cast<LRVHookProductsDataSource>(profile->dataSource());
        auto list = source ? source->hookProductList() : nullptr;
        for (std::size_t i = 0; list && i < list->numberOfProducts(); ++i) {
            if (list->productAtIndex(i)->productID() == questionnaire)
                row = static_cast<long>(i);
        }
        return row >= 0;
    }));
    auto table = profile->tableView();
    const ui::Rect rect = table->rectForRowAtIndexPath({0, row});
    table->setContentOffset(
        {0, std::max(-table->contentInset().top, rect.maxY() - table->bounds().height() / 2)});
    advance(1);
    ui::View::layoutPendingViews();
    auto cell = std::dynamic_pointer_cast<LRVHookItemCell>(table->cellForRowAtIndexPath({0, row}));
    ASSERT_TRUE(cell);
    ASSERT_FALSE(cell->applyButton()->isHidden());
    ASSERT_TRUE(cell->applyButton()->isEnabled());
    const auto product = cell->hookProduct();
    ASSERT_TRUE(product && product->isHookProduct());

    // Apply: she has no verified address, so one confirmation leads to the application mail.
    window->tap(centreOf(*cell->applyButton()));
    ASSERT_TRUE(waitFor([] { return KVTCustomAlertView::currentAlertView() != nullptr; }));
    advance(1);
    EXPECT_EQ(KVTCustomAlertView::currentAlertView()->message(),
              localizedString("RIDD_PRODUCTSUBSCRIBE_CONFIRMDIALOG"));
    ASSERT_TRUE(tapOn(localizedString("RIDD_PRODUCTSUBSCRIBE_CONFIRMBUTTON")));
    ASSERT_TRUE(waitForFront<LRVProductSubscriptionEmailStartViewController>());
    ASSERT_TRUE(tapOn(localizedString("RIDD_SENDMAIL_APPLY_BUTTON_TITLE")));
    auto composer = waitForFront<ui::MailComposeViewController>();
    ASSERT_TRUE(composer);
    const std::vector<std::string> recipients = composer->message().toRecipients;
    ASSERT_EQ(recipients.size(), 1u);
    composer->pressSend();
    ASSERT_TRUE(waitForFront<LRVProductSubscriptionEmailPendingViewController>());
    ASSERT_TRUE(tapOn(localizedString("RIDD_SENDMAIL_AFTER_CLOSE_BUTTON_TITLE")));
    ASSERT_TRUE(waitFor([&] { return !profile->presentedViewController(); }));

    // The service answers her mail with a link; opening it brings her back to the password.
    auto answer =
        world->post("/dev/shopMail/v1", {{"to", recipients[0]}, {"from", "alice@example.com"}});
    ASSERT_TRUE(answer.ok()) << answer.body;
    const std::string link = answer.json["mailLink"];
    ASSERT_TRUE(ui::Application::sharedApplication().openURLFromOutside(link, std::nullopt));
    auto password = waitForFront<LRVSurveyPasswordRegistrationViewController>();
    ASSERT_TRUE(password);
    ASSERT_TRUE(waitFor([&] {
        return password->isUserStatusUpdated() && password->SNSEmailAddress().has_value();
    }));
    advance(1);
    ASSERT_TRUE(tapAndType(localizedString("RIDD_REGISTER_LIRVANE_ID_PASSWORD"), "secret-word"));
    ui::Keyboard::shared().pressReturn();
    ui::Keyboard::shared().insertText("secret-word");
    ASSERT_TRUE(tapOn(localizedString("RIDD_REGISTER_LIRVANE_ID_APPLY_BUTTON_TITLE")));

    // The questionnaire, for the product the link names.
    auto form = waitForFront<LRVGRIDSurveyInputViewController>();
    ASSERT_TRUE(form) << "the password leads on to the questionnaire of a questionnaire product";
    EXPECT_TRUE(form->isNewUser());
    EXPECT_EQ(db().integer("SELECT email_verified FROM members WHERE id = ?", {alice}), 1);
    ASSERT_TRUE(tapAndType(localizedString("RIDD_SURVEY_LASTNAME"), "Yamada"));
    ui::Keyboard::shared().pressReturn();
    ui::Keyboard::shared().insertText("Hanako");
    ui::Keyboard::shared().pressReturn();
    advance(1);
    ASSERT_TRUE(tapOn(localizedString("RIDD_SURVEY_FEMALE")));
    window->drag({160, 500}, {160, 100}, 8, 0.02);
    advance(2);
    ASSERT_TRUE(tapOn(localizedString("RIDD_SURVEY_DONEBUTTON")));
    auto review = waitForFront<LRVGRIDSurveyConfirmViewController>();
    ASSERT_TRUE(review);
    ASSERT_TRUE(tapOn(localizedString("RIDD_SURVEYCONFIRM_DONEBUTTON")));
    ASSERT_TRUE(waitForFront<LRVProductSubscriptionCompleteViewController>());

    // The service holds her answers and her subscription to the product.
    EXPECT_EQ(db().integer("SELECT questionnaire FROM members WHERE id = ?", {alice}), 1);
    EXPECT_EQ(db().integer("SELECT subscribed FROM shop_states WHERE member_id = ? AND "
                           "product_id = ?",
                           {alice, questionnaire}),
              1);
    EXPECT_TRUE(product->isUserSubscribed(alice));

    // Done, below the product's picture: back to the seller's shop.
    advance(1);
    window->drag({160, 500}, {160, 60}, 8, 0.02);
    advance(2);
    ASSERT_TRUE(tapOn(localizedString("RIDD_SUBSCRIBECOMPLETE_DONEBUTTON")));
    auto shopAgain = waitForFront<LRVProfileViewController>();
    ASSERT_TRUE(shopAgain);
    EXPECT_EQ(shopAgain->profileType(), 1u);
}

}  // namespace
