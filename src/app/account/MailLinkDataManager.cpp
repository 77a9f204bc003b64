#include "app/account/MailLinkDataManager.h"

#include "app/service/APIManager.h"
#include "app/service/APIRequest.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVUserAccount.h"
#include "app/support/NSString+AES.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Locale.h"

namespace {

void setIfPresent(Json& parameters, const char* key, const std::optional<std::string>& value) {
    if (value)
        parameters[key] = *value;
}

// "idsToken", "token" and "verify" for the credentials of `userName` and `password`.
Json credentialParameters(const std::string& userName, const std::string& password) {
    Json parameters = Json::object();
    setIfPresent(parameters, "idsToken", MailLinkDataManager::getEncodedIdsToken());
    setIfPresent(parameters, "token", LRVAccountManager::currentAccount().SNSToken());
    setIfPresent(parameters, "verify",
                 MailLinkDataManager::ecodeVerify(
                     MailLinkDataManager::getVerifyWithUsername(userName, password)));
    return parameters;
}

void send(APIMethod method, const std::string& path, const Json& parameters,
          MailLinkDataManager::Complete complete, MailLinkDataManager::Failure failure) {
    APIManager::apiRequest({.method = method, .urlPath = path, .params = parameters},
                           std::move(complete), std::move(failure));
}

}  // namespace

void MailLinkDataManager::confirmMailWithUsernmae(const std::string& userName,
                                                  const std::string& withPassword,
                                                  Complete complete, Failure withFailure) {
    send(APIMethod::POST, "/verifyEmails/auth/v1", credentialParameters(userName, withPassword),
         std::move(complete), std::move(withFailure));
}

void MailLinkDataManager::changePassword(const std::string& password,
                                         const std::string& WithMailAddress, Complete WithComplete,
                                         Failure withFailure) {
    send(APIMethod::POST, "/verifyEmails/editYourPassword/v1",
         credentialParameters(WithMailAddress, password), std::move(WithComplete),
         std::move(withFailure));
}

void MailLinkDataManager::setupPasswordWithEmailAddress(const std::string& address,
                                                        Complete complete, Failure failure) {
    Json parameters = {{"locale", getCurrentLanguage()}, {"email", address}};
    send(APIMethod::POST, "/verifyEmails/resetPassword/v1", parameters, std::move(complete),
         std::move(failure));
}

void MailLinkDataManager::sendEditEmail(const std::string& address, Complete WithComplete,
                                        Failure withFailure) {
    send(APIMethod::POST, "/verifyEmails/changeEmail/v1", credentialParameters(address, ""),
         std::move(WithComplete), std::move(withFailure));
}

void MailLinkDataManager::getAccountSyncInfoWithComplete(Complete complete, Failure WithFailure) {
    std::string path = foundation::format("/accounts/getLinkid/v1/%@",
                                          LRVAccountManager::currentAccount().SNSToken());
    send(APIMethod::GET, path, Json::object(), std::move(complete), std::move(WithFailure));
}

Json MailLinkDataManager::getVerifyWithUsername(const std::string& userName,
                                                const std::string& withPassword) {
    return Json{{"timestamp", AES::getTimeStamp()},
                {"username", userName},
                {"password", withPassword},
                {"type", "request"}};
}

std::optional<std::string> MailLinkDataManager::ecodeVerify(const Json& verify) {
    return AES::AES256EncryptWithKey(foundation::json::pretty(verify),
                                     LRVAccountManager::currentAccount().IDSEmergencyToken());
}

std::optional<std::string> MailLinkDataManager::getEncodedIdsToken() {
    const auto& account = LRVAccountManager::currentAccount();
    return AES::getEncryptTokenWithToken(account.IDSToken(), account.IDSEmergencyToken());
}

std::string MailLinkDataManager::getCurrentLanguage() {
    auto languages = foundation::Locale::preferredLanguages();
    return languages.empty() ? std::string("en") : languages.front();
}
