/*
 * Tests the last two screens of the application flow: the review of the answers and the screen
 * shown once the product is applied for. Confirming the review sends the answers first and the
 * subscription second; a refusal of the answers runs the validation callback, while a failed
 * subscription shows an error and stays. Both screens end the flow through a completion that
 * receives the product when it is done, or null when the complete screen is closed. The fixtures
 * record these callbacks so that the tests can count them.
 */
#include <gtest/gtest.h>

#include "SurveyScreensTestSupport.h"
#include "app/points/LRVActionButton.h"
#include "app/points/LRVGRIDSurveyConfirmViewController.h"
#include "app/points/LRVProductSubscriptionCompleteViewController.h"
#include "app/points/LRVSurveyAnswerReviewCell.h"
#include "app/service/LRVGRIDSurveyAnswers.h"
#include "app/shell/PointsPortAdapters.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/Localization.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"

namespace {

using foundation::localizedString;
using surveytest::SurveyFixture;

// Holds a full set of valid answers and whatever the review reports back. The answers are made in
// SetUp(), but the screen only in showReview(), so a test can change answers or add service
// replies first.
class LRVGRIDSurveyConfirmViewControllerTest : public SurveyFixture {
  protected:
    void SetUp() override {
        SurveyFixture::SetUp();
        makeAnswers();
    }
    void makeAnswers() {
        // The language is taken from the account when the answers are built, so a test that
        // switches it has to call makeAnswers() again.
        answers = LRVGRIDSurveyAnswers::initWithLanguageCode(
            LRVAccountManager::currentAccount().deviceLanguageCode());
        answers->setLastName("Yamada");
        answers->setFirstName("Hanako");
        // Set for every language: outside Japanese the setters ignore the kana, so the same lines
        // serve both cases.
        answers->setLastNameKana("ヤマダ");
        answers->setFirstNameKana("ハナコ");
        foundation::DateComponents c;
        c.year = 1990;
        c.month = 4;
        c.day = 5;
        answers->setBirthdate(foundation::Calendar::gregorian().date(c));
    }
    void showReview() {
        // The screen shares the answers object and does not copy it. The two callbacks capture the
        // fixture: one collects the products the flow ends with, the other counts refused answers.
        review = std::make_shared<LRVGRIDSurveyConfirmViewController>(
            product, answers,
            [this](const std::shared_ptr<LRVHookProduct>& p) { ended.push_back(p); },
            [this] { ++validationFailures; }, PointsPortAdapters::make());
        navigation = present(review);
    }
    // Fills a fresh cell outside the table, so a row can be read without being scrolled to. The
    // section is a position in tableViewSections() and not an identifier: position 2 is the
    // birthdate in English but the kana names in Japanese.
    std::string rowText(long section, bool* checked = nullptr) {
        auto cell =
            std::make_shared<LRVSurveyAnswerReviewCell>(ui::TableViewCellStyle::Default, "review");
        review->configureCell(*cell, section);
        if (checked)
            *checked = !cell->imageView()->image().empty();
        return cell->textLabel()->text().value_or("");
    }

