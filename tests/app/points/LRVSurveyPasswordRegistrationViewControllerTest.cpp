/*
 * Takes the password registration screen of the survey flow through its possible ways, with the
 * service's answers supplied by the test. When shown, the screen asks for the member's mail
 * address and status and then opens its form, moves on to the survey input screen or ends the
 * flow. Every end goes through the completion callback, which the fixture collects in ended.
 * status() and answer() must be called before show(), because the screen starts asking as soon as
 * it appears. The later tests fill in the form and follow each kind of answer to the password.
 */
#include <gtest/gtest.h>

#include "SurveyScreensTestSupport.h"
#include "app/points/LRVActionButton.h"
#include "app/points/LRVGRIDSurveyInputViewController.h"
#include "app/points/LRVProductSubscriptionEmailStartViewController.h"
#include "app/points/LRVSurveyPasswordRegistrationViewController.h"
#include "app/shell/PointsPortAdapters.h"
#include "platform/foundation/Localization.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TextField.h"

namespace {

using foundation::localizedString;
using surveytest::kSeller;
using surveytest::SurveyFixture;

// The same token is the last part of the address request below and the emailToken field of the
// registration, which ties the two together.
constexpr const char* kMailToken = "mt-1";
// Written without the "/service" prefix, which the fixture's answer() does not need but a direct
// call to the service's route() does.
constexpr const char* kEmailPath = "/ridds/getEmail/v1/token-5/mt-1";

class LRVSurveyPasswordRegistrationViewControllerTest : public SurveyFixture {
  protected:
    void SetUp() override {
        SurveyFixture::SetUp();
        // A questionnaire product of the seller, as the shop's list left it.
        questionnaireProduct = std::make_shared<LRVHookProduct>("q-1", kSeller);
        // With the product cached, the screen finds it by its ID. An ID that is not cached makes
        // it ask for the seller's product list instead.
        LRVHookProduct::cacheProducts({questionnaireProduct});
        answer("GET", kEmailPath, Json{{"email", "hanako@example.com"}});
    }
    // The two arguments decide the way: an answered questionnaire ends the flow, a verified
    // address leads to the survey input screen, and 0 for both keeps the member on the password
    // form.
    void status(int email, int questionnaire) {
        answer(
            "GET", "/ridds/getStatus/v1/token-5",
            Json{
                {"userStatus", 1}, {"emailStatus", email}, {"questionnaireStatus", questionnaire}});
    }
    void show(const std::string& productID = "q-1") {
        // A test may show the screen more than once, so the ends of the former run are dropped
        // first.
        ended.clear();
        screen = std::make_shared<LRVSurveyPasswordRegistrationViewController>(
            productID, kSeller, kMailToken,
            [this](const std::shared_ptr<LRVHookProduct>& p) { ended.push_back(p); },
            PointsPortAdapters::make());
        navigation = present(screen);
    }
    // Waits until the password form shows with the address, laid out.
    void waitForForm() {
        // The address and the status come from separate requests in no fixed order, so the form is
        // ready just when both have arrived.
        ASSERT_TRUE(waitFor([&] {
            return screen->isUserStatusUpdated() && screen->SNSEmailAddress().has_value();
        }));
        advance(1);
    }
    // The keyboard types into whichever field has the focus. The tap gives it to the first field
    // and the return key hands it on, so the order of these steps matters.
    void typePasswords(const std::string& first, const std::string& second) {
        ASSERT_TRUE(tapOn(localizedString("RIDD_REGISTER_LIRVANE_ID_PASSWORD")));
        ui::Keyboard::shared().insertText(first);
        ui::Keyboard::shared().pressReturn();  // on to the second field
        ui::Keyboard::shared().insertText(second);
    }
    void tapAlertButton(const std::string& title) {
        // The alert needs time to come up before its button can be found, and time again after the
        // tap for its action to run.
        advance(1);
        auto button = window->viewWithAccessibilityLabel(title);
        ASSERT_TRUE(button) << title;
        window->tap(centreOf(*button));
        advance(1);
    }

