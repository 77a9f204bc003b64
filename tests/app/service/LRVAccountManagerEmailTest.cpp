/*
 * These tests check how LRVAccountManager turns service answers about a member's email address,
 * password and questionnaire into callbacks and stored account flags. Each test registers a fake
 * answer, starts a request and runs the loop until an outcome is recorded. It then checks which
 * callback ran and what the account holds. The flags are optionals, so "unknown" is distinct from
 * false, and table tests clear them between cases. Some tests change the member while a request is
 * open, to show that a late answer is not stored for someone else. The second fixture adds survey
 * answers and inspects the fields sent.
 */
#include <gtest/gtest.h>

#include "app/service/LRVAccountManager.h"
#include "app/service/LRVAccountRequestTestSupport.h"
#include "app/service/LRVGRIDSurveyAnswers.h"
#include "app/service/LRVMutableUserAccount.h"
#include "app/service/LRVUserAccount.h"
#include "app/usage/LRVUserLogAttribute.h"
#include "app/usage/LRVUserLogAttributeDefaults.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/TimeZone.h"

using namespace accounttest;

namespace {

using Text = std::optional<std::string>;

// Stores member 123 before each test, which gives the tests that switch to member 124 an identity
// to differ from.
class LRVAccountManagerEmailTest : public AccountRequestFixture {
  protected:
    void SetUp() override {
        AccountRequestFixture::SetUp();
        storeMember(123);
    }
    // The verify value is passed as JSON rather than text so that a test can also send null for an
    // absent one.
    void answerVerify(const Json& verify) {
        answer("POST", "/verifyEmails/getStatus/v1", Json{{"status", 1}, {"verify", verify}});
    }
    // Builds the plain text that the service enciphers: a JSON object whose username is the
    // address. An empty username is how the service says that no address is verified.
    static std::string credentials(const std::string& address) {
        return Json{
            {"timestamp", "1"}, {"username", address}, {"password", ""}, {"type", "request"}}
            .dump(2);
    }

