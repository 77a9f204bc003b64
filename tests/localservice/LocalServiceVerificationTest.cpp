// The local service's telephone verification host.

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "LocalServiceTestSupport.h"
#include "ServiceFixture.h"
#include "platform/foundation/PercentEncoding.h"

namespace {

using localservicetest::Answer;
using localservicetest::Harness;

constexpr const char* kNumber = "+819012345678";

// Each test posts to the verification host as the application would, reads the sent code from the
// files under directory_, and moves world->now by hand to let time pass. sendSMS() returns the
// authKey of a new verification and codeOf() turns that key into the code, so a test can send a
// right or a wrong code without any telephone.
class LocalServiceVerificationTest : public localservicetest::ServiceFixture {
  protected:
    // The code the SMS of `key` carried, from the outbox.
    std::string codeOf(const std::string& key) {
        // The search is recursive, so it does not depend on which folder below directory_ holds
        // the message. The authKey is part of the file name (key "abc" is looked up as
        // sms-abc.txt), which keeps two messages to the same number apart.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(directory_)) {
            if (entry.path().filename() != "sms-" + key + ".txt")
                continue;
            std::ifstream in(entry.path());
            std::stringstream text;
            text << in.rdbuf();
            std::smatch match;
            // The text needs a named string: match holds iterators into it, and std::regex_search
            // does not accept a temporary string together with a match result.
            const std::string body = text.str();
            if (std::regex_search(body, match, std::regex("code: (\\d+)")))
                return match[1];
        }
        // No file for the key, or a file without a code, gives an empty string; the size check in
        // the first test stops on that.
        return {};
    }
    std::string sendSMS() {
        Answer sent = world->verification->post("/sms/send", {{"number", kNumber}, {"lang", "ja"}});
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and this
        // method returns a string.
        EXPECT_EQ(sent.status, 200) << sent.body;
        EXPECT_EQ(sent.json["status"], "1");
        return foundation::json::string(sent.json, "authKey");
    }
};

TEST_F(LocalServiceVerificationTest, AnSMSCodeIsCheckedAndClosedAfterThreeWrongTries) {
    const std::string key = sendSMS();
    const std::string code = codeOf(key);
    ASSERT_EQ(code.size(), 5u) << "the application takes codes of at most five characters";
    // One character cannot equal the five-character code just checked, so this try is wrong
    // whatever code was drawn. It also shows that a single wrong try leaves the verification open
    // for the right code.
    Answer wrong = world->verification->post("/sms/auth", {{"authKey", key}, {"authCode", "0"}});
    EXPECT_EQ(wrong.status, 400);
    EXPECT_EQ(wrong.errorCode(), "err.002");
    Answer right = world->verification->post("/sms/auth", {{"authKey", key}, {"authCode", code}});
    EXPECT_EQ(right.status, 200);
    EXPECT_EQ(right.json["status"], "1");
    EXPECT_EQ(
        world->verification->post("/sms/auth", {{"authKey", key}, {"authCode", code}}).errorCode(),
        "err.003")
        << "a code is used once";

    // A second message to the same number is refused within the minute, so the clock moves before
    // sendSMS() is called again.
    world->now = world->now + 60;
    const std::string second = sendSMS();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(world->verification->post("/sms/auth", {{"authKey", second}, {"authCode", "0"}})
                      .errorCode(),
                  "err.002");
    // The right code is sent here, so err.003 instead of err.002 shows that the three wrong tries
    // closed the verification.
    EXPECT_EQ(
        world->verification->post("/sms/auth", {{"authKey", second}, {"authCode", codeOf(second)}})
            .errorCode(),
        "err.003");
}

TEST_F(LocalServiceVerificationTest, OneSMSAMinutePerNumber) {
    sendSMS();
    // The boundary is tried from both sides: 59 seconds after the message is refused, 59 + 1 = 60
    // is accepted. The refused request in between must not restart the wait.
    world->now = world->now + 59;
    Answer early = world->verification->post("/sms/send", {{"number", kNumber}, {"lang", "ja"}});
    EXPECT_EQ(early.status, 400);
    EXPECT_EQ(early.errorCode(), "err.004");
    EXPECT_EQ(world->verification->post("/sms/send", {{"number", "+819011112222"}}).json["status"],
              "1");
    world->now = world->now + 1;
    sendSMS();
    EXPECT_EQ(world->verification->post("/sms/send", {{"number", "090 1234"}}).errorCode(),
              "err.001");
}

