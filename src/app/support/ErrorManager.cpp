/*
 * Reduces a failed request to one number and looks that number up as text for the user.
 * getErrorCode asks serviceCode first, then the HTTP status, then falls back to the error's own
 * code; getErrorMessage takes such a number, finds its localisation key through messageKeyForCode
 * and localises it. The two halves share only the code, so a caller can also ask for the message
 * of a fixed number.
 */
#include "app/support/ErrorManager.h"

#include <cstdlib>
#include <map>

#include "platform/foundation/Format.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/Text.h"

namespace {

// The integer reading of text the platform uses: leading white space, a sign, then
// digits; 0 when there are none.
long leadingInteger(const std::string& text) {
    // strtol stops at the first character that is not a digit, so "54x" reads as 54 and "x54" as
    // 0.
    return std::strtol(text.c_str(), nullptr, 10);
}

// Built on the first call and kept for the process. Several codes may share a key: 0, 54 and 64
// read the same text. A code left out, such as 400, gets the numbered fallback of getErrorMessage.
const std::map<long, std::string>& messageKeys() {
    static const std::map<long, std::string> keys{
        {0, "ERROR_MESSAGE_000"},
        {54, "ERROR_MESSAGE_000"},
        {64, "ERROR_MESSAGE_000"},
        {3, "ERROR_MESSAGE_003"},
        {4, "ERROR_MESSAGE_004"},
        {5, "ERROR_MESSAGE_005"},
        {12, "ERROR_MESSAGE_012"},
        {28, "ERROR_MESSAGE_028"},
        {38, "ERROR_MESSAGE_038"},
        {39, "ERROR_MESSAGE_039"},
        {40, "ERROR_MESSAGE_040"},
        {44, "ERROR_MESSAGE_044"},
        {45, "ERROR_MESSAGE_045"},
        {49, "MAIL_REGISTER_MAIL_ADDRESS_ALERT_MSG"},
        {56, "ERROR_MESSAGE_056"},
        {58, "ERROR_MESSAGE_058"},
        {59, "ERROR_MESSAGE_059"},
        {60, "ERROR_MESSAGE_060"},
        {61, "ERROR_MESSAGE_061"},
        {65, "ERROR_MESSAGE_065"},
        {75, "ERROR_MESSAGE_075"},
        {76, "ERROR_MESSAGE_076"},
        {77, "ERROR_MESSAGE_077"},
        {78, "ERROR_MESSAGE_078"},
        {79, "ERROR_MESSAGE_079"},
        {94, "ERROR_MESSAGE_094"},
        {95, "ERROR_MESSAGE_095"},
        {137, "RIDD_REGISTER_LIRVANE_ID_ERROR1"},
        {138, "RIDD_REGISTER_LIRVANE_ID_ERROR2"},
        {139, "RIDD_REGISTER_LIRVANE_ID_ERROR3"},
        {140, "RIDD_REGISTER_LIRVANE_ID_ERROR4"},
        {142, "RIDD_REGISTER_LIRVANE_ID_ERROR5"},
        {144, "RIDD_REGISTER_LIRVANE_ID_ERROR6"},
        {145, "RIDD_REGISTER_LIRVANE_ID_ERROR6"},
        {150, "REWARD_FAILED_PURCHASE_RETRY"},
        {151, "REWARD_FAILED_151"},
        {152, "REWARD_FAILED_152"},
        {153, "REWARD_FAILED_153"},
        {154, "REWARD_FAILED_154"},
        {155, "REWARD_FAILED_155"},
        {156, "REWARD_FAILED_156"},
        {ErrorManager::kOwnersOnly, "ERROR_MESSAGE_403"},
        {503, "ERROR_MESSAGE_503"},
        {foundation::kURLErrorTimedOut, "ERROR_MESSAGE_1001"},
        {foundation::kURLErrorNotConnectedToInternet, "ERROR_MESSAGE_500"},
        {foundation::kURLErrorBadServerResponse, "ERROR_MESSAGE_503"},
    };
    return keys;
}

}  // namespace

// "err.54" becomes "54" and then 54. An "error" dictionary whose "code" is missing or not numeric
// gives 0, not nullopt, so getErrorCode takes it as the service's answer and goes no further.
std::optional<long> ErrorManager::serviceCode(const foundation::Error& error) {
    const Json* answerError = foundation::json::get(error.userInfo(), "error");
    if (!foundation::json::isDictionary(answerError))
        return std::nullopt;
    std::string code =
        foundation::json::stringFromValue(foundation::json::get(*answerError, "code")).value_or("");
    return leadingInteger(foundation::text::replacingAll(code, "err.", ""));
}

// The order decides which code wins: a service code of 12 is returned even when the status is 503.
// A service code of -1 counts as no answer and lets the later sources speak. Statuses other than
// 503 are passed over for error.code.
long ErrorManager::getErrorCode(const foundation::Error& error) {
    if (auto number = serviceCode(error); number && *number != -1)
        return *number;
    auto status = foundation::json::stringFromValue(
        foundation::json::get(error.userInfo(), "HTTPStatusCode"));
    if (status && leadingInteger(*status) == 503)
        return 503;
    return error.code;
}

std::optional<std::string> ErrorManager::messageKeyForCode(long code) {
    const auto& keys = messageKeys();
    auto it = keys.find(code);
    if (it == keys.end())
        return std::nullopt;
    return it->second;
}

std::string ErrorManager::getErrorMessage(long code) {
    if (auto key = messageKeyForCode(code)) {
        // The taken-ID text names the ID; without one it reads with an empty name.
        if (code == 5)
            return foundation::format(foundation::localizedString(*key), std::string());
        return foundation::localizedString(*key);
    }
    // The conversion is %ld because the code is a long; 400 reads "Server error.（400）".
    return foundation::format("Server error.（%ld）", code);
}
