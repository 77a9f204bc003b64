#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/foundation/Error.h"
#include "platform/foundation/JsonFwd.h"

class LRVGRIDSurveyAnswers;
class LRVUserAccount;
class MemberSession;

// What the rest of the application uses of the account manager: the device's account and its
// sign-in of the moment, the parameter sets every account request starts from and the requests
// that change the account from an answer. LRVAccountManager::sharedInstance() gives the installed
// one: the account manager itself in the program (installed by the shell at start-up), a fake
// holding an account of its own in a test. Main thread only.
class LRVAccountAccess {
  public:
    using Completion = std::function<void()>;
    using Failure = std::function<void(const foundation::Error& error)>;

    virtual ~LRVAccountAccess() = default;

    // The device's account; never null.
    virtual const std::shared_ptr<LRVUserAccount>& currentAccountPointer() const = 0;
    // The sign-in of the moment; never null. The manager begins a new one wherever the member
    // changes: a request made now keeps this one and takes the member's token from it.
    virtual std::shared_ptr<MemberSession> memberSession() const = 0;
    // The service has deleted the member's content: their session ends with what hangs off it,
    // and the same member goes on in a new one.
    virtual void beginMemberSessionAfterContentReset() = 0;

    // "uuid", "locale", "os" and, when the device has one, "deviceToken".
    virtual Json createROMRequestParameters() const = 0;
    // The device set plus "token" (the session's, when it has one) and "idsToken".
    virtual Json createSNSRequestParameters() const = 0;

    // Asks whether an identity value is free; `completion` when free.
    virtual void requestCheckAccountExistsWithInitialParameters(const Json& initialParameters,
                                                                Completion completion,
                                                                Failure failure) = 0;
    // The settings update; the answer's "settings" are applied.
    virtual void requestReloadSNSAccountSettingsWithParameters(const Json& parameters,
                                                               Completion completion,
                                                               Failure failure) = 0;
    // The profile update; the answer applies the sent profile fields.
    virtual void requestSNSAccountUpdateWithParameters(const Json& parameters,
                                                       Completion completion, Failure failure) = 0;
    // Checks (`submit` false) or sends the questionnaire answers.
    virtual void requestAnswerSNSGRIDSurveyWithAnswers(
        std::shared_ptr<LRVGRIDSurveyAnswers> answers, bool submit,
        std::int64_t sellerSNSIdentifier, Completion completion, Completion validationFailure,
        Failure failure) = 0;
};
