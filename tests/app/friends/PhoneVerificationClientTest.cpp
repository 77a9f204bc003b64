// The verification service's wire and answers, the contacts upload, and the country table.

#include <gtest/gtest.h>

#include "app/friends/SNSSettingLocaleManager.h"
#include "app/service/LRVAccountTestSupport.h"
#include "app/service/SNSSettingDataManager.h"
#include "platform/foundation/Config.h"
#include "platform/net/NetworkActivityIndicator.h"
#include "support/StandInService.h"
#include "support/TestFixture.h"

namespace {

using testsupport::CannedResponse;
using testsupport::RecordedRequest;

// What one request came to, filled in by its callbacks. It is shared with them, so it stays valid
// for a callback that runs after run() has returned.
struct Outcome {
    bool done = false;
    std::optional<Json> answer;
    std::optional<foundation::Error> error;
    // Set when a refusal arrives without an error. An empty `error` alone could not tell this from
    // a success.
    bool noError = false;
};

class PhoneVerificationClientTest : public testsupport::Fixture {
  protected:
    testsupport::StandInService service;
    // Holds both "authKey" and "number", so it satisfies the SMS and the voice requests alike. The
    // route reads it and httpStatus when a request arrives, so tests can change them after SetUp.
    Json answer = {{"status", "1"}, {"authKey", "key-1"}, {"number", "+81312345678"}};
    int httpStatus = 200;

