/*
 * Sends each kind of mail link request to a test account service and checks what travels there and
 * what comes back. A test first stores the values of a member or a bare device, then sets the
 * service's answer, sends, and waits until one of the two handlers has filled a shared Result.
 * Only after that does it read the recorded requests: their form fields and the enciphered verify
 * field, which the emergency token opens. The stored values must be there before a manager is
 * used, because the fields of the request are taken from them.
 */
#include <gtest/gtest.h>

#include "app/account/MailLinkDataManager.h"
#include "app/service/LRVAccountRequestTestSupport.h"
#include "app/shell/AccountPortAdapters.h"
#include "app/support/ErrorManager.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Json.h"

using namespace accounttest;

namespace {

using Text = std::optional<std::string>;

// The requests as the member of the moment makes them.
MailLinkDataManager mailLinkOfTheMember() {
    // Callers use the manager as a temporary, gone at the end of the statement that sends. The
    // answer arrives later, inside wait, so the handlers have to be reached without that object.
    return MailLinkDataManager(AccountPortAdapters::make());
}

// Member 123 as storeMember leaves it, but for one keychain item.
void storeMemberWithout(const std::string& missing) {
    const std::pair<const char*, const char*> items[] = {
        {"level", "1"},        {"uuid", kDeviceUUID},         {"locale", "en"},
        {"identifier", "123"}, {"snsToken", "service-token"},
    };
    // This leaves the named item unwritten but does not delete one stored earlier, so the caller
    // has to start over first. A name found in neither list stores the full member.
    for (const auto& [account, value] : items) {
        if (account != missing)
            storeItem(account, value);
    }
    // These three are stored with a third argument, "LirvaneIDS", while the five above use the
    // default of storeItem.
    const std::pair<const char*, const char*> ids[] = {
        {"idsToken", "ids-token"}, {"emergencyToken", kEmergencyToken}, {"idsUserId", "ids-user"}};
    for (const auto& [account, value] : ids) {
        if (account != missing)
            storeItem(account, value, "LirvaneIDS");
    }
}

class MailLinkDataManagerTest : public AccountRequestFixture {
  protected:
    // Both handlers and the waiting test hold this through a shared pointer, so a handler that
    // runs after the test body has returned still writes to a live object.
    struct Result {
        std::optional<Json> answer;
        std::optional<foundation::Error> error;
        // An answer of JSON null counts as done too, because the optional then holds a value.
        bool done() const { return answer || error; }
    };
    std::shared_ptr<Result> result() { return std::make_shared<Result>(); }
    static MailLinkDataManager::Complete completes(const std::shared_ptr<Result>& r) {
        return [r](const Json& answer) { r->answer = answer; };
    }
    static MailLinkDataManager::Failure fails(const std::shared_ptr<Result>& r) {
        return [r](const foundation::Error& error) { r->error = error; };
    }
    // The result has to be asserted before r is read: it is false when no handler ran in time.
    bool wait(const std::shared_ptr<Result>& r) {
        return runUntil([r] { return r->done(); });
    }

