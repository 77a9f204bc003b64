/*
 * Checks the way from an error to the text a user sees: an error yields a code, the code a message
 * key, and the key a localized message, with a general server message for codes that have no key.
 * The factory helpers build or rewrite errors whose descriptions come from those same messages.
 * English is selected before each test because some expectations compare literal English text.
 */
#include <gtest/gtest.h>

#include "app/support/ErrorManager.h"
#include "app/support/NSError+LRVUtilities.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Localization.h"
#include "support/TestFixture.h"

namespace {

class ErrorManagerTest : public testsupport::Fixture {
  protected:
    void SetUp() override {
        testsupport::Fixture::SetUp();
        foundation::Config::shared().set("languages", "en");
    }
};

// One row of the table: the error goes in, the code is expected back, and the name labels a
// failure.
struct CodeCase {
    const char* name;
    foundation::Error error;
    long code;
};

TEST_F(ErrorManagerTest, GetErrorCodeTable) {
    // A code inside the "error" dictionary wins over the error's own: "err.045" gives 45, read as
    // decimal despite the leading zero, and "err.403" overrides -1011. A dictionary without a code
    // gives 0. A code of -1, or an "error" that is not a dictionary, falls back to the error's own
    // code. An HTTP status of 503 is taken over, while 500 leaves -1011 in place.
    const CodeCase cases[] = {
        {"service code",
         {"Lirvane", 400, Json{{"status", 0}, {"error", {{"code", "err.045"}}}}},
         45},
        {"error without code", {"Lirvane", 400, Json{{"error", Json::object()}}}, 0},
        {"numeric code", {"Lirvane", 400, Json{{"error", {{"code", 12}}}}}, 12},
        {"code -1 falls through", {"Lirvane", 400, Json{{"error", {{"code", "err.-1"}}}}}, 400},
        {"error not a dictionary", {"Lirvane", 400, Json{{"error", "x"}}}, 400},
        {"503", {"NSURLErrorDomain", -1011, Json{{"HTTPStatusCode", "503"}}}, 503},
        {"500 keeps own code", {"NSURLErrorDomain", -1011, Json{{"HTTPStatusCode", "500"}}}, -1011},
        {"plain", {"NSURLErrorDomain", -1009, Json::object()}, -1009},
        {"a world's refusal of another user's program",
         {"NSURLErrorDomain", -1011, Json{{"status", 0}, {"error", {{"code", "err.403"}}}}},
         403},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorManager::getErrorCode(c.error), c.code) << c.name;
}

TEST_F(ErrorManagerTest, MessageKeysAndFallback) {
    // Several codes can share a key: 0, 54 and 64 do, and so do 144 and 145. The negative codes
    // use keys of the positive kind, so -1011 shares its text with 503.
    const std::pair<long, const char*> keys[] = {
        {0, "ERROR_MESSAGE_000"},
        {54, "ERROR_MESSAGE_000"},
        {64, "ERROR_MESSAGE_000"},
        {45, "ERROR_MESSAGE_045"},
        {49, "MAIL_REGISTER_MAIL_ADDRESS_ALERT_MSG"},
        {137, "RIDD_REGISTER_LIRVANE_ID_ERROR1"},
        {144, "RIDD_REGISTER_LIRVANE_ID_ERROR6"},
        {145, "RIDD_REGISTER_LIRVANE_ID_ERROR6"},
        {150, "REWARD_FAILED_PURCHASE_RETRY"},
        {156, "REWARD_FAILED_156"},
        {403, "ERROR_MESSAGE_403"},
        {503, "ERROR_MESSAGE_503"},
        {-1001, "ERROR_MESSAGE_1001"},
        {-1009, "ERROR_MESSAGE_500"},
        {-1011, "ERROR_MESSAGE_503"},
    };
    for (const auto& [code, key] : keys) {
        EXPECT_EQ(ErrorManager::messageKeyForCode(code), key) << code;
        std::string message = ErrorManager::getErrorMessage(code);
        EXPECT_EQ(message, foundation::localizedString(key)) << code;
        // Every key has a text of its own in the tables.
        EXPECT_NE(message, key) << code;
    }
    // These codes have no key. 500 is among them although -1009 maps to ERROR_MESSAGE_500, so a
    // key's number does not prove that the same code leads to it.
    for (long code : {400L, 141L, 1L, 2L, 143L, 500L}) {
        EXPECT_EQ(ErrorManager::messageKeyForCode(code), std::nullopt);
    }
    EXPECT_EQ(ErrorManager::getErrorMessage(403),
              "This Lirvane world belongs to another user of this computer and answers only "
              "their programs.");
    // The fallback text carries the code itself. The literal is split before the digits because a
    // hex escape goes on for as long as hex digits follow, so "400" would otherwise be read as
    // part of it.
    EXPECT_EQ(ErrorManager::getErrorMessage(400),
              "Server error.\xEF\xBC\x88"
              "400\xEF\xBC\x89");
    EXPECT_EQ(ErrorManager::getErrorMessage(141),
              "Server error.\xEF\xBC\x88"
              "141\xEF\xBC\x89");
}

TEST_F(ErrorManagerTest, ErrorFactory) {
    // The code is 0 but the description is the one for 400, so the text cannot be worked out again
    // from this error's code.
    foundation::Error again = LRVUtilities::tryAgainError();
    EXPECT_EQ(again.domain, "Lirvane");
    EXPECT_EQ(again.code, 0);
    EXPECT_EQ(again.localizedDescription(), ErrorManager::getErrorMessage(400));
    EXPECT_EQ(LRVUtilities::accountSaveError(), again);

    // The whole answer becomes the error's user info. It has no "error" entry, so the description
    // is the fallback for 400.
    Json answer{{"status", 0}, {"value", 3}};
    foundation::Error response = LRVUtilities::responseErrorWithJSON(answer);
    EXPECT_EQ(response.code, 400);
    EXPECT_EQ(response.userInfo()["value"], 3);
    EXPECT_EQ(response.localizedDescription(), ErrorManager::getErrorMessage(400));

    foundation::Error service("Lirvane", 400, Json{{"error", {{"code", "err.045"}}}});
    // Formatting changes only the description: the code stays 400, while the text comes from the
    // service code, 45. The original "error" entry must survive so that the code can still be read
    // later.
    foundation::Error formatted = LRVUtilities::formattedErrorWithError(service);
    EXPECT_EQ(formatted.domain, "Lirvane");
    EXPECT_EQ(formatted.code, 400);
    EXPECT_EQ(formatted.localizedDescription(), foundation::localizedString("ERROR_MESSAGE_045"));
    EXPECT_TRUE(formatted.userInfo().contains("error"));

    // Replacing a description that is already there must also keep the other user info entries.
    foundation::Error described =
        LRVUtilities::formattedErrorWithLocalizedDescription(formatted, "new");
    EXPECT_EQ(described.localizedDescription(), "new");
    EXPECT_TRUE(described.userInfo().contains("error"));
}

}  // namespace
