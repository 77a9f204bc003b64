/*
 * Turns loosely typed answers and optional handlers into forms a request can use without checks of
 * its own. An answer value goes through valueOf, which makes a missing key a JSON null, and then
 * through the converters of LRVUserAccount. Once a request has its answer, saveAccount runs the
 * changes as one transaction on the current account and calls at most one of the two handlers.
 * Nothing is kept here between calls.
 */
#include "app/service/LRVAccountRequestSupport.h"

#include "app/service/LRVAccountManager.h"
#include "app/service/LRVMutableUserAccount.h"
#include "app/service/LRVUserAccount.h"
#include "app/service/MemberSession.h"
#include "app/support/NSError+LRVUtilities.h"
#include "app/support/NSString+LRVUtilities.h"

namespace {

// A missing key and an explicit null come out the same, so the converters have a single case for
// "no value".
Json valueOf(const Json& answer, std::string_view key) {
    const Json* value = foundation::json::get(answer, key);
    return value ? *value : Json(nullptr);
}

}  // namespace

std::shared_ptr<const MemberSession> LRVAccountRequestSupport::session() {
    return LRVAccountManager::sharedInstance().memberSession();
}

LRVAccountRequestSupport::Completion LRVAccountRequestSupport::orNothing(Completion completion) {
    if (completion)
        return completion;
    return [] {};
}

LRVAccountRequestSupport::Failure LRVAccountRequestSupport::orNothing(Failure failure) {
    if (failure)
        return failure;
    return [](const foundation::Error&) {};
}

LRVAccountRequestSupport::Failure LRVAccountRequestSupport::formatted(Failure failure) {
    return [failure = std::move(failure)](const foundation::Error& error) {
        if (failure)
            failure(LRVUtilities::formattedErrorWithError(error));
    };
}

void LRVAccountRequestSupport::saveAccount(const Transaction& transaction,
                                           const Completion& completion, const Failure& failure) {
    foundation::Error error;
    if (LRVAccountManager::currentAccount().updateAccountWithTransaction(transaction, &error)) {
        if (completion)
            completion();
    } else if (failure) {
        failure(LRVUtilities::accountSaveError());
    }
}

std::optional<std::string> LRVAccountRequestSupport::text(const Json& answer,
                                                          std::string_view key) {
    return LRVUserAccount::textFromValue(valueOf(answer, key));
}

Json LRVAccountRequestSupport::number(const Json& answer, std::string_view key) {
    return LRVUserAccount::numberFromValue(valueOf(answer, key));
}

bool LRVAccountRequestSupport::boolean(const Json& answer, std::string_view key) {
    Json value = number(answer, key);
    // Whole numbers are tested as int64, others as double: 2 and 0.5 give true, 0 and a missing
    // key give false.
    if (value.is_number_integer())
        return LRVUserAccount::int64FromValue(value) != 0;
    return value.is_number() && value.get<double>() != 0;
}

bool LRVAccountRequestSupport::isBlank(const std::optional<std::string>& value) {
    return !LRVUtilities::nonEmptyStringOrNil(value);
}

std::string LRVAccountRequestSupport::errorCodeText(const foundation::Error& error) {
    // Both steps must be present in userInfo, "error" and then "code" inside it; otherwise the
    // text is empty.
    return foundation::json::stringFromValue(
               foundation::json::get(error.userInfo(), {"error", "code"}))
        .value_or("");
}
