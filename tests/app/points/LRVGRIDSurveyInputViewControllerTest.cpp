/*
 * Runs the survey form the way a member uses it, by tapping texts, typing on the shared keyboard
 * and turning the date picker. What is entered goes into one answers object, which decides whether
 * the confirm button is enabled and which messages show. Confirming asks the service to validate:
 * objections come back as messages in the form, accepted answers open the review with the same
 * object, and a failure leaves the form in place. Sections have a fixed identifier and a position
 * that depends on the language, and the tests use both.
 */
#include <gtest/gtest.h>

#include "SurveyScreensTestSupport.h"
#include "app/points/LRVActionButton.h"
#include "app/points/LRVCheckboxInputCell.h"
#include "app/points/LRVDateInputCell.h"
#include "app/points/LRVGRIDSurveyConfirmViewController.h"
#include "app/points/LRVGRIDSurveyInputViewController.h"
#include "app/points/LRVNameInputCell.h"
#include "app/points/LRVOptionsInputCell.h"
#include "app/points/LRVSurveyValidationErrorCell.h"
#include "app/service/LRVGRIDSurveyAnswers.h"
#include "app/shell/PointsPortAdapters.h"
#include "platform/foundation/Localization.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

namespace {

using foundation::localizedString;
using surveytest::SurveyFixture;

// Keeps the form, its navigation controller and the products the flow ended with. showForm() must
// run first, since the other helpers use the form it stores.
class LRVGRIDSurveyInputViewControllerTest : public SurveyFixture {
  protected:
    std::shared_ptr<LRVGRIDSurveyInputViewController> showForm(bool newUser = false) {
        // The two factories differ in the heading: a new member sees the title label, while for an
        // old one it is hidden and the message has its own text.
        form = newUser
                   ? LRVGRIDSurveyInputViewController::initForNewUserWithProduct(
                         product,
                         [this](const std::shared_ptr<LRVHookProduct>& p) { ended.push_back(p); },
                         PointsPortAdapters::make())
                   : LRVGRIDSurveyInputViewController::initForOldUserWithProduct(
                         product,
                         [this](const std::shared_ptr<LRVHookProduct>& p) { ended.push_back(p); },
                         PointsPortAdapters::make());
        navigation = present(form);
        return form;
    }
    std::shared_ptr<ui::TableView> table() { return form->tableView(); }
    // Scrolls the row of a section identifier into view and returns its cell.
    template <class Cell>
    std::shared_ptr<Cell> cellOf(long identifier, long row = 0) {
        const auto& ids = form->tableViewSections();
        // Turns the fixed identifier into the position the table needs: in English identifier 6
        // stands at position 4. An identifier the form does not show would give the position after
        // the last section, so a caller must ask for one that exists.
        long section = long(std::find(ids.begin(), ids.end(), identifier) - ids.begin());
        table()->scrollToRowAtIndexPath({section, row}, ui::TableViewScrollPosition::Middle, false);
        table()->layoutIfNeeded();
        // The cast gives null when the row holds another type of cell, so asking for the wrong
        // type shows up as a missing cell.
        return std::dynamic_pointer_cast<Cell>(table()->cellForRowAtIndexPath({section, row}));
    }
    // Enough to make an English form valid, as the other answers have defaults; a Japanese form
    // would also need the kana. The first return moves on to the first name and the second ends
    // the typing. It returns void because ASSERT_TRUE leaves the function with a plain return.
    void fillValidNames() {
        ASSERT_TRUE(tapOn(localizedString("RIDD_SURVEY_LASTNAME")));
        ui::Keyboard::shared().insertText("Yamada");
        ui::Keyboard::shared().pressReturn();
        ui::Keyboard::shared().insertText("Hanako");
        ui::Keyboard::shared().pressReturn();
    }