    // The address is held through a shared pointer because the callback writes it after
    // checkEmail() has returned; the copy in the callback and the one given to the test then see
    // the same value.
    struct EmailCheck {
        std::shared_ptr<Outcome> outcome;
        std::shared_ptr<Text> address = std::make_shared<Text>();
    };
    // Starts the check without waiting, so a test can change the account or look at the outcome
    // before the answer is handled.
    EmailCheck checkEmail() {
        EmailCheck check{outcome()};
        LRVAccountManager::checkSNSAccountIfEmailAddressVerifiedWithCompletion(
            [check](const Text& address) {
                *check.address = address;
                // Counted rather than flagged, so a test can assert that completion came exactly
                // once.
                ++check.outcome->completions;
            },
            fails(check.outcome));
        return check;
    }
};

// The success path: the address comes out of the enciphered text, and the account's flag goes from
// unknown to true. The request must also have carried an idsToken field.
TEST_F(LRVAccountManagerEmailTest, VerifiedAddressIsDecipheredWithTheEmergencyToken) {
    answerVerify(encipher(credentials("hanako@example.com"), kEmergencyToken));
    auto check = checkEmail();
    ASSERT_TRUE(wait(check.outcome));
    ASSERT_FALSE(check.outcome->error) << check.outcome->error->description();
    EXPECT_EQ(*check.address, Text("hanako@example.com"));
    EXPECT_EQ(account().SNSIsEmailAddressVerified(), std::optional<bool>(true));
    EXPECT_TRUE(requestsTo("/verifyEmails/getStatus/v1")[0].formValue("idsToken"));
}

// An address verified for the member who asked is not the later member's, once another member
// has signed in meanwhile: the check completes without one, and nothing is stored.
TEST_F(LRVAccountManagerEmailTest, AVerifiedAddressForAnotherMemberIsNotStored) {
    answerVerify(encipher(credentials("hanako@example.com"), kEmergencyToken));
    auto check = checkEmail();
    // Switches to member 124 after the request has started but before the loop delivers its
    // answer.
    account().updateAccountWithTransactionIgnoreErrors(
        [](LRVMutableUserAccount& copy) { copy.setSNSIdentifier(124); });
    ASSERT_TRUE(wait(check.outcome));
    EXPECT_FALSE(check.outcome->error);
    EXPECT_EQ(check.outcome->completions, 1);
    EXPECT_EQ(*check.address, std::nullopt);
    // Unknown, not false: the answer says nothing about member 124, so the flag must stay unset.
    EXPECT_EQ(account().SNSIsEmailAddressVerified(), std::nullopt);
}

TEST_F(LRVAccountManagerEmailTest, EmptyUserNameMeansNotVerified) {
    // Starts from true so that the change to false can be seen; from an unset flag it would not
    // show that an earlier verification is withdrawn.
    account().updateAccountWithTransactionIgnoreErrors(
        [](LRVMutableUserAccount& copy) { copy.setSNSIsEmailAddressVerified(true); });
    answerVerify(encipher(credentials(""), kEmergencyToken));
    auto check = checkEmail();
    ASSERT_TRUE(wait(check.outcome));
    EXPECT_EQ(check.outcome->completions, 1);
    EXPECT_FALSE(*check.address);
    EXPECT_EQ(account().SNSIsEmailAddressVerified(), std::optional<bool>(false));
}

// Each unreadable value stops at a different step: wrong key, broken Base64, bytes that are not
// UTF-8, JSON that is an array, and text that is not JSON. Those give code 0, while an absent
// value gives 400.
TEST_F(LRVAccountManagerEmailTest, VerifyThatCannotBeReadIsATryAgainError) {
    const std::string other = "another-key-0000";
    struct Case {
        const char* name;
        Json verify;
        long code;
    };
    const Case cases[] = {
        {"another key", encipher(credentials("a@b.c"), other), 0},
        {"no Base64", "%%% not base64 %%%", 0},
        {"no UTF-8", encipher("\xff\xfe\xfd", kEmergencyToken), 0},
        {"no JSON object", encipher("[\"a@b.c\"]", kEmergencyToken), 0},
        {"no JSON", encipher("username=a@b.c", kEmergencyToken), 0},
        {"absent", nullptr, 400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        answerVerify(c.verify);
        auto check = checkEmail();
        ASSERT_TRUE(wait(check.outcome));
        ASSERT_TRUE(check.outcome->error);
        EXPECT_EQ(check.outcome->error->domain, "Lirvane");
        EXPECT_EQ(check.outcome->error->code, c.code);
        // On an optional this asks whether a value is present, so it shows that a failed check
        // stored neither true nor false.
        EXPECT_FALSE(account().SNSIsEmailAddressVerified());
    }
    // An error reported by the service itself also ends as code 0, and its details are not passed
    // on under "error" in the user info.
    answerError("POST", "/verifyEmails/getStatus/v1", "err.066");
    auto check = checkEmail();
    ASSERT_TRUE(wait(check.outcome));
    ASSERT_TRUE(check.outcome->error);
    EXPECT_EQ(check.outcome->error->code, 0);
    EXPECT_FALSE(check.outcome->error->userInfo().contains("error"));
}

// With no member there is nothing to ask the service, so no request is sent. Completion still
// comes later rather than inside the call, so callers can count on the same order of events in
// both cases.
TEST_F(LRVAccountManagerEmailTest, DeviceOnlyUserGetsNilLaterOnTheMainQueue) {
    account().updateAccountWithTransactionIgnoreErrors(
        [](LRVMutableUserAccount& copy) { copy.setLevelToROMDeleteIDSInfo(true); });
    auto check = checkEmail();
    EXPECT_FALSE(check.outcome->done());
    ASSERT_TRUE(wait(check.outcome));
    EXPECT_FALSE(*check.address);
    EXPECT_EQ(service.requestCount(), 0u);
}

// The answer's result field decides between the two callbacks: 1 as a number or a text means the
// mail was sent, while 0 or a missing field means it was not. The validation callback must stay
// silent in all four cases.
TEST_F(LRVAccountManagerEmailTest, RegistrationResult) {
    struct Case {
        Json body;
        bool sent;
    };
    const Case cases[] = {
        {{{"status", 1}, {"result", 1}}, true},
        {{{"status", 1}, {"result", "1"}}, true},
        {{{"status", 1}, {"result", 0}}, false},
        {{{"status", 1}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body.dump());
        answer("POST", "/verifyEmails/checkYourMail/v1", c.body);
        auto result = outcome();
        auto notSent = outcome();
        auto validation = outcome();
        // Completion and failure share one outcome, so an error ends the wait as well.
        LRVAccountManager::registerSNSEmailAddress("hanako@example.com", completes(result),
                                                   completes(notSent), completes(validation),
                                                   fails(result));
        // Either outcome ends the wait, so calling the wrong callback shows up as a wrong count
        // below instead of a timeout.
        ASSERT_TRUE(runUntil([&] { return result->done() || notSent->done(); }));
        EXPECT_EQ(result->completions, c.sent ? 1 : 0);
        EXPECT_EQ(notSent->completions, c.sent ? 0 : 1);
        EXPECT_FALSE(validation->done());
    }
    // Deciphers the last request's verify field to show that the address travels enciphered, as
    // JSON with an empty password.
    auto sent = requestsTo("/verifyEmails/checkYourMail/v1").back();
    auto credentials =
        foundation::json::parse(decipher(*sent.formValue("verify"), kEmergencyToken));
    ASSERT_TRUE(credentials);
    EXPECT_EQ((*credentials)["username"], "hanako@example.com");
    EXPECT_EQ((*credentials)["password"], "");
}

// Maps each answer to exactly one of five callbacks. Codes 144 and 145 lead back to the shop, 138
// to sending the mail again, and 139 to the same callback as a "valid" of 0. Any other code, or a
// missing "valid", is a plain failure.
TEST_F(LRVAccountManagerEmailTest, SetPasswordAnswersAndCodes) {
    // The values double as indexes into the outcomes vector, so their number must match the loops
    // that create and check five outcomes.
    enum Handler { Completion, Invalid, ReturnToShop, Resend, Failure };
    struct Case {
        const char* name;
        Json body;
        Handler handler;
    };
    const Case cases[] = {
        {"valid", {{"status", 1}, {"valid", true}}, Completion},
        {"not valid", {{"status", 1}, {"valid", 0}}, Invalid},
        {"no valid", {{"status", 1}}, Failure},
        {"144", {{"status", 0}, {"error", {{"code", "err.144"}}}}, ReturnToShop},
        {"145", {{"status", 0}, {"error", {{"code", "err.145"}}}}, ReturnToShop},
        {"138", {{"status", 0}, {"error", {{"code", "err.138"}}}}, Resend},
        {"139", {{"status", 0}, {"error", {{"code", "err.139"}}}}, Invalid},
        {"other", {{"status", 0}, {"error", {{"code", "err.003"}}}}, Failure},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the flag left by the case before, so a true seen at completion was set by this
        // request.
        account().updateAccountWithTransactionIgnoreErrors(
            [](LRVMutableUserAccount& copy) { copy.setSNSIsEmailAddressVerified(nullptr); });
        answer("POST", "/ridds/registerEmail/v1", c.body);
        std::vector<std::shared_ptr<Outcome>> outcomes;
        for (int i = 0; i < 5; ++i)
            outcomes.push_back(outcome());
        std::optional<bool> verifiedAtCompletion;
        LRVAccountManager::setSNSAccountPassword(
            "new-password", "mail-token",
            [&] {
                // Read inside the callback, because the account must already be updated when
                // completion runs; a check after the wait could not show that order.
                verifiedAtCompletion = account().SNSIsEmailAddressVerified();
                ++outcomes[Completion]->completions;
            },
            completes(outcomes[Invalid]), fails(outcomes[ReturnToShop]), fails(outcomes[Resend]),
            fails(outcomes[Failure]));
        ASSERT_TRUE(runUntil([&] {
            return std::any_of(outcomes.begin(), outcomes.end(),
                               [](const auto& o) { return o->done(); });
        }));
        // Requires the expected callback and rules out the other four in the same pass.
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(outcomes[i]->done(), i == c.handler) << i;
        if (c.handler == Completion) {
            EXPECT_EQ(verifiedAtCompletion, std::optional<bool>(true));
        }
    }
    auto sent = requestsTo("/ridds/registerEmail/v1").back();
    EXPECT_EQ(sent.formValue("emailToken"), Text("mail-token"));
    EXPECT_EQ(sent.formValue("password"), Text("new-password"));
}

// Three status fields choose the callback: a finished questionnaire is Completed, an unfinished
// one with an email is EmailRegistered, and one without is EmailRequired. A userStatus of 2, or a
// missing userStatus or questionnaireStatus, is a failure.
TEST_F(LRVAccountManagerEmailTest, QuestionnaireStatus) {
    enum Handler { Completed, EmailRegistered, EmailRequired, Failure };
    struct Case {
        Json body;
        Handler handler;
    };
    const Case cases[] = {
        {{{"userStatus", 1}, {"emailStatus", 1}, {"questionnaireStatus", 1}}, Completed},
        {{{"userStatus", 0}, {"emailStatus", 1}, {"questionnaireStatus", 0}}, EmailRegistered},
        {{{"userStatus", "1"}, {"emailStatus", 0}, {"questionnaireStatus", 0}}, EmailRequired},
        {{{"userStatus", 2}, {"emailStatus", 1}, {"questionnaireStatus", 1}}, Failure},
        {{{"emailStatus", 1}, {"questionnaireStatus", 1}}, Failure},
        {{{"userStatus", 1}, {"emailStatus", 1}}, Failure},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body.dump());
        // Both flags start unknown in each case, so the failure cases can show that nothing was
        // stored.
        account().updateAccountWithTransactionIgnoreErrors([](LRVMutableUserAccount& copy) {
            copy.setSNSIsEmailAddressVerified(nullptr);
            copy.setSNSIsGRIDSurveyCompleted(nullptr);
        });
        // The cases list just the three statuses; the general success status is added here, so a
        // failure comes from those fields and not from a refused request.
        Json body = c.body;
        body["status"] = 1;
        answer("GET", "/ridds/getStatus/v1/service-token", body);
        std::vector<std::shared_ptr<Outcome>> outcomes;
        for (int i = 0; i < 4; ++i)
            outcomes.push_back(outcome());
        LRVAccountManager::checkSNSAccountIfGRIDSurveyCompletedWithCompletion(
            completes(outcomes[Completed]), completes(outcomes[EmailRegistered]),
            completes(outcomes[EmailRequired]), fails(outcomes[Failure]));
        ASSERT_TRUE(runUntil([&] {
            return std::any_of(outcomes.begin(), outcomes.end(),
                               [](const auto& o) { return o->done(); });
        }));
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(outcomes[i]->done(), i == c.handler) << i;
        if (c.handler == Failure) {
            EXPECT_EQ(outcomes[Failure]->error->code, 400);
            EXPECT_FALSE(account().SNSIsEmailAddressVerified());
            EXPECT_FALSE(account().SNSIsGRIDSurveyCompleted());
        } else {
            // The flags follow from the callback. Completed stores survey true and email true,
            // EmailRegistered stores false and true, and EmailRequired stores false for both.
            EXPECT_EQ(account().SNSIsGRIDSurveyCompleted(),
                      std::optional<bool>(c.handler == Completed));
            EXPECT_EQ(account().SNSIsEmailAddressVerified(),
                      std::optional<bool>(c.handler != EmailRequired));
        }
    }
}

// A status asked for by member 123 and answered after the switch to 124 is reported as an error
// with code 0, not the 400 of an unreadable answer. The email check differs: it completes without
// an address.
TEST_F(LRVAccountManagerEmailTest, QuestionnaireStatusForAnotherMemberIsATryAgainError) {
    answer("GET", "/ridds/getStatus/v1/service-token",
           Json{{"status", 1}, {"userStatus", 1}, {"emailStatus", 1}, {"questionnaireStatus", 1}});
    auto result = outcome();
    // All four callbacks share one outcome, so whichever runs ends the wait; the error checked
    // below shows it was the failure one.
    LRVAccountManager::checkSNSAccountIfGRIDSurveyCompletedWithCompletion(
        completes(result), completes(result), completes(result), fails(result));
    account().updateAccountWithTransactionIgnoreErrors(
        [](LRVMutableUserAccount& copy) { copy.setSNSIdentifier(124); });
    ASSERT_TRUE(wait(result));
    ASSERT_TRUE(result->error);
    EXPECT_EQ(result->error->code, 0);
    EXPECT_FALSE(account().SNSIsGRIDSurveyCompleted());
}

// Inherits the stored member and adds survey answers that live for the whole test, so values set
// before one validate() call are still there for the next.
class LRVAccountManagerQuestionnaireTest : public LRVAccountManagerEmailTest {
  protected:
    std::shared_ptr<LRVGRIDSurveyAnswers> answers =
        LRVGRIDSurveyAnswers::initWithLanguageCode("ja");

    // The answers sent to the check and what became of them.
    struct Sent {
        std::shared_ptr<Outcome> completion, validationFailure, failure;
        testsupport::RecordedRequest request;
    };
    // Sends the current answers to the check, or to the final submission when submit is true, and
    // waits for one of three callbacks. Both calls take the same arguments, so one helper covers
    // them. The request is returned beside the outcomes so a test can inspect its fields.
    Sent validate(const Json& reply, bool submit = false) {
        const char* path =
            submit ? "/ridds/addQuestionnaire/v1" : "/ridds/validateQuestionnaire/v1";
        Json body = reply;
        body["status"] = 1;
        answer("POST", path, body);
        // Removes earlier requests, so the one picked up below belongs to this call; if none was
        // sent, the request in the result stays empty.
        service.clearRequests();
        Sent sent{outcome(), outcome(), outcome(), {}};
        auto call = submit ? LRVAccountManager::answerSNSGRIDSurveyWithAnswers
                           : LRVAccountManager::validateSNSGRIDSurveyWithAnswers;
        call(answers, 555, completes(sent.completion), completes(sent.validationFailure),
             fails(sent.failure));
        EXPECT_TRUE(runUntil([&] {
            return sent.completion->done() || sent.validationFailure->done() ||
                   sent.failure->done();
        }));
        auto requests = requestsTo(path);
        if (!requests.empty())
            sent.request = requests.back();
        return sent;
    }
};

// Covers the conversion from answers to form fields. Spaces around names are cut, unset kana is
// left out, the birth date becomes year-month-day text, and the numeric choices become the
// service's letters.
TEST_F(LRVAccountManagerQuestionnaireTest, AnswersBecomeTheServicesFields) {
    answers->setLastName("  山田 ");
    answers->setFirstName("花子");
    answers->setLastNameKana(" ヤマダ");
    // The date is built in the system time zone, and the field must show the same calendar day
    // again; a different zone on one side could move it by a day.
    auto calendar = foundation::Calendar::gregorian(foundation::TimeZone::system());
    foundation::DateComponents birthday;
    birthday.year = 1990;
    birthday.month = 4;
    birthday.day = 5;
    answers->setBirthdate(calendar.date(birthday));
    answers->setGender(1);
    answers->setMailMagazineSubscription(2);
    answers->setAutoLogin(0);

    auto sent = validate(Json{{"hasValidationError", 0}});
    EXPECT_EQ(sent.completion->completions, 1);
    const auto& r = sent.request;
    EXPECT_EQ(r.formValue("shopUserIdentifier"), Text("555"));
    // "0" is sent while no celebrity identifier has been recorded; after 777 is set below, that
    // value is sent instead.
    EXPECT_EQ(r.formValue("dlUserIdentifier"), Text("0"));
    EXPECT_EQ(r.formValue("lastName"), Text("山田"));
    EXPECT_EQ(r.formValue("firstName"), Text("花子"));
    EXPECT_EQ(r.formValue("lastNameKana"), Text("ヤマダ"));
    EXPECT_FALSE(r.formValue("firstNameKana"));
    EXPECT_EQ(r.formValue("birthday"), Text("1990-04-05"));
    EXPECT_EQ(r.formValue("gender"), Text("F"));
    EXPECT_EQ(r.formValue("lirvaneMmKbn"), Text("T"));
    EXPECT_EQ(r.formValue("autoLogin"), Text("0"));
    EXPECT_EQ(r.formValue("token"), Text("service-token"));

    // The second round goes through the submission call and shows what happens to missing or
    // unknown choices. An unset gender is sent as M, whereas a mail magazine value of 3, an unset
    // login choice and an unset birth date are left out.
    LRVUserLogAttribute::userDefaults().setDownloadFromCelebrityId("777");
    answers->setGender(std::nullopt);
    answers->setMailMagazineSubscription(3);
    answers->setAutoLogin(std::nullopt);
    answers->setBirthdate(std::nullopt);
    // "0" as a text is accepted as "no validation error", just like the number before and the
    // false in the loop below.
    sent = validate(Json{{"hasValidationError", "0"}}, true);
    EXPECT_EQ(sent.completion->completions, 1);
    EXPECT_EQ(sent.request.formValue("dlUserIdentifier"), Text("777"));
    EXPECT_EQ(sent.request.formValue("gender"), Text("M"));
    EXPECT_FALSE(sent.request.formValue("lirvaneMmKbn"));
    EXPECT_FALSE(sent.request.formValue("autoLogin"));
    EXPECT_FALSE(sent.request.formValue("birthday"));

    // An unset gender becomes M, but a set value outside 0 and 1 does not: 2 leaves the field out.
    const std::pair<std::int64_t, Text> genders[] = {{0, "M"}, {1, "F"}, {2, {}}};
    for (const auto& [gender, sentGender] : genders) {
        answers->setGender(gender);
        // The same number drives both fields, and it is also the index into the expected letters:
        // 0 gives "0", 1 gives "H" and 2 gives "T".
        answers->setMailMagazineSubscription(gender);
        sent = validate(Json{{"hasValidationError", false}});
        EXPECT_EQ(sent.request.formValue("gender"), sentGender);
        EXPECT_EQ(sent.request.formValue("lirvaneMmKbn"),
                  (std::array<Text, 3>{"0", "H", "T"})[gender]);
    }
}

// A validation failure is reported to the caller only when the service's field and code can both
// be mapped to an answer key and a message. Anything else, including a reply without a usable
// hasValidationError, is a general failure with code 400.
TEST_F(LRVAccountManagerQuestionnaireTest, ValidationErrors) {
    struct Case {
        const char* name;
        Json reply;
        bool validationFailure;
        // The service's field names differ from the answer keys in places: birthday becomes
        // birthdate, and lirvaneMmKbn becomes mailMagazineSubscription.
        std::vector<std::pair<std::string, std::string>> messages;  // answer key, string key
    };
    const Case cases[] = {
        {"birthday too long",
         Json::parse(
             R"({"hasValidationError": 1, "validationErrors": {"birthday": "ridd.err.003"}})"),
         true,
         {{"birthdate", "RIDD_SURVEYERROR_SHAREDERROR"}}},
        {"two fields",
         Json::parse(R"({"hasValidationError": true, "validationErrors":
                         {"lastName": "ridd.err.002", "lirvaneMmKbn": "ridd.err.001"}})"),
         true,
         {{"lastName", "RIDD_SURVEYERROR_LASTNAME_INVALIDCHARS"},
          {"mailMagazineSubscription", "RIDD_SURVEYERROR_MAILMAGAZINE_INVALID"}}},
        {"unknown field",
         Json::parse(R"({"hasValidationError": 1, "validationErrors": {"email": "ridd.err.001"}})"),
         false,
         {}},
        {"unknown code",
         Json::parse(
             R"({"hasValidationError": 1, "validationErrors": {"gender": "ridd.err.004"}})"),
         false,
         {}},
        {"code not a text",
         Json::parse(R"({"hasValidationError": 1, "validationErrors": {"gender": 1}})"),
         false,
         {}},
        {"list of errors",
         Json::parse(R"({"hasValidationError": 1, "validationErrors": ["gender"]})"),
         false,
         {}},
        {"no hasValidationError", Json::parse(R"({"validationErrors": {}})"), false, {}},
        {"hasValidationError a list", Json::parse(R"({"hasValidationError": []})"), false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A message from before, which only a mapped answer replaces.
        answers->setValidationErrors({{"gender", 0}});
        auto sent = validate(c.reply);
        EXPECT_EQ(sent.validationFailure->done(), c.validationFailure);
        EXPECT_EQ(sent.failure->done(), !c.validationFailure);
        EXPECT_FALSE(sent.completion->done());
        // In the general failure the message set before the call must survive, so the list still
        // has its single gender entry.
        if (!c.validationFailure) {
            EXPECT_EQ(sent.failure->error->code, 400);
            EXPECT_EQ(answers->serverValidationErrors().size(), 1u);
            EXPECT_TRUE(answers->errorStringForKey("gender"));
            continue;
        }
        // The whole list is compared, so the earlier gender message has to be gone and the new
        // messages must be in the order given by the case.
        LRVGRIDSurveyAnswers::Messages expected;
        for (const auto& [key, message] : c.messages)
            expected.emplace_back(key, foundation::localizedString(message));
        EXPECT_EQ(answers->serverValidationErrors(), expected);
    }
}

}  // namespace