    // The last request to `path`: its deciphered "verify" as JSON.
    Json verifySentTo(const std::string& path) {
        auto sent = requestsTo(path);
        // Exactly one request is expected, so a test that uses a path twice must clear the
        // recorded requests in between.
        EXPECT_EQ(sent.size(), 1u);
        // EXPECT does not end the function, so an absent request or field gives a null Json, which
        // fails the caller's comparison instead of reading past the end.
        if (sent.empty() || !sent[0].formValue("verify"))
            return nullptr;
        std::string plain = decipher(*sent[0].formValue("verify"), kEmergencyToken);
        // JSON escapes line breaks inside strings, so a raw one can only come from the layout of
        // the text.
        EXPECT_NE(plain.find('\n'), std::string::npos) << "pretty-printed";
        // With exceptions off, a text that is not JSON gives a discarded value, which equals no
        // object the tests expect.
        return Json::parse(plain, nullptr, false);
    }
};

TEST_F(MailLinkDataManagerTest, CredentialRequestsCarryTheOperationsUserNameAndPassword) {
    storeMember(123);
    using Send = std::function<void(MailLinkDataManager::Complete, MailLinkDataManager::Failure)>;
    struct Case {
        const char* path;
        Send send;
        const char* username;
        const char* password;
    };
    // The arguments do not always come in the order of the fields: changePassword takes the new
    // password first and the address second, yet the address must arrive as username. Where there
    // is no password, as in sendEditEmail, the key is still sent with an empty string.
    const Case cases[] = {
        {"/verifyEmails/auth/v1",
         [](auto c, auto f) {
             mailLinkOfTheMember().confirmMailWithUsernmae("hanako_1", "pass-word", c, f);
         },
         "hanako_1", "pass-word"},
        {"/verifyEmails/auth/v1",
         [](auto c, auto f) { mailLinkOfTheMember().confirmMailWithUsernmae("a@b.cc", "", c, f); },
         "a@b.cc", ""},
        {"/verifyEmails/editYourPassword/v1",
         [](auto c, auto f) {
             mailLinkOfTheMember().changePassword("new-secret", "hanako@example.com", c, f);
         },
         "hanako@example.com", "new-secret"},
        {"/verifyEmails/changeEmail/v1",
         [](auto c, auto f) { mailLinkOfTheMember().sendEditEmail("new@example.com", c, f); },
         "new@example.com", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + c.username);
        // The first two cases share a path; without this the second would find two requests and
        // fail the count in verifySentTo.
        service.clearRequests();
        answer("POST", c.path, Json{{"status", 1}, {"result", true}});
        auto r = result();
        c.send(completes(r), fails(r));
        ASSERT_TRUE(wait(r));
        ASSERT_TRUE(r->answer);
        // The answer is handed on as the service gave it.
        EXPECT_EQ(*r->answer, (Json{{"status", 1}, {"result", true}}));
        Json verify = verifySentTo(c.path);
        // The expected timestamp is read after the answer, so it matches only while the test's
        // clock is still in the second in which the request was made.
        EXPECT_EQ(verify, (Json{{"timestamp", AES::getTimeStamp()},
                                {"username", c.username},
                                {"password", c.password},
                                {"type", "request"}}));
        auto sent = requestsTo(c.path)[0];
        EXPECT_EQ(sent.formValue("token"), Text("service-token"));
        auto ids = sent.formValue("idsToken");
        ASSERT_TRUE(ids);
        // The token field is sent plain, whereas idsToken is enciphered together with the time,
        // joined by a comma.
        EXPECT_EQ(decipher(*ids, kEmergencyToken), "ids-token," + AES::getTimeStamp());
    }
}

TEST_F(MailLinkDataManagerTest, TwoRequestsInOneSecondCarryTheSameTimestamp) {
    storeMember(123);
    Json first = MailLinkDataManager::getVerifyWithUsername("a", "b");
    Json second = MailLinkDataManager::getVerifyWithUsername("a", "b");
    EXPECT_EQ(first, second);
    // One second is enough to change the value although name and password stay the same, so the
    // timestamp is the part that differs.
    advance(1.0);
    EXPECT_NE(MailLinkDataManager::getVerifyWithUsername("a", "b"), first);
}

TEST_F(MailLinkDataManagerTest, AbsentAccountValuesLeaveTheirKeysOutAndTheRequestStillGoes) {
    struct Case {
        const char* name;
        std::function<void()> store;
        bool token, idsToken, verify;
    };
    // The verify and idsToken fields are both enciphered with the emergency token, so without it
    // both are left out, even though an ids token is stored. In the last row the stored ids token
    // is missing but the field is still sent; only its presence is checked here.
    const Case cases[] = {
        {"device only", storeDeviceOnly, false, false, false},
        {"no emergency token", [] { storeMemberWithout("emergencyToken"); }, true, false, false},
        {"no token-server token", [] { storeMemberWithout("idsToken"); }, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs an empty keychain, since the store functions add items and would leave
        // those of the case before.
        startOver();
        c.store();
        answer("POST", "/verifyEmails/auth/v1", Json{{"status", 1}});
        auto r = result();
        mailLinkOfTheMember().confirmMailWithUsernmae("a@b.cc", "secret", completes(r), fails(r));
        ASSERT_TRUE(wait(r));
        auto sent = requestsTo("/verifyEmails/auth/v1");
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].formValue("token").has_value(), c.token);
        EXPECT_EQ(sent[0].formValue("idsToken").has_value(), c.idsToken);
        EXPECT_EQ(sent[0].formValue("verify").has_value(), c.verify);
    }
}