    std::shared_ptr<LRVGRIDSurveyInputViewController> form;
    std::shared_ptr<ui::NavigationController> navigation;
    std::vector<std::shared_ptr<LRVHookProduct>> ended;
};

TEST_F(LRVGRIDSurveyInputViewControllerTest, SectionsFollowTheDeviceLanguage) {
    showForm();
    // Identifier 0 holds the names with their messages in 1, and 10 the auto login with its
    // messages in 11. English leaves out 2 and 3, so later sections move up by two: identifier 4,
    // the birthdate, stands at position 2.
    EXPECT_EQ(form->tableViewSections(), (std::vector<long>{0, 1, 4, 5, 6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(table()->numberOfSections(), 10);
    EXPECT_EQ(form->sectionTitleForSection(2), localizedString("RIDD_SURVEY_BIRTHDATE"));
    EXPECT_TRUE(form->isAttentionForSection(2));
    EXPECT_FALSE(form->isAttentionForSection(3));
    // Only the names are missing, so the form cannot be confirmed yet.
    EXPECT_FALSE(form->confirmButton()->isEnabled());
    EXPECT_TRUE(form->titleLabel()->isHidden());
    EXPECT_EQ(form->messageLabel()->text(), localizedString("RIDD_SURVEY_OLDUSERMESSAGE"));

    startNextTest();
    // The language has to be set before the form is built, because the sections are chosen from
    // it. Japanese adds the two kana sections: 10 + 2 = 12.
    setLanguage("ja");
    showForm(true);
    EXPECT_EQ(form->tableViewSections().size(), 12u);
    EXPECT_FALSE(form->titleLabel()->isHidden());
    EXPECT_EQ(form->sectionTitleForSection(2), localizedString("RIDD_SURVEY_NAMEKANA"));
}

TEST_F(LRVGRIDSurveyInputViewControllerTest, NamesAreLimitedAndTrimmedAndEnableTheButton) {
    showForm();
    ASSERT_TRUE(tapOn(localizedString("RIDD_SURVEY_LASTNAME")));
    auto& keyboard = ui::Keyboard::shared();
    // insertText() tells whether the field took the text: exactly 40 characters fit.
    EXPECT_TRUE(keyboard.insertText(std::string(40, 'a')));
    EXPECT_FALSE(keyboard.insertText("b"));  // the 41st is refused silently
    auto cell = cellOf<LRVNameInputCell>(0);
    EXPECT_EQ(cell->lastName(), std::string(40, 'a'));
    EXPECT_EQ(form->answers()->lastName(), std::string(40, 'a'));
    // A paste that would pass the limit leaves the field as it was.
    keyboard.deleteBackward();
    // After the deletion 39 characters are left, and 39 + 2 = 41 is over the limit. The paste is
    // refused as a whole and not cut down to the one character that would fit.
    keyboard.insertText("cc");
    EXPECT_EQ(cell->lastName(), std::string(39, 'a'));

    // Return moves to the first name; a name ending in spaces is stored trimmed.
    keyboard.pressReturn();
    EXPECT_EQ(keyboard.firstResponder(), cell->firstNameTextField());
    keyboard.insertText("Hanako  ");
    // While typing goes on, the spaces stay in the answer; trimming happens only when the field is
    // left. Trimming at each key would make it impossible to type a space between two words.
    EXPECT_EQ(form->answers()->firstName(), "Hanako  ");
    keyboard.pressReturn();
    EXPECT_FALSE(keyboard.isVisible());
    EXPECT_EQ(form->answers()->firstName(), "Hanako");
    EXPECT_EQ(cell->firstName(), "Hanako");
    // Both names are valid now and the other answers started out valid, so nothing holds the
    // button back.
    EXPECT_TRUE(form->confirmButton()->isEnabled());

    // A name of a forbidden character turns the field red and shows its message.
    ASSERT_TRUE(tapOn(localizedString("RIDD_SURVEY_FIRSTNAME")));
    keyboard.insertText("\U0001F600");
    EXPECT_FALSE(cell->isFirstNameValid());
    EXPECT_FALSE(form->confirmButton()->isEnabled());
    auto errors = cellOf<LRVSurveyValidationErrorCell>(1);
    ASSERT_TRUE(errors);
    // The cell is found by identifier 1 and the form is asked by position 1; for the names the two
    // numbers are the same.
    EXPECT_EQ(errors->validationErrors(), form->validationErrorsForSection(1));
    EXPECT_FALSE(errors->validationErrors().empty());
}

TEST_F(LRVGRIDSurveyInputViewControllerTest, GenderAndCheckboxesFollowTaps) {
    showForm();
    // Called only to scroll the gender rows into view, so that the tap below can find its text.
    cellOf<LRVOptionsInputCell>(6, 0);
    ASSERT_TRUE(tapOn(localizedString("RIDD_SURVEY_MALE")));
    EXPECT_EQ(form->answers()->gender(), 0);
    // The cells are fetched again after the tap. Row 0 stands for the value 0 and row 1 for the
    // default of 1, and choosing one must uncheck the other.
    EXPECT_TRUE(cellOf<LRVOptionsInputCell>(6, 0)->isChecked());
    EXPECT_FALSE(cellOf<LRVOptionsInputCell>(6, 1)->isChecked());

    // The mail magazine starts at 1: a tap sets 0 and unchecks it, another sets 1.
    ASSERT_TRUE(cellOf<LRVCheckboxInputCell>(8)->isChecked());
    ASSERT_TRUE(tapOn(localizedString("RIDD_SURVEY_MAILMAGAZINE")));
    EXPECT_EQ(form->answers()->mailMagazineSubscription(), 0);
    EXPECT_FALSE(cellOf<LRVCheckboxInputCell>(8)->isChecked());
    ASSERT_TRUE(tapOn(localizedString("RIDD_SURVEY_MAILMAGAZINE")));
    EXPECT_EQ(form->answers()->mailMagazineSubscription(), 1);
    cellOf<LRVCheckboxInputCell>(10);
    ASSERT_TRUE(tapOn(localizedString("RIDD_SURVEY_AUTOLOGIN")));
    // Like the mail magazine, the auto login starts at 1, so one tap brings it to 0.
    EXPECT_EQ(form->answers()->autoLogin(), 0);
}

TEST_F(LRVGRIDSurveyInputViewControllerTest, TheBirthdateIsPickedWithTheDatePicker) {
    showForm();
    auto cell = cellOf<LRVDateInputCell>(4);
    ASSERT_TRUE(cell);
    ASSERT_TRUE(tapOn(localizedString("RIDD_SURVEY_BIRTHDATE")));
    // The cell itself is the first responder, without a text field; that is what brings its picker
    // into the window.
    EXPECT_TRUE(cell->isFirstResponder());
    auto picker = cell->datePicker();
    ASSERT_TRUE(picker->window());
    const double before = *form->answers()->birthdate();
    // A tap below the band of the year wheel: a year later.
    const ui::Rect frame = picker->convertRectToView(picker->bounds(), nullptr);
    window->tap({frame.maxX() - 30, frame.maxY() - 20});
    // From 1 January 1989 a year is 365 days, so 364 leaves a day to spare and still rules out a
    // wheel that moved only the day or the month.
    EXPECT_GT(*form->answers()->birthdate(), before + 364 * 86400.0);
    // The bar's done button puts the picker away.
    ASSERT_TRUE(tapOn(localizedString("RIDD_SURVEY_KEYBOARDDONE")));
    EXPECT_FALSE(cell->isFirstResponder());
    EXPECT_FALSE(picker->window());
}

TEST_F(LRVGRIDSurveyInputViewControllerTest, AServiceObjectionShowsItsMessageAndScrollsToIt) {
    showForm();
    fillValidNames();
    answer("POST", "/ridds/validateQuestionnaire/v1",
           Json{{"hasValidationError", 1}, {"validationErrors", {{"autoLogin", "ridd.err.001"}}}});
    ASSERT_TRUE(form->confirmButton()->isEnabled());
    // Puts the table back at the top, so that the offset found later can only come from the scroll
    // to the message.
    table()->setContentOffset({0, 0});
    form->confirmButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_EQ(overlayState(), "busy");
    ASSERT_TRUE(waitFor([&] { return !ui::ProgressOverlay::isVisible(); }));
    EXPECT_EQ(navigation->topViewController(), form);
    // Position 9 is identifier 11, the messages of the auto login; the table is asked by position,
    // cellOf() below by identifier.
    EXPECT_EQ(form->validationErrorsForSection(9),
              std::vector<std::string>{localizedString("RIDD_SURVEYERROR_AUTOLOGIN_INVALID")});
    // A message from the service blocks the button even though the values pass the form's own
    // checks. It stays blocked until the answer is set again, which removes the message.
    EXPECT_FALSE(form->confirmButton()->isEnabled());
    advance(1);
    // The error section of the auto login is scrolled to the middle of the table, as far
    // as the content goes.
    const ui::Rect row = table()->rectForRowAtIndexPath({9, 0});
    const double height = table()->bounds().height();
    // The largest offset the table can rest at. With a visible height of 400, a row at 900 that is
    // 40 high would want 900 + 20 - 200 = 720; if the content ends at 650, the table stops there.
    const double highest = table()->contentSize().height + table()->contentInset().bottom - height;
    EXPECT_GT(table()->contentOffset().y, 0);
    EXPECT_NEAR(table()->contentOffset().y,
                std::min(highest, row.y() + row.height() / 2 - height / 2), 1.0);
    auto errors = cellOf<LRVSurveyValidationErrorCell>(11);
    EXPECT_EQ(errors->validationErrors(), form->validationErrorsForSection(9));
    auto request = requestsTo("/ridds/validateQuestionnaire/v1");
    ASSERT_EQ(request.size(), 1u);
    EXPECT_EQ(request[0].formValue("shopUserIdentifier"), "9");
    EXPECT_EQ(request[0].formValue("lastName"), "Yamada");
}

TEST_F(LRVGRIDSurveyInputViewControllerTest, AcceptedAnswersGoOnToTheReviewAndFailuresStay) {
    showForm();
    fillValidNames();
    // A failed request is not an objection: it stores no messages, so the button stays enabled and
    // the same form can be confirmed again below.
    answer("POST", "/ridds/validateQuestionnaire/v1", Json{{"status", 0}}, 500);
    form->confirmButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    ASSERT_TRUE(waitFor([&] { return overlayState().rfind("error", 0) == 0; }));
    EXPECT_EQ(navigation->topViewController(), form);

    // Takes the place of the failing reply set up above for the same path.
    answer("POST", "/ridds/validateQuestionnaire/v1", Json{{"hasValidationError", 0}});
    form->confirmButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    ASSERT_TRUE(waitFor([&] {
        return std::dynamic_pointer_cast<LRVGRIDSurveyConfirmViewController>(
                   navigation->topViewController()) != nullptr;
    }));
    auto review = std::dynamic_pointer_cast<LRVGRIDSurveyConfirmViewController>(
        navigation->topViewController());
    // Compares the pointers: the review works on the form's own answers, so messages the service
    // sends there are also in the form's object.
    EXPECT_EQ(review->answers(), form->answers());
    EXPECT_EQ(review->product(), product);
}

TEST_F(LRVGRIDSurveyInputViewControllerTest, ClosingEndsTheFlowWithNothing) {
    showForm();
    form->closeBarButtonTapped(*form->navigationItem()->leftBarButtonItem());
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0], nullptr);
    // Neither opening nor closing the form may send a request.
    EXPECT_TRUE(service.requests().empty());
}

TEST_F(LRVGRIDSurveyInputViewControllerTest, StampsOnlyForAShopSeller) {
    showForm();
    fillValidNames();
    answer("POST", "/ridds/validateQuestionnaire/v1", Json{{"hasValidationError", 0}});
    form->confirmButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    // Read without waiting for the reply, so both stamps must have been made by the time the tap
    // returns.
    ASSERT_EQ(pointstest::stampsOf("300090").size(), 1u);
    auto stamp = pointstest::stampsOf("300100");
    ASSERT_EQ(stamp.size(), 1u);
    EXPECT_EQ(stamp[0].attributes["user_id"], surveytest::kMember);
    EXPECT_EQ(stamp[0].attributes["target_id"], surveytest::kSeller);
    EXPECT_EQ(stamp[0].attributes["user_source_url"], "");
    // For these keys only their presence counts, not what they hold.
    for (const char* key : {"grid_source", "user_source", "fan_type", "fan_user"})
        EXPECT_TRUE(stamp[0].attributes.contains(key)) << key;

    startNextTest();
    // The product has to be replaced before showForm(), which hands it to the form. This one is
    // made with 77 as its second argument, and showing its form must leave no stamp.
    product = std::make_shared<LRVHookProduct>("p-2", 77);
    showForm();
    EXPECT_TRUE(pointstest::stampsOf("300090").empty());
}

// Gives the picture tests a suite name of their own, so they can be selected apart. The helpers
// are inherited, but the tests of the parent fixture do not run again here.
class SurveyFormScreenshotTest : public LRVGRIDSurveyInputViewControllerTest {};

TEST_F(SurveyFormScreenshotTest, AnEnglishFormWithABirthdateMessage) {
    showForm();
    fillValidNames();
    form->answers()->setValidationErrors({{LRVGRIDSurveyAnswers::kBirthdate, 0}});
    // The message was put straight into the answers, past the form, so the form has to validate
    // once more to take it up.
    form->validateInRealTime(std::nullopt);
    // Keeps the vertical position and sets only the horizontal one.
    table()->setContentOffset({0, table()->contentOffset().y});
    advance(1);
    EXPECT_TRUE(matches("survey_form_en_birthdate.png"));
}

TEST_F(SurveyFormScreenshotTest, AJapaneseFormForANewMember) {
    setLanguage("ja");
    showForm(true);
    advance(1);
    EXPECT_TRUE(matches("survey_form_ja.png"));
}

}  // namespace