TEST_F(LocalServiceVerificationTest, ACallIsAcceptedOnlyFromANumberThatAskedForIt) {
    EXPECT_EQ(world->verification->post("/ivr/auth", {{"number", kNumber}}).errorCode(), "err.005");
    // The number begins with a plus sign, which a form-style query reads as a space unless it is
    // percent-encoded.
    Answer number = world->verification->get(std::string("/ivr/number?number=") +
                                             foundation::percentEncoding::urlEncoded(kNumber));
    ASSERT_EQ(number.status, 200) << number.body;
    EXPECT_EQ(number.json["status"], "1");
    EXPECT_EQ(number.json["number"], "+81120000000");
    // A request for one number admits no other, and this refused call leaves the request for
    // kNumber standing for the next one.
    EXPECT_EQ(world->verification->post("/ivr/auth", {{"number", "+819099998888"}}).errorCode(),
              "err.005");
    Answer call = world->verification->post("/ivr/auth", {{"number", kNumber}});
    EXPECT_EQ(call.json["status"], "1");
    EXPECT_EQ(world->verification->post("/ivr/auth", {{"number", kNumber}}).errorCode(), "err.005")
        << "once per request for the number";
}

// The host keeps at most 1,000 verifications in progress: the 1,000th is taken, the 1,001st
// (an SMS or a call) is refused until one of them ends.
TEST_F(LocalServiceVerificationTest, TheThousandthVerificationIsTakenAndTheNextRefused) {
    // Starting at 10000000 keeps eight digits after the prefix: 0 gives +819010000000 and 999
    // gives +819010000999. The numbers all differ, so the limit of one message a minute for a
    // number plays no part.
    auto numberOf = [](int i) { return "+8190" + std::to_string(10000000 + i); };
    // Indexes 0 to 998 fill 999 places and leave one for the call below.
    for (int i = 0; i < 999; ++i) {
        Answer sent = world->verification->post("/sms/send", {{"number", numberOf(i)}});
        ASSERT_EQ(sent.json["status"], "1") << i << " " << sent.body;
    }
    Answer call = world->verification->get("/ivr/number?number=" +
                                           foundation::percentEncoding::urlEncoded(numberOf(999)));
    EXPECT_EQ(call.json["status"], "1") << "the 1,000th: " << call.body;

    Answer sms = world->verification->post("/sms/send", {{"number", numberOf(1000)}});
    EXPECT_EQ(sms.status, 400);
    // The code is the same as for a second message within the minute, but this number has had
    // none, so the refusal comes from the total.
    EXPECT_EQ(sms.errorCode(), "err.004");
    Answer secondCall = world->verification->get(
        "/ivr/number?number=" + foundation::percentEncoding::urlEncoded(numberOf(1001)));
    EXPECT_EQ(secondCall.errorCode(), "err.004");

    // A call that is answered ends its verification and frees its place.
    EXPECT_EQ(world->verification->post("/ivr/auth", {{"number", numberOf(999)}}).json["status"],
              "1");
    // The number refused above is accepted with the clock unmoved: a refused send starts no minute
    // of waiting.
    EXPECT_EQ(world->verification->post("/sms/send", {{"number", numberOf(1000)}}).json["status"],
              "1");
}

TEST_F(LocalServiceVerificationTest, TheHostIsNotTheService) {
    EXPECT_NE(world->service->verificationPort(), world->service->port());
    // Each server answers 404 to a path of the other, so a request sent to the wrong port cannot
    // pass unnoticed.
    EXPECT_EQ(world->post("/sms/send", {{"number", kNumber}}).status, 404);
    EXPECT_EQ(world->verification->post("/accounts/signup/v1", {{"uuid", "A"}}).status, 404);
}

}  // namespace