    std::shared_ptr<LRVGRIDSurveyAnswers> answers;
    std::shared_ptr<LRVGRIDSurveyConfirmViewController> review;
    std::shared_ptr<ui::NavigationController> navigation;
    std::vector<std::shared_ptr<LRVHookProduct>> ended;
    int validationFailures = 0;
};

TEST_F(LRVGRIDSurveyConfirmViewControllerTest, RowsShowTheAnswers) {
    showReview();
    // Identifier 2, the kana names, is left out in English; in Japanese it is there and makes
    // seven.
    ASSERT_EQ(review->tableViewSections(), (std::vector<long>{0, 1, 3, 4, 5, 6}));
    EXPECT_EQ(rowText(1), "Last name\uFF1AYamada\nFirst name\uFF1AHanako");
    EXPECT_EQ(rowText(2), "April 5, 1990");
    struct Case {
        std::int64_t gender, mailMagazine, autoLogin;
        const char* genderText;
        bool mailChecked, loginChecked;
    };
    // The third case shows how 2 is read by each answer: gender has no text for it, the mail
    // magazine counts as on, and the auto login counts as off.
    const Case cases[] = {{0, 0, 0, "Male", false, false},
                          {1, 1, 1, "Female", true, true},
                          {2, 2, 2, "", true, false}};
    for (const Case& c : cases) {
        // The review reads the shared answers each time a cell is configured, so a change shows
        // without a new screen.
        answers->setGender(c.gender);
        answers->setMailMagazineSubscription(c.mailMagazine);
        answers->setAutoLogin(c.autoLogin);
        bool checked = false;
        EXPECT_EQ(rowText(3), c.genderText);
        EXPECT_EQ(rowText(4, &checked),
                  localizedString(c.mailChecked ? "RIDD_SURVEYCONFIRM_MAILMAGAZINE_ON"
                                                : "RIDD_SURVEYCONFIRM_MAILMAGAZINE_OFF"));
        EXPECT_EQ(checked, c.mailChecked) << c.mailMagazine;
        EXPECT_EQ(rowText(5, &checked),
                  localizedString(c.loginChecked ? "RIDD_SURVEYCONFIRM_AUTOLOGIN_ON"
                                                 : "RIDD_SURVEYCONFIRM_AUTOLOGIN_OFF"));
        EXPECT_EQ(checked, c.loginChecked) << c.autoLogin;
    }

    startNextTest();
    setLanguage("ja");
    // Needed after the language switch: answers built for English would have no kana to show.
    makeAnswers();
    showReview();
    EXPECT_EQ(review->tableViewSections().size(), 7u);
    EXPECT_EQ(rowText(2), "セイ\uFF1Aヤマダ\nメイ\uFF1Aハナコ");
}

TEST_F(LRVGRIDSurveyConfirmViewControllerTest, SubmittingAppliesAndShowsTheCompleteScreen) {
    showReview();
    // Confirming takes two requests in a row, so both replies are set up before the tap. The
    // second is sent only if the first reports no validation error.
    answer("POST", "/ridds/addQuestionnaire/v1", Json{{"hasValidationError", 0}});
    answer("POST", "/ridds/subscribe/v1", Json::object());
    ASSERT_TRUE(tapOn(localizedString("RIDD_SURVEYCONFIRM_DONEBUTTON")));
    // Checked before the run loop turns again: the overlay must be up from the tap on, not from
    // the first reply.
    EXPECT_EQ(overlayState(), "busy");
    ASSERT_TRUE(waitFor([&] {
        return std::dynamic_pointer_cast<LRVProductSubscriptionCompleteViewController>(
                   navigation->topViewController()) != nullptr;
    }));
    EXPECT_EQ(overlayState(), "hidden");
    ASSERT_EQ(requestsTo("/ridds/subscribe/v1").size(), 1u);
    EXPECT_EQ(requestsTo("/ridds/subscribe/v1")[0].formValue("productId"), "p-1");
    // The whole path from showing the review to the complete screen has been walked by now, and
    // each of these stamps must have been made exactly once.
    EXPECT_EQ(pointstest::stampsOf("300110").size(), 1u);
    EXPECT_EQ(pointstest::stampsOf("300120").size(), 1u);
    EXPECT_EQ(pointstest::stampsOf("300130").size(), 1u);

    // The complete screen hands the product to the flow's completion.
    advance(1);
    ASSERT_TRUE(tapOn(localizedString("RIDD_SUBSCRIBECOMPLETE_DONEBUTTON")));
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0], product);
}

