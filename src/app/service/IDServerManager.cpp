#include "app/service/IDServerManager.h"

#include <atomic>

#include "app/service/APIManager.h"
#include "app/service/APIRequest.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVMutableUserAccount.h"
#include "app/service/LRVUserAccount.h"
#include "app/service/MemberSession.h"
#include "app/support/NSError+LRVUtilities.h"
#include "app/support/NSString+AES.h"

namespace {

// Main thread only, like every step of the recovery.
int gRenewalCount = 0;

Json memberParameters(LRVUserAccount& account) {
    Json params = Json::object();
    auto identifier = account.SNSIdentifier();
    params["userIdentifier"] = identifier ? Json(*identifier) : Json(0);
    return params;
}

Json tokenRequestParameters(LRVUserAccount& account) {
    Json params = memberParameters(account);
    auto encrypted = AES::getEncryptTokenWithToken(account.IDSToken(), account.IDSEmergencyToken());
    params["idsToken"] = encrypted ? Json(*encrypted) : Json();
    return params;
}

// Stores a token that differs from the account's; false when the account could not save.
bool storeToken(const std::string& token) {
    auto& account = LRVAccountManager::currentAccount();
    if (account.SNSToken() == token)
        return true;
    foundation::Error error;
    return account.updateAccountWithTransaction(
        [&token](LRVMutableUserAccount& mutableAccount) {
            mutableAccount.setRenewedSNSToken(token);
        },
        &error);
}

// Keeps the token an answer carries under `key`, for the member the request was sent for: while
// that member is signed in (in the session that asked, or a later one of theirs). nullopt when it
// was kept; else the error the caller gets.
std::optional<foundation::Error> storeTokenFromAnswer(const MemberSession* sender, const Json& JSON,
                                                      const char* key) {
    if (!sender || !sender->isSameMemberSignedIn())
        return LRVUtilities::tryAgainError();
    auto token = foundation::json::optionalString(JSON, key);
    if (!token)
        return foundation::Error(kLirvaneErrorDomain, 400, JSON);
    if (!storeToken(*token))
        return LRVUtilities::accountSaveError();
    return std::nullopt;
}

}  // namespace

int IDServerManager::renewalCount() {
    return gRenewalCount;
}
void IDServerManager::resetRenewalCount() {
    gRenewalCount = 0;
}

void IDServerManager::getReDistributionTokenWithCompleteHandler(
    const std::shared_ptr<const MemberSession>& session, CompleteHandler handler) {
    auto& account = LRVAccountManager::currentAccount();
    APIManager::apiRequest(
        {.method = APIMethod::POST,
         .urlPath = "/apptoken/redistribution/v1",
         .params = tokenRequestParameters(account),
         .session = session},
        [handler, session](const Json& JSON) {
            auto failure = storeTokenFromAnswer(session.get(), JSON, "token");
            if (handler)
                handler(failure);
        },
        [handler](const foundation::Error& error) {
            if (handler)
                handler(error);
        });
}

void IDServerManager::getNewAppTokenWithCompleteHandler(
    const std::shared_ptr<const MemberSession>& session, CompleteHandler handler) {
    ++gRenewalCount;
    auto& account = LRVAccountManager::currentAccount();
    APIManager::apiRequest(
        {.method = APIMethod::POST,
         .urlPath = "/apptoken/renew/v1/",
         .params = tokenRequestParameters(account),
         .session = session},
        [handler, session](const Json& JSON) {
            if (auto failure = storeTokenFromAnswer(session.get(), JSON, "newAppToken")) {
                if (handler)
                    handler(failure);
                return;
            }
            Json params = memberParameters(LRVAccountManager::currentAccount());
            // The token just kept, as the member's session now holds it.
            auto appToken = session->memberToken();
            params["appToken"] = appToken ? Json(*appToken) : Json();
            APIManager::apiRequest(
                {.method = APIMethod::POST,
                 .urlPath = "/apptoken/complete/v1/",
                 .params = params,
                 .session = session},
                [handler](const Json&) {
                    gRenewalCount = 0;
                    if (handler)
                        handler(std::nullopt);
                },
                [handler](const foundation::Error& error) {
                    // An unconfirmed token is still used, until too many renewals in a
                    // row went unconfirmed.
                    if (gRenewalCount > 4) {
                        gRenewalCount = 0;
                        if (handler)
                            handler(error);
                        return;
                    }
                    if (handler)
                        handler(std::nullopt);
                });
        },
        [handler](const foundation::Error& error) {
            if (handler)
                handler(error);
        });
}