    void SetUp() override {
        Fixture::SetUp();
        service.useForAllEndpoints();
        accounttest::becomeMember(7);
        service.route("*", "/verification/*", [this](const RecordedRequest&) {
            return CannedResponse::json(answer, httpStatus);
        });
    }
    // Starts the request and waits until a callback sets `done`. A request that never answers is a
    // recorded failure only: the outcome still comes back, with `done` false, and the test goes
    // on.
    std::shared_ptr<Outcome> run(const std::function<void(std::shared_ptr<Outcome>)>& call) {
        auto outcome = std::make_shared<Outcome>();
        call(outcome);
        EXPECT_TRUE(runUntil([&] { return outcome->done; }));
        return outcome;
    }
    static SNSSettingDataManager::Complete ok(std::shared_ptr<Outcome> o) {
        return [o](const Json& JSON) {
            o->answer = JSON;
            o->done = true;
        };
    }
    static SNSSettingDataManager::Failure fail(std::shared_ptr<Outcome> o) {
        return [o](const foundation::Error& error) {
            o->error = error;
            o->done = true;
        };
    }
};

TEST_F(PhoneVerificationClientTest, TheWireOfEachRequest) {
    struct Case {
        std::function<void(std::shared_ptr<Outcome>)> call;
        std::string method, path;
        std::vector<std::pair<std::string, std::string>> query, form;
    };
    // The expected form fields are written in name order, since the test sorts the received ones:
    // "authCode" comes before "authKey".
    const std::vector<Case> cases = {
        {[](auto o) { SNSSettingDataManager::sendAuthSMS("+819012345678", "ja", ok(o), fail(o)); },
         "POST",
         "/verification/sms/send",
         {},
         {{"lang", "ja"}, {"number", "+819012345678"}}},
        {[](auto o) {
             // The failure of this request carries an optional error, so fail() does not fit. It
             // only ends the wait; the missing answer then fails the check in the loop.
             SNSSettingDataManager::confirmAuthSMS("key-1", "1234", ok(o),
                                                   [o](const auto&) { o->done = true; });
         },
         "POST",
         "/verification/sms/auth",
         {},
         {{"authCode", "1234"}, {"authKey", "key-1"}}},
        {[](auto o) { SNSSettingDataManager::sendAuthIVR("+819012345678", ok(o), fail(o)); },
         "GET",
         "/verification/ivr/number",
         {{"number", "+819012345678"}},
         {}},
        {[](auto o) { SNSSettingDataManager::confirmAuthIVR("+819012345678", ok(o), fail(o)); },
         "POST",
         "/verification/ivr/auth",
         {},
         {{"number", "+819012345678"}}},
    };
    for (const auto& c : cases) {
        auto outcome = run(c.call);
        EXPECT_TRUE(outcome->answer) << c.path;
        auto request = *service.lastRequest();
        EXPECT_EQ(request.method, c.method);
        EXPECT_EQ(request.path, c.path);
        EXPECT_EQ(request.queryItems, c.query) << c.path;
        auto form = request.formFields;
        // The order of fields in the body does not matter to the test, so it is taken out before
        // comparing.
        std::sort(form.begin(), form.end());
        EXPECT_EQ(form, c.form) << c.path;
        // These headers must not go to the verification host. The contacts upload further down
        // goes to the app's own service and does carry API-KEY.
        for (const char* header : {"API-KEY", "UUID", "SNS_TOKEN"})
            EXPECT_FALSE(request.header(header)) << c.path << " " << header;
        EXPECT_FALSE(net::NetworkActivityIndicator::shared().isNetworkActivityIndicatorVisible());
    }
}

// The status is compared as exact text: "0", the number 1, null and "1 " with a trailing space all
// count as failures. The error then has code 400 and holds the whole answer as its user info.
TEST_F(PhoneVerificationClientTest, OnlyATextStatusOfOneIsSuccess) {
    for (const Json& status : {Json("0"), Json(1), Json(nullptr), Json("1 ")}) {
        answer = {{"status", status}, {"authKey", "k"}};
        auto outcome =
            run([](auto o) { SNSSettingDataManager::sendAuthSMS("1", "ja", ok(o), fail(o)); });
        ASSERT_TRUE(outcome->error) << status;
        EXPECT_EQ(outcome->error->domain, "Lirvane");
        EXPECT_EQ(outcome->error->code, 400);
        EXPECT_EQ(outcome->error->userInfo(), answer);
    }
    // A success without what the next step needs is a failure too.
    answer = {{"status", "1"}};
    // Here the status is right but "authKey" is missing.
    EXPECT_TRUE(
        run([](auto o) { SNSSettingDataManager::sendAuthSMS("1", "ja", ok(o), fail(o)); })->error);
    // Each answer has the right status but a number that cannot be used: with spaces, with a
    // "tel:" prefix, with a plus inside, or empty.
    for (const char* number : {"+81 3 1234", "tel:123", "12+3", ""}) {
        answer = {{"status", "1"}, {"number", number}};
        EXPECT_TRUE(
            run([](auto o) { SNSSettingDataManager::sendAuthIVR("1", ok(o), fail(o)); })->error)
            << number;
    }
    // An answer that is no object fails even for the call check, whose answer needs no further
    // field.
    answer = Json::array({1});
    EXPECT_TRUE(
        run([](auto o) { SNSSettingDataManager::confirmAuthIVR("1", ok(o), fail(o)); })->error);
}

TEST_F(PhoneVerificationClientTest, AWrongCodeComesWithoutAnError) {
    // Sets what the service will answer, then confirms a code; the refusal keeps both the error
    // and whether there was one.
    auto confirm = [this](Json body, int status) {
        answer = std::move(body);
        httpStatus = status;
        return run([](auto o) {
            SNSSettingDataManager::confirmAuthSMS("k", "0000", ok(o), [o](const auto& error) {
                o->error = error;
                o->noError = !error;
                o->done = true;
            });
        });
    };
    // Only "err.002" in an HTTP 400 answer means a wrong code and comes without an error.
    // "err.003" with the same status keeps the transfer's error, and "err.002" in a 200 answer is
    // an ordinary failure.
    EXPECT_TRUE(confirm({{"error", {{"code", "err.002"}}}}, 400)->noError);
    auto other = confirm({{"error", {{"code", "err.003"}}}}, 400);
    EXPECT_FALSE(other->noError);
    EXPECT_NE(other->error->domain, "Lirvane") << "the transfer's own error";
    EXPECT_FALSE(confirm({{"status", "0"}, {"error", {{"code", "err.002"}}}}, 200)->noError);
}

TEST_F(PhoneVerificationClientTest, NoVerificationHostNoRequest) {
    // With an empty host the request fails through its callback, and nothing reaches the service.
    foundation::Config::shared().set("verification.baseURL", "");
    auto outcome =
        run([](auto o) { SNSSettingDataManager::sendAuthSMS("1", "ja", ok(o), fail(o)); });
    EXPECT_TRUE(outcome->error);
    EXPECT_EQ(service.requestCount(), 0u);
    foundation::Config::shared().set("verification.baseURL", "verify.example");
    EXPECT_EQ(SNSSettingDataManager::verificationBaseURL(), "https://verify.example");
}

TEST_F(PhoneVerificationClientTest, TheContactsUploadGoesToTheOwnService) {
    // The own service answers with the number 1, which the verification requests would reject as a
    // status.
    service.route("POST", "/service/friends/add/v1", CannedResponse::json({{"status", 1}}));
    auto outcome = run([](auto o) {
        SNSSettingDataManager::addFriendsPhonenumberList(LRVAccountManager::currentSession(),
                                                         "mine", "a,b", ok(o), fail(o));
    });
    EXPECT_TRUE(outcome->answer);
    auto request = *service.lastRequest();
    EXPECT_EQ(request.formValue("myPhoneNumber"), "mine");
    EXPECT_EQ(request.formValue("friendsPhoneNumber"), "a,b");
    // The session's token must not travel as a form field.
    EXPECT_FALSE(request.formValue("token"));
    EXPECT_TRUE(request.header("API-KEY"));
}

TEST(SNSSettingLocaleManagerTest, CountriesAndInternationalForms) {
    auto manager = SNSSettingLocaleManager::getNewInstance();
    const auto& codes = manager->countryCodeArray();
    ASSERT_GT(codes.size(), 200u);
    // These five lead the list in this order; the count below makes sure that none of them appears
    // a second time further down.
    EXPECT_EQ(std::vector<std::string>(codes.begin(), codes.begin() + 5),
              (std::vector<std::string>{"JP", "CN", "US", "FR", "KR"}));
    for (const char* code : {"JP", "CN", "US", "FR", "KR"})
        EXPECT_EQ(std::count(codes.begin(), codes.end(), code), 1) << code;
    // Codes and display names are parallel arrays, so their lengths must agree.
    EXPECT_EQ(codes.size(), manager->countryDisplaynameArray().size());
    manager->setLocale("en_US");
    EXPECT_EQ(manager->getDisplayName("JP"), "Japan");
    EXPECT_EQ(manager->getCurrentCountryCode(), "US");

    struct Case {
        const char *number, *code, *international;
    };
    // At most one leading 0 is dropped before the country prefix goes in front: "09012345678" and
    // "9012345678" both become "+819012345678", while "00123" for France keeps its second zero and
    // becomes "+330123". The country code is given in lower case here, unlike in the list above.
    for (const Case& c : std::initializer_list<Case>{{"09012345678", "jp", "+819012345678"},
                                                     {"9012345678", "jp", "+819012345678"},
                                                     {"2025550123", "us", "+12025550123"},
                                                     {"00123", "fr", "+330123"},
                                                     {"0101234567", "kr", "+82101234567"},
                                                     {"13800138000", "cn", "+8613800138000"}})
        EXPECT_EQ(SNSSettingLocaleManager::getPhoneNumberLocalized(c.number, c.code),
                  c.international);
}

}  // namespace
