// The whole shop questionnaire road through the window: the mail link's password screen,
// the form, the review and the complete screen, by touches and typing.

#include <gtest/gtest.h>

#include "SurveyScreensTestSupport.h"
#include "app/points/LRVGRIDSurveyConfirmViewController.h"
#include "app/points/LRVGRIDSurveyInputViewController.h"
#include "app/points/LRVProductSubscriptionCompleteViewController.h"
#include "app/points/LRVSurveyPasswordRegistrationViewController.h"
#include "app/service/LRVGRIDSurveyAnswers.h"
#include "app/shell/PointsPortAdapters.h"
#include "platform/foundation/Localization.h"
#include "platform/ui/TableView.h"

namespace {

using foundation::localizedString;
using surveytest::kSeller;

// Adds the navigation controller and two helpers for a test that walks through several screens.
// navigation must be set from present before waitForTop is used.
class SurveyFlowTest : public surveytest::SurveyFixture {
  protected:
    // Polls until a controller of type Screen is on top, then lets another second pass so that the
    // transition is over before the next touch. On a timeout it records a failure and returns
    // null, which the caller asserts on.
    template <class Screen>
    std::shared_ptr<Screen> waitForTop() {
        std::shared_ptr<Screen> found;
        EXPECT_TRUE(waitFor([&] {
            found = std::dynamic_pointer_cast<Screen>(navigation->topViewController());
            return found != nullptr;
        }));
        advance(1);
        return found;
    }
    // The touch gives the field the focus and the keyboard types into whatever has it. False means
    // that either step failed.
    bool tapAndType(const std::string& label, const std::string& text) {
        if (!tapOn(label))
            return false;
        return ui::Keyboard::shared().insertText(text);
    }

    std::shared_ptr<ui::NavigationController> navigation;
};

TEST_F(SurveyFlowTest, FromTheMailLinkToTheCompleteScreen) {
    auto questionnaireProduct = std::make_shared<LRVHookProduct>("q-1", kSeller);
    // Cached before the screens start, so that they find this very object by its identifier and
    // seller. The end of the test compares pointers, not contents.
    LRVHookProduct::cacheProducts({questionnaireProduct});
    answer("GET", "/ridds/getEmail/v1/token-5/mt-1", Json{{"email", "hanako@example.com"}});
    answer("GET", "/ridds/getStatus/v1/token-5",
           Json{{"userStatus", 1}, {"emailStatus", 0}, {"questionnaireStatus", 0}});
    answer("POST", "/ridds/registerEmail/v1", Json{{"valid", 1}});
    answer("POST", "/ridds/validateQuestionnaire/v1", Json{{"hasValidationError", 0}});
    answer("POST", "/ridds/addQuestionnaire/v1", Json{{"hasValidationError", 0}});
    answer("POST", "/ridds/subscribe/v1", Json::object());

    // A list instead of a flag, so that a second call of the end block would be noticed too.
    std::vector<std::shared_ptr<LRVHookProduct>> ended;
    auto password = std::make_shared<LRVSurveyPasswordRegistrationViewController>(
        "q-1", kSeller, "mt-1",
        [&](const std::shared_ptr<LRVHookProduct>& p) { ended.push_back(p); },
        PointsPortAdapters::make());
    navigation = present(password);

    // The password.
    ASSERT_TRUE(waitFor([&] {
        // Both the user's status and the mail address come from the service. Typing starts only
        // when the two answers are in.
        return password->isUserStatusUpdated() && password->SNSEmailAddress().has_value();
    }));
    advance(1);
    ASSERT_TRUE(tapAndType(localizedString("RIDD_REGISTER_LIRVANE_ID_PASSWORD"), "secret1"));
    // Return moves the focus to the confirmation field, so the repeated password needs no touch of
    // its own.
    ui::Keyboard::shared().pressReturn();
    ui::Keyboard::shared().insertText("secret1");
    ASSERT_TRUE(tapOn(localizedString("RIDD_REGISTER_LIRVANE_ID_APPLY_BUTTON_TITLE")));

    // The form, for a new member: names, a gender, and on.
    auto form = waitForTop<LRVGRIDSurveyInputViewController>();
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->isNewUser());
    ASSERT_TRUE(tapAndType(localizedString("RIDD_SURVEY_LASTNAME"), "Yamada"));
    // Again Return leads from the last name to the first name. The second Return ends the typing
    // before the gender is touched.
    ui::Keyboard::shared().pressReturn();
    ui::Keyboard::shared().insertText("Hanako");
    ui::Keyboard::shared().pressReturn();
    advance(1);
    ASSERT_TRUE(tapOn(localizedString("RIDD_SURVEY_MALE")));
    // The confirm button is below the answers: scroll down as a finger would.
    window->drag({160, 500}, {160, 100}, 8, 0.02);
    advance(2);
    ASSERT_TRUE(tapOn(localizedString("RIDD_SURVEY_DONEBUTTON")));

    // The review, then the application.
    auto review = waitForTop<LRVGRIDSurveyConfirmViewController>();
    ASSERT_TRUE(review);
    // The male choice is kept as 0 in the answers and sent to the service as "M", which is checked
    // below.
    EXPECT_EQ(review->answers()->gender(), 0);
    ASSERT_TRUE(tapOn(localizedString("RIDD_SURVEYCONFIRM_DONEBUTTON")));
    auto complete = waitForTop<LRVProductSubscriptionCompleteViewController>();
    ASSERT_TRUE(complete);
    ASSERT_TRUE(tapOn(localizedString("RIDD_SUBSCRIBECOMPLETE_DONEBUTTON")));
    // The end block runs once, and only after the button of the complete screen is touched.
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0], questionnaireProduct);

    // What the service was told.
    auto answers = requestsTo("/ridds/addQuestionnaire/v1");
    // Exactly one request shows that going through the review did not send the answers twice.
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].formValue("lastName"), "Yamada");
    EXPECT_EQ(answers[0].formValue("firstName"), "Hanako");
    EXPECT_EQ(answers[0].formValue("gender"), "M");
    EXPECT_EQ(requestsTo("/ridds/subscribe/v1")[0].formValue("productId"), "q-1");
}

}  // namespace
