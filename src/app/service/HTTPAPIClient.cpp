#include "app/service/HTTPAPIClient.h"

#include <cstdint>
#include <optional>
#include <string>

#include "app/service/APIManager.h"
#include "app/service/APIRequest.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVUserAccount.h"
#include "app/service/MemberSession.h"
#include "app/support/NSError+LRVUtilities.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/Text.h"
#include "platform/net/HTTPURLResponse.h"
#include "platform/net/JSONRequestOperation.h"
#include "platform/net/NetworkActivityIndicator.h"
#include "platform/net/URLRequest.h"

namespace {

// A request whose answer is a token error is sent again after the token was renewed (or
// the device re-activated), and the renewal requests may themselves need renewing: one
// request and everything sent to recover it together get this many recoveries, then it
// ends with the try-again error (a service that hands out new tokens and refuses each of
// them must not keep the client busy for ever).
constexpr int kMaximumRecoveries = 3;

// The recoveries spent on the request whose recovery or handlers run at this moment;
// requests sent meanwhile are part of that recovery and share its count. Main thread
// only, like every step of the recovery.
int gRecoveryDepth = 0;

class RecoveryScope {
  public:
    explicit RecoveryScope(int depth) : saved_(gRecoveryDepth) { gRecoveryDepth = depth; }
    ~RecoveryScope() { gRecoveryDepth = saved_; }
    RecoveryScope(const RecoveryScope&) = delete;
    RecoveryScope& operator=(const RecoveryScope&) = delete;

  private:
    int saved_;
};

// What one send remembers until its answer has been handled.
struct SendContext {
    // The sign-in the request was made in.
    std::shared_ptr<const MemberSession> session;
    // Its member's token at the send.
    std::optional<std::string> token;
    APIRequest request;
    APIClient::SuccessHandler success;
    APIClient::FailureHandler failure;
    // Recoveries spent so far on this request (and on the one it helps to recover).
    int recoveries = 0;
    // Sent by a recovery (a renewal, a confirmation, an activation): its handlers are the
    // recovery's own, and what they send belongs to the same recovery.
    bool partOfRecovery = false;
};

// The caller's handlers run outside any recovery, unless the caller is a recovery.
int handlerDepth(const SendContext& context) {
    return context.partOfRecovery ? context.recoveries : 0;
}

void fail(const SendContext& context, const foundation::Error& error) {
    RecoveryScope scope(handlerDepth(context));
    if (context.failure)
        context.failure(error);
}

void succeed(const SendContext& context, const Json& answer) {
    RecoveryScope scope(handlerDepth(context));
    if (context.success)
        context.success(answer);
}

APIClient::Operation sendWithRecovery(const std::shared_ptr<SendContext>& context);

// Sends the request again with the token the recovery produced, unless it produced none. The
// token is the one the request's member holds now: once another member (or the device-only user)
// is signed in there is none, and the request goes no further.
void resend(const std::shared_ptr<SendContext>& context) {
    std::optional<std::string> current =
        context->session ? context->session->memberToken() : std::nullopt;
    if (!current || context->token == current) {
        fail(*context, LRVUtilities::tryAgainError());
        return;
    }
    auto next = std::make_shared<SendContext>(*context);
    next->recoveries = context->recoveries + 1;
    const std::string oldToken = context->token.value_or("");
    auto& request = next->request;
    if (request.method == APIMethod::GET) {
        if (!oldToken.empty())
            request.urlPath =
                foundation::text::replacingAll(request.urlPath, oldToken, current.value_or(""));
    } else if (request.params.is_object() && context->token) {
        for (auto it = request.params.begin(); it != request.params.end(); ++it) {
            if (it->is_string() && it->get_ref<const std::string&>() == oldToken) {
                *it = current ? Json(*current) : Json();
            }
        }
    }
    // The re-send is a new send without the header token.
    request.headerToken.reset();
    sendWithRecovery(next);
}

bool isRecoverableTokenError(const Json& answer) {
    const auto code =
        foundation::json::stringFromValue(foundation::json::get(answer, {"error", "code"}));
    return code == "err.032" || code == "err.037" || code == "err.045";
}

void recover(const std::shared_ptr<SendContext>& context, const Json& answer,
             const foundation::Error& error) {
    // A token renewed now would be another member's. The same member, signed in again or after
    // their content was reset, renews their own.
    if (context->session && context->session->isAnotherMemberSignedIn()) {
        fail(*context, LRVUtilities::tryAgainError());
        return;
    }
    if (context->recoveries >= kMaximumRecoveries && isRecoverableTokenError(answer)) {
        fail(*context, LRVUtilities::tryAgainError());
        return;
    }
    APIClient::FailureHandler failer = [context](const foundation::Error& e) { fail(*context, e); };
    // What the recovery sends counts against this request.
    RecoveryScope scope(context->recoveries + 1);
    bool handled = APIManager::isTokenError(
        answer, failer, error, [context] { resend(context); }, context->session);
    if (!handled)
        fail(*context, error);
}

void hideActivity() {
    net::NetworkActivityIndicator::shared().setNetworkActivityIndicatorVisible(false);
}

APIClient::Operation sendWithRecovery(const std::shared_ptr<SendContext>& context) {
    auto& account = LRVAccountManager::currentAccount();
    net::URLRequest request = APIManager::getRequest(context->request);
    request.setValue(APIManager::serviceAPIKey(), "API-KEY");
    std::string uuid = account.deviceUUID();
    if (!uuid.empty())
        request.setValue(uuid, "UUID");
    if (const auto& headerToken = context->request.headerToken)
        request.setValue(*headerToken, "SNS_TOKEN");
    context->token = context->session ? context->session->memberToken() : std::nullopt;

    net::NetworkActivityIndicator::shared().setNetworkActivityIndicatorVisible(true);
    auto operation = net::JSONRequestOperation::JSONRequestOperationWithRequest(
        std::move(request),
        [context](const net::URLRequest&, const net::HTTPURLResponse& response, const Json& JSON) {
            hideActivity();
            if (!JSON.is_object()) {
                foundation::Error statusError(kLirvaneErrorDomain, 400, Json::object());
                fail(*context, APIManager::statusCode(JSON, statusError, &response));
                return;
            }
            auto status = foundation::json::stringFromValue(foundation::json::get(JSON, "status"));
            if (status == "1") {
                succeed(*context, JSON);
                return;
            }
            recover(context, JSON, foundation::Error(kLirvaneErrorDomain, 400, JSON));
        },
        [context](const net::URLRequest&, const net::HTTPURLResponse* response,
                  const foundation::Error& error, const Json& JSON) {
            hideActivity();
            // The answer goes with the error, so that its code (a refusal's reason) is read.
            if (JSON.is_object()) {
                recover(context, JSON, APIManager::statusCode(JSON, error, nullptr));
                return;
            }
            fail(*context, APIManager::statusCode(JSON, error, response));
        });
    operation->start();
    return operation;
}

}  // namespace

APIClient::Operation HTTPAPIClient::send(const APIRequest& request, SuccessHandler suceess,
                                         FailureHandler failer) {
    foundation::dispatch::assertMainThread();
    auto context = std::make_shared<SendContext>();
    context->request = request;
    // A request made for no member (a public route) has no session: it carries no member's token,
    // and nothing its recovery obtains is kept for, or sent with the token of, the member signed
    // in meanwhile.
    context->session = request.session;
    context->success = std::move(suceess);
    context->failure = std::move(failer);
    context->recoveries = gRecoveryDepth;
    context->partOfRecovery = gRecoveryDepth > 0;
    return sendWithRecovery(context);
}