    std::shared_ptr<LRVHookProduct> questionnaireProduct;
    std::shared_ptr<LRVSurveyPasswordRegistrationViewController> screen;
    std::shared_ptr<ui::NavigationController> navigation;
    // One entry for each time the flow ended: the product, or null when the flow ended without
    // one.
    std::vector<std::shared_ptr<LRVHookProduct>> ended;
};

TEST_F(LRVSurveyPasswordRegistrationViewControllerTest, ANewAddressGetsThePasswordForm) {
    // Neither the address is verified nor the questionnaire answered, so the screen stays and
    // shows its own form.
    status(0, 0);
    show();
    ASSERT_TRUE(waitFor([&] { return screen->isUserStatusUpdated(); }));
    ASSERT_TRUE(waitFor([&] { return screen->SNSEmailAddress().has_value(); }));
    // The address joins the description once it is known: the description, an empty line, the
    // heading and the address on a line of its own.
    EXPECT_EQ(screen->textLabel()->text(),
              localizedString("RIDD_REGISTER_LIRVANE_ID_DESCRIPTION") + "\n\n" +
                  localizedString("RIDD_REGISTER_LIRVANE_ID_LIRVANE_ID") + "\nhanako@example.com");
    EXPECT_EQ(screen->product(), questionnaireProduct);
    EXPECT_TRUE(ended.empty());
    EXPECT_EQ(pointstest::stampsOf("300070").size(), 1u);
    advance(1);
    EXPECT_TRUE(matches("survey_password_form.png"));
}

TEST_F(LRVSurveyPasswordRegistrationViewControllerTest, TheWaitingViewAsShown) {
    // Neither the address nor the member's status comes while the picture is taken.
    testsupport::CannedResponse stalled = testsupport::CannedResponse::json(Json{{"status", 1}});
    stalled.stallAfter = 0;
    // Routed directly, since a stalled answer is more than the JSON that answer() takes.
    service.route("GET", "/service/ridds/getStatus/v1/token-5", stalled);
    service.route("GET", std::string("/service") + kEmailPath, stalled);
    show();
    EXPECT_FALSE(screen->isUserStatusUpdated());
    // Until the address arrives, the label holds the description alone.
    EXPECT_EQ(screen->textLabel()->text(), localizedString("RIDD_REGISTER_LIRVANE_ID_DESCRIPTION"));
    EXPECT_TRUE(matches("survey_password_waiting.png"));
}

TEST_F(LRVSurveyPasswordRegistrationViewControllerTest, WhereTheMemberStandsDecidesTheWay) {
    // The questionnaire already answered: straight back with the product.
    status(1, 1);
    show();
    ASSERT_TRUE(waitFor([&] { return !ended.empty(); }));
    EXPECT_EQ(ended[0], questionnaireProduct);
    // The flow ends before the form would open, so the status is not marked as updated.
    EXPECT_FALSE(screen->isUserStatusUpdated());

    // A verified address: the form for an existing member, pushed at once.
    startNextTest();
    // The fresh start replaces the state set up before, so the product is made and cached again.
    questionnaireProduct = std::make_shared<LRVHookProduct>("q-1", kSeller);
    LRVHookProduct::cacheProducts({questionnaireProduct});
    status(1, 0);
    show();
    ASSERT_TRUE(waitFor([&] {
        return std::dynamic_pointer_cast<LRVGRIDSurveyInputViewController>(
                   navigation->topViewController()) != nullptr;
    }));
    auto form = std::dynamic_pointer_cast<LRVGRIDSurveyInputViewController>(
        navigation->topViewController());
    // The address was verified before, so the member counts as an existing one. Registering a
    // password leads to the same screen with isNewUser set.
    EXPECT_FALSE(form->isNewUser());
    EXPECT_EQ(form->product(), questionnaireProduct);

    // A verified address for a product without a questionnaire ends with the product.
    startNextTest();
    // The same status as above, but "p-1" has no questionnaire to fill in. The flow ends with the
    // product and nothing is pushed over the screen.
    status(1, 0);
    show("p-1");
    ASSERT_TRUE(waitFor([&] { return !ended.empty(); }));
    EXPECT_EQ(ended[0], product);
    EXPECT_EQ(navigation->topViewController(), screen);
}

TEST_F(LRVSurveyPasswordRegistrationViewControllerTest, AProductNotFoundEndsTheFlow) {
    status(0, 0);
    // "missing" is not cached, so the screen asks for the list, and the list turns out to be
    // empty.
    answer("GET", "/ridds/getProductList/v2/token-5/9/en/1",
           Json{{"productItems", Json::array()}, {"hasNext", 0}});
    show("missing");
    ASSERT_TRUE(waitFor([&] { return !ended.empty(); }));
    EXPECT_EQ(ended[0], nullptr);
    // A product that is simply not there ends the flow quietly; a failed list request, below, also
    // ends it with null but leaves an error showing.
    EXPECT_EQ(overlayState(), "hidden");

    startNextTest();
    answer("GET", "/ridds/getProductList/v2/token-5/9/en/1", Json{{"status", 0}}, 500);
    show("missing");
    ASSERT_TRUE(waitFor([&] { return !ended.empty(); }));
    EXPECT_EQ(ended[0], nullptr);
    // rfind with position 0 tests whether the text starts with "error"; the message after it is
    // left open.
    EXPECT_EQ(overlayState().rfind("error", 0), 0u);
}

TEST_F(LRVSurveyPasswordRegistrationViewControllerTest, PasswordsAreCheckedBeforeSending) {
    status(0, 0);
    show();
    waitForForm();
    auto button = screen->confirmButton();
    EXPECT_FALSE(button->isEnabled());
    ASSERT_TRUE(tapOn(localizedString("RIDD_REGISTER_LIRVANE_ID_PASSWORD")));
    auto& keyboard = ui::Keyboard::shared();
    // Twenty characters are the limit: the twenty-first is refused and the field keeps its text.
    keyboard.insertText(std::string(20, 'p'));
    EXPECT_FALSE(keyboard.insertText("q"));  // a 21st character
    EXPECT_EQ(screen->passwordTextField()->text(), std::string(20, 'p'));
    // One filled field is not enough to enable the button.
    EXPECT_FALSE(button->isEnabled());
    keyboard.pressReturn();  // on to the second field
    EXPECT_EQ(keyboard.firstResponder(), screen->passwordConfirmTextField());
    keyboard.insertText("other");
    // The button asks for text in both fields, not for equal text. The comparison waits until the
    // member confirms.
    EXPECT_TRUE(button->isEnabled());

    button->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_EQ(overlayState(), "error: " + localizedString("RIDD_REGISTER_ERROR_PASSWORDCONFIRM"));
    // The stamp counts the tap, so it is sent even though the passwords differ and nothing goes to
    // the service.
    EXPECT_EQ(pointstest::stampsOf("300080").size(), 1u);

    screen->passwordTextField()->setText(std::string());
    screen->passwordConfirmTextField()->setText(std::string());
    // Called directly, without the button, to reach the check for empty passwords, which has a
    // message of its own.
    screen->requestPasswordUpdate();
    EXPECT_EQ(overlayState(), "error: " + localizedString("RIDD_REGISTER_ERROR_PASSWORD"));
    // Covers both attempts: a password that fails the local checks never leaves the device.
    EXPECT_TRUE(requestsTo("/ridds/registerEmail/v1").empty());
}

TEST_F(LRVSurveyPasswordRegistrationViewControllerTest, TheServicesAnswersToThePassword) {
    status(0, 0);
    show();
    waitForForm();
    // Every refusal has the same shape, and the code alone decides what the screen does next.
    auto refuse = [&](const char* code) {
        answer("POST", "/ridds/registerEmail/v1", Json{{"status", 0}, {"error", {{"code", code}}}});
    };

    // Refused address or password: the message, the form stays.
    refuse("err.139");
    typePasswords("secret1", "secret1");
    ui::Keyboard::shared().pressReturn();  // the second field's return sends
    ASSERT_TRUE(waitFor([&] { return overlayState().rfind("error", 0) == 0; }));
    EXPECT_EQ(overlayState(), "error: " + localizedString("RIDD_REGISTER_LIRVANE_ID_ERROR3"));
    auto sent = requestsTo("/ridds/registerEmail/v1");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].formValue("emailToken"), kMailToken);
    EXPECT_EQ(sent[0].formValue("password"), "secret1");
    EXPECT_TRUE(pointstest::stampsOf("300080").empty());  // the return key does not stamp

    // Back to the shop: an alert whose button ends the flow with the product.
    ui::ProgressOverlay::dismiss();
    refuse("err.144");
    // The passwords typed above are still in the fields, so this sends them again and meets the
    // new refusal.
    screen->requestPasswordUpdate();
    ASSERT_TRUE(waitFor([&] { return KVTCustomAlertView::currentAlertView() != nullptr; }));
    // The flow does not end with the alert itself but with its button, so the product is in ended
    // just after the tap.
    tapAlertButton(localizedString("ALERT_BUTTON_OK"));
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0], questionnaireProduct);

    // A new mail is needed: the e-mail start screen comes up.
    refuse("err.138");
    screen->requestPasswordUpdate();
    ASSERT_TRUE(waitFor([&] { return KVTCustomAlertView::currentAlertView() != nullptr; }));
    tapAlertButton(localizedString("ALERT_BUTTON_OK"));
    // The start screen comes in a navigation controller of its own, presented over the current one
    // rather than pushed onto it.
    auto presented =
        std::dynamic_pointer_cast<ui::NavigationController>(navigation->presentedViewController());
    ASSERT_TRUE(presented);
    EXPECT_TRUE(std::dynamic_pointer_cast<LRVProductSubscriptionEmailStartViewController>(
        presented->topViewController()));

    // A registered password leads into the form for a new member.
    startNextTest();
    questionnaireProduct = std::make_shared<LRVHookProduct>("q-1", kSeller);
    LRVHookProduct::cacheProducts({questionnaireProduct});
    // After the fresh start the address is supplied again, because waitForForm() does not succeed
    // without it.
    answer("GET", kEmailPath, Json{{"email", "hanako@example.com"}});
    status(0, 0);
    show();
    waitForForm();
    answer("POST", "/ridds/registerEmail/v1", Json{{"valid", 1}});
    typePasswords("secret1", "secret1");
    screen->confirmButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    ASSERT_TRUE(waitFor([&] {
        return std::dynamic_pointer_cast<LRVGRIDSurveyInputViewController>(
                   navigation->topViewController()) != nullptr;
    }));
    // This member has just registered a password, so the survey input screen must treat them as
    // new.
    EXPECT_TRUE(
        std::dynamic_pointer_cast<LRVGRIDSurveyInputViewController>(navigation->topViewController())
            ->isNewUser());
}

