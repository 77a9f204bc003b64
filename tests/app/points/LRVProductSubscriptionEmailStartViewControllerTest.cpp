/*
 * Takes a member through applying for a product by e-mail, from the start screen to the screen
 * shown once the mail is sent. A tap on the confirm button asks the service for an address, which
 * then fills the mail composer or, without a mail account, a mailto URL for the system. The
 * completion given to the first screen passes on to the second and is called when that one is
 * closed. Answers and settings have to be in place before the tap, because the request starts from
 * there. Further tests cover refused addresses, the help page, the stamps and the look of both
 * screens.
 */
#include <gtest/gtest.h>

#include "SurveyScreensTestSupport.h"
#include "app/points/LRVActionButton.h"
#include "app/points/LRVProductSubscriptionEmailPendingViewController.h"
#include "app/points/LRVProductSubscriptionEmailStartViewController.h"
#include "app/shell/PointsPortAdapters.h"
#include "app/uikit/LRVWebViewController.h"
#include "platform/foundation/Localization.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/MailComposeViewController.h"

namespace {

using foundation::localizedString;
using surveytest::SurveyFixture;

constexpr const char* kGenerate = "/ridds/generateEmail/v1";
constexpr const char* kAddress = "apply-1f2e@mail.example.com";

class EmailScreensTest : public SurveyFixture {
  protected:
    void SetUp() override {
        SurveyFixture::SetUp();
        // Accepts whatever URL is opened, so the mail handler path succeeds and the test can read
        // the URL afterwards.
        ui::Application::sharedApplication().setOpenURLHandler(
            [](const std::string&) { return true; });
    }
    // The completion only collects the products it receives, so a test can check how often it ran
    // and with which one. Calling this again replaces both the screen and its navigation
    // controller.
    void show() {
        start = std::make_shared<LRVProductSubscriptionEmailStartViewController>(
            product, [this](const std::shared_ptr<LRVHookProduct>& p) { ended.push_back(p); },
            PointsPortAdapters::make());
        navigation = present(start);
    }
    // Gives null when nothing is presented and also when something other than the composer is. It
    // goes through the navigation controller, so show() must have run.
    std::shared_ptr<ui::MailComposeViewController> composer() {
        return std::dynamic_pointer_cast<ui::MailComposeViewController>(
            navigation->presentedViewController());
    }

    std::shared_ptr<LRVProductSubscriptionEmailStartViewController> start;
    std::shared_ptr<ui::NavigationController> navigation;
    std::vector<std::shared_ptr<LRVHookProduct>> ended;
};

// The stamps mark the stages: 300030 when the start screen appears, 300040 at the tap and 300050
// on the mail-sent screen, each expected exactly once.
TEST_F(EmailScreensTest, ASentMailLeadsToTheMailSentScreenWithTheSameCompletion) {
    answer("POST", kGenerate, Json{{"tokenEmail", kAddress}});
    show();
    EXPECT_EQ(pointstest::stampsOf("300030").size(), 1u);
    ASSERT_TRUE(tapOn(localizedString("RIDD_SENDMAIL_APPLY_BUTTON_TITLE")));
    // No overlay, and the button stays enabled while the request runs.
    EXPECT_EQ(overlayState(), "hidden");
    EXPECT_TRUE(start->confirmButton()->isEnabled());
    EXPECT_EQ(pointstest::stampsOf("300040").size(), 1u);
    ASSERT_TRUE(waitFor([&] { return composer() != nullptr; }));
    const kits::MailMessage message = composer()->message();
    EXPECT_EQ(message.toRecipients, std::vector<std::string>{kAddress});
    EXPECT_EQ(message.subject, localizedString("RIDD_MAILER_SUBJECT"));
    EXPECT_EQ(message.body, localizedString("RIDD_MAILER_BODY"));
    auto request = requestsTo(kGenerate);
    ASSERT_EQ(request.size(), 1u);
    EXPECT_EQ(request[0].formValue("productId"), "p-1");
    EXPECT_EQ(request[0].formValue("shopUserIdentifier"), "9");

    // A failed send keeps the composer up with the try-again message.
    advance(1);
    // The result is handed to the screen directly, in the composer's place, to produce a failure
    // without sending anything. The composer has to stay, so that the member can try again from
    // it.
    start->mailComposeController(*composer(), ui::MailComposeResult::Failed, std::nullopt);
    EXPECT_EQ(overlayState().rfind("error", 0), 0u);
    EXPECT_TRUE(composer());
    ui::ProgressOverlay::dismiss();

    // The same composer is used after the failure. The time that follows lets it go away and the
    // next screen come up.
    composer()->pressSend();
    advance(2);
    EXPECT_FALSE(composer());
    auto pending = std::dynamic_pointer_cast<LRVProductSubscriptionEmailPendingViewController>(
        navigation->topViewController());
    ASSERT_TRUE(pending);
    EXPECT_EQ(pointstest::stampsOf("300050").size(), 1u);
    ASSERT_TRUE(tapOn(localizedString("RIDD_SENDMAIL_AFTER_CLOSE_BUTTON_TITLE")));
    // One entry holding the same pointer shows that the start screen did not call the completion
    // itself when it handed it on.
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0], product);
}

