#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Error.h"
#include "platform/foundation/JsonFwd.h"

class LRVMutableUserAccount;
class MemberSession;

// The conventions the account manager's requests share: handlers replaced or called
// only if given, errors formatted, answers read leniently, and the
// one transaction that applies an answer. Main thread only.
class LRVAccountRequestSupport {
  public:
    using Completion = std::function<void()>;
    using Failure = std::function<void(const foundation::Error& error)>;
    using Transaction = std::function<void(LRVMutableUserAccount&)>;

    // The sign-in the account manager's own requests are made in: the installed manager's session
    // of the moment, as the account they act on is the one of the moment. Each request carries
    // it, with its token, and its answer is judged against it.
    static std::shared_ptr<const MemberSession> session();

    // The handler, or one that does nothing in its place.
    static Completion orNothing(Completion completion);
    static Failure orNothing(Failure failure);
    // Passes the formatted error on (nothing when no handler is given).
    static Failure formatted(Failure failure);

    // One transaction with repair on the account; then `completion` (if given), or
    // `failure` (if given) with the account-save error.
    static void saveAccount(const Transaction& transaction, const Completion& completion,
                            const Failure& failure);

    // Answer values, read leniently: text from any value (nullopt when none), a number
    // (null when none), a number's truth (NO when none).
    static std::optional<std::string> text(const Json& answer, std::string_view key);
    static Json number(const Json& answer, std::string_view key);
    static bool boolean(const Json& answer, std::string_view key);
    // Nothing, or a text that is empty once trimmed.
    static bool isBlank(const std::optional<std::string>& value);
    // The service's error code of a failed request ("err.005"), "" when it has none.
    static std::string errorCodeText(const foundation::Error& error);
};