TEST_F(MailLinkDataManagerTest, ResetSendsOnlyLocaleAndAddress) {
    foundation::Config::shared().set("languages", Json::array({"ja-JP", "en"}));
    // The plus turns the lambda into a plain function pointer, so that both entries of the list
    // have one type. The same two fields are expected for a device and for a member.
    for (void (*store)() : {storeDeviceOnly, +[] { storeMember(123); }}) {
        startOver();
        store();
        answer("POST", "/verifyEmails/resetPassword/v1", Json{{"status", 1}, {"result", 0}});
        auto r = result();
        MailLinkDataManager::setupPasswordWithEmailAddress(" a@b.cc", completes(r), fails(r));
        ASSERT_TRUE(wait(r));
        ASSERT_TRUE(r->answer);
        // A result of 0 still goes to the completion handler as an answer. The default of -1 tells
        // a result of 0 from an absent one.
        EXPECT_EQ(foundation::json::integer(*r->answer, "result", -1), 0);
        auto sent = requestsTo("/verifyEmails/resetPassword/v1");
        ASSERT_EQ(sent.size(), 1u);
        // The leading space stays, so the address is sent untrimmed. The locale is the first of
        // the configured languages, "ja-JP", and not the "en" in the member's keychain.
        std::vector<std::pair<std::string, std::string>> expected = {{"email", " a@b.cc"},
                                                                     {"locale", "ja-JP"}};
        auto fields = sent[0].formFields;
        // Sorting makes the comparison independent of the order in which the form was written.
        std::sort(fields.begin(), fields.end());
        EXPECT_EQ(fields, expected);
    }
    // The configuration is shared by the whole process, so the languages are taken out again for
    // the tests that follow.
    foundation::Config::shared().set("languages", nullptr);
}

TEST_F(MailLinkDataManagerTest, LinkInformationPutsTheTokenInThePathAndSendsNothing) {
    storeMember(123);
    answer("GET", "/accounts/getLinkid/v1/service-token", Json{{"status", 1}, {"lirvaneId", "x"}});
    auto r = result();
    mailLinkOfTheMember().getAccountSyncInfoWithComplete(completes(r), fails(r));
    ASSERT_TRUE(wait(r));
    ASSERT_TRUE(r->answer);
    auto sent = requestsTo("/accounts/getLinkid/v1/service-token");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "GET");
    // The token is already in the path, so neither a body nor a query may carry anything.
    EXPECT_TRUE(sent[0].body.empty());
    EXPECT_TRUE(sent[0].query.empty());
}

TEST_F(MailLinkDataManagerTest, FailuresReachTheFailureHandlerUnchanged) {
    storeMember(123);
    answerError("POST", "/verifyEmails/auth/v1", "err.061");
    auto r = result();
    mailLinkOfTheMember().confirmMailWithUsernmae("a@b.cc", "wrong-one", completes(r), fails(r));
    ASSERT_TRUE(wait(r));
    ASSERT_TRUE(r->error);
    EXPECT_FALSE(r->answer);
    // The digits after "err." are read as a decimal number, so "061" gives 61.
    EXPECT_EQ(ErrorManager::getErrorCode(*r->error), 61);
}

}  // namespace