TEST_F(LRVGRIDSurveyConfirmViewControllerTest, RejectedAnswersGoBackAndFailuresStay) {
    showReview();
    answer("POST", "/ridds/addQuestionnaire/v1",
           Json{{"hasValidationError", 1}, {"validationErrors", {{"gender", "ridd.err.001"}}}});
    // The refusal arrives in a successful reply, so it is hasValidationError and not the HTTP
    // status that leads to the callback.
    review->confirmButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    ASSERT_TRUE(waitFor([&] { return validationFailures == 1; }));
    EXPECT_EQ(overlayState(), "hidden");
    // The service's objection is written into the shared answers, where another screen holding the
    // same object can find it.
    EXPECT_TRUE(answers->errorStringForGender());
    EXPECT_TRUE(requestsTo("/ridds/subscribe/v1").empty());

    // Stored answers whose application fails: an error, and the review stays.
    answer("POST", "/ridds/addQuestionnaire/v1", Json{{"hasValidationError", 0}});
    answer("POST", "/ridds/subscribe/v1", Json{{"status", 0}}, 500);
    review->confirmButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    // rfind() from position 0 tests for a prefix, so the state may carry more text after "error".
    ASSERT_TRUE(waitFor([&] { return overlayState().rfind("error", 0) == 0; }));
    EXPECT_EQ(navigation->topViewController(), review);
    // A failed subscription does not end the flow: the completion is not called, and the member
    // can confirm again.
    EXPECT_TRUE(ended.empty());
}

TEST_F(LRVGRIDSurveyConfirmViewControllerTest, TheReviewAsShown) {
    // With auto login off and the mail magazine left at its default of 1, the picture holds one
    // unchecked and one checked row.
    answers->setGender(0);
    answers->setAutoLogin(0);
    showReview();
    advance(1);
    EXPECT_TRUE(matches("survey_review_en.png"));
}

// Leaves building the screen to the test, because the product needs its picture address before the
// screen is made.
class LRVProductSubscriptionCompleteViewControllerTest : public SurveyFixture {
  protected:
    std::shared_ptr<LRVProductSubscriptionCompleteViewController> screen;
    std::vector<std::shared_ptr<LRVHookProduct>> ended;
};

TEST_F(LRVProductSubscriptionCompleteViewControllerTest, ThePictureComesLaterAndTheLayoutFollows) {
    // 600 by 400 gives the proportion the layout is measured against below.
    const std::string jpeg = pointstest::picture(600, 400, 0.3);
    service.route("GET", "/images/p-1.jpg", testsupport::CannedResponse::text(jpeg, "image/jpeg"));
    product->updateWithJSONResponse(Json{{"productId", "p-1"},
                                         {"productType", 1},
                                         {"name", "Tote bag"},
                                         {"sortNo", 1},
                                         {"image", service.url("/images/p-1.jpg")}});
    // Laid out before the run loop turns, so before the picture can have arrived.
    screen = std::make_shared<LRVProductSubscriptionCompleteViewController>(
        product, [this](const std::shared_ptr<LRVHookProduct>& p) { ended.push_back(p); },
        PointsPortAdapters::make());
    root->presentViewController(LRVUtilities::wrapInLightNavigationController(screen), false);
    screen->view()->layoutIfNeeded();
    // Without a picture the image view takes no height, so the message moves up into its place.
    EXPECT_EQ(screen->imageView()->frame().height(), 0);
    ASSERT_TRUE(waitFor([&] { return !screen->imageView()->image().empty(); }));
    advance(1);
    // The frames are only right after a new layout pass, since the picture changes the height the
    // image view needs.
    screen->view()->layoutIfNeeded();
    const ui::Rect image = screen->imageView()->frame();
    // The picture fills the width and keeps its proportion: a view 300 wide is 200 high. The
    // tolerance of 0.5 leaves room for rounding.
    EXPECT_NEAR(image.height(), image.width() * 400 / 600, 0.5);
    EXPECT_DOUBLE_EQ(screen->messageLabel()->frame().y(),
                     image.maxY() + screen->originalImageAndMessageGap());
    EXPECT_EQ(pointstest::stampsOf("300140").size(), 1u);
    EXPECT_TRUE(matches("subscription_complete.png"));

    screen->closeBarButtonTapped(*screen->navigationItem()->leftBarButtonItem());
    ASSERT_EQ(ended.size(), 1u);
    // Closing hands over null, unlike the done button, which hands over the product. This is how
    // the completion tells the two apart.
    EXPECT_EQ(ended[0], nullptr);
}

}  // namespace