TEST_F(EmailScreensTest, WithoutAMailAccountTheSystemsMailHandlerTakesIt) {
    foundation::Config::shared().set("mail.canSend", false);
    answer("POST", kGenerate, Json{{"tokenEmail", kAddress}});
    show();
    start->confirmButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    // Held by reference, so each pass of the wait sees URLs opened since. A copy would stay empty.
    const auto& opened = ui::Application::sharedApplication().openedURLs();
    ASSERT_TRUE(waitFor([&] { return !opened.empty(); }));
    // Body comes before subject, and spaces are written as %20, while the address stands unencoded
    // in front of the question mark.
    EXPECT_EQ(opened.back(), std::string("mailto:") + kAddress + "?" +
                                 "body=Send%20this%20e-mail%20as%20it%20is%20to%20apply." +
                                 "&subject=My%20application");
    EXPECT_FALSE(composer());
    // The system's mail handler reports no result back, so the start screen stays where it is
    // instead of moving on to the mail-sent screen.
    EXPECT_EQ(navigation->topViewController(), start);
}

// The address ends up in a mailto URL and in a mail's recipient field. A question mark would begin
// further fields there and a line break a further header, so both are refused like a number or a
// missing value, before a composer or URL is opened.
TEST_F(EmailScreensTest, AnAddressThatIsNoPlainAddressIsRefused) {
    struct Case {
        const char* name;
        Json answer;
    };
    const Case cases[] = {
        {"header smuggled", Json{{"tokenEmail", "a@b.example?cc=c@d.example"}}},
        {"line break", Json{{"tokenEmail", "a@b.example\r\nBcc: c@d.example"}}},
        {"not a text", Json{{"tokenEmail", 42}}},
        {"missing", Json::object()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answer("POST", kGenerate, c.answer);
        show();
        start->confirmButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
        ASSERT_TRUE(waitFor([&] { return overlayState().rfind("error", 0) == 0; }));
        EXPECT_FALSE(composer());
        EXPECT_TRUE(ui::Application::sharedApplication().openedURLs().empty());
        // Clears what the last case left, such as the overlay. The URL handler goes with it and is
        // set again for the next round.
        startNextTest();
        ui::Application::sharedApplication().setOpenURLHandler(
            [](const std::string&) { return true; });
    }
}

// The two Chinese variants both shorten to "zh", while "en-GB" keeps its region. The base URL ends
// in a slash, and the expected address shows that it is not doubled.
TEST_F(EmailScreensTest, TheHelpPageFollowsTheFirstLanguage) {
    foundation::Config::shared().set("site.baseURL", "https://www.example.com/");
    const std::pair<const char*, const char*> cases[] = {
        {"zh-Hant", "zh"}, {"zh-Hans", "zh"}, {"en-GB", "en-GB"}, {"ja", "ja"}};
    for (const auto& [language, query] : cases) {
        foundation::Config::shared().set("languages", language);
        EXPECT_EQ(LRVProductSubscriptionEmailPendingViewController::helpPageURL(),
                  std::string("https://www.example.com/applicant_guidelines/can-not-receive.html"
                              "?locale=") +
                      query);
    }
    foundation::Config::shared().set("languages", "en");
    // The page itself comes from the stand-in.
    foundation::Config::shared().set("site.baseURL", service.baseURL());
    service.route(
        "GET", "/applicant_guidelines/can-not-receive.html",
        testsupport::CannedResponse::text("<p>Look in the spam folder.</p>", "text/html"));
    auto pending = std::make_shared<LRVProductSubscriptionEmailPendingViewController>(
        product, nullptr, PointsPortAdapters::make());
    navigation = present(pending);
    ASSERT_TRUE(tapOn(localizedString("RIDD_MAIL_INFO_BUTTON_TITLE")));
    advance(1);
    // The web page comes in a navigation controller of its own, so the check first unwraps that
    // and then looks at its top screen.
    auto presented =
        std::dynamic_pointer_cast<ui::NavigationController>(navigation->presentedViewController());
    ASSERT_TRUE(presented);
    EXPECT_TRUE(std::dynamic_pointer_cast<LRVWebViewController>(presented->topViewController()));
    // Closing with the bar item ends nothing: the completion is nil.
    pending->tapCloseButton();
}

// Seller 77 is not the one the stamps are kept for. The product is replaced before show(), since
// the screen receives it when it is built.
TEST_F(EmailScreensTest, NoStampsForAnotherSeller) {
    product = std::make_shared<LRVHookProduct>("p-2", 77);
    show();
    auto pending = std::make_shared<LRVProductSubscriptionEmailPendingViewController>(
        product, nullptr, PointsPortAdapters::make());
    // Asking for the view loads it without presenting the screen, which gives the screen its
    // chance to stamp.
    pending->view();
    EXPECT_TRUE(pointstest::stampsOf("300030").empty());
    EXPECT_TRUE(pointstest::stampsOf("300050").empty());
}

TEST_F(EmailScreensTest, TheStartAndMailSentScreensAsShown) {
    show();
    EXPECT_TRUE(matches("email_start.png"));
    navigation->pushViewController(
        std::make_shared<LRVProductSubscriptionEmailPendingViewController>(
            product, nullptr, PointsPortAdapters::make()),
        false);
    // Gives the pushed screen time to settle before it is compared with its picture.
    advance(1);
    EXPECT_TRUE(matches("email_sent.png"));
}

}  // namespace