TEST_F(LRVSurveyPasswordRegistrationViewControllerTest, TheCloseAlertAsksFirst) {
    status(0, 0);
    show();
    waitForForm();
    // The close button just raises an alert. The first answer keeps the screen open, with the flow
    // not ended and the form still in place.
    screen->closeBarButtonItemTapped(*screen->navigationItem()->leftBarButtonItem());
    tapAlertButton(localizedString("RIDD_REGISTER_LIRVANE_ID_DONT_CLOSE_BUTTON_TITLE"));
    EXPECT_TRUE(ended.empty());
    EXPECT_TRUE(screen->isUserStatusUpdated());
    advance(1);
    screen->closeBarButtonItemTapped(*screen->navigationItem()->leftBarButtonItem());
    tapAlertButton(localizedString("RIDD_REGISTER_LIRVANE_ID_CLOSE_BUTTON_TITLE"));
    ASSERT_EQ(ended.size(), 1u);
    // Closing counts as an end without a product, so the callback receives null even though the
    // product was found.
    EXPECT_EQ(ended[0], nullptr);
}

TEST_F(LRVSurveyPasswordRegistrationViewControllerTest, NoStampsForAnotherSeller) {
    // Seller 77 is not the one the stamps are meant for. The completion callback is left empty
    // because this flow is not brought to an end.
    screen = std::make_shared<LRVSurveyPasswordRegistrationViewController>(
        "x", 77, kMailToken, nullptr, PointsPortAdapters::make());
    // Asking for the view loads it, which is enough to reach the point where the first stamp would
    // be sent.
    screen->view();
    EXPECT_TRUE(pointstest::stampsOf("300070").empty());
    // The handler is called directly with no sender, since the button is not needed to see whether
    // a tap is stamped.
    screen->confirmButtonTouchUpInside(nullptr);
    EXPECT_TRUE(pointstest::stampsOf("300080").empty());
}

}  // namespace
