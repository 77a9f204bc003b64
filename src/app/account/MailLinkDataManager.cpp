/*
 * Turns each public call into one HTTP request, sent through `send`, which moves the caller's
 * callbacks into `APIManager`. The calls that identify a member share `credentialParameters`,
 * which joins two values enciphered under the profile's emergency token with the member's own
 * token. The link information puts the token in its path instead, and the password reset goes out
 * with no session at all.
 */
#include "app/account/MailLinkDataManager.h"

#include "app/service/APIManager.h"
#include "app/service/APIRequest.h"
#include "app/service/MemberSession.h"
#include "app/service/SignedInMember.h"
#include "app/support/NSString+AES.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Locale.h"

namespace {

// The test is whether the optional holds a value, not whether the string has text: "" is still
// written, while nullopt leaves the key out rather than sending a null.
void setIfPresent(Json& parameters, const char* key, const std::optional<std::string>& value) {
    if (value)
        parameters[key] = *value;
}

// `session`: the member's sign-in, whose token the parameters carry; none for a request made for
// no member.
void send(const std::shared_ptr<const MemberSession>& session, APIMethod method,
          const std::string& path, const Json& parameters, MailLinkDataManager::Complete complete,
          MailLinkDataManager::Failure failure) {
    APIManager::apiRequest(
        {.method = method, .urlPath = path, .params = parameters, .session = session},
        std::move(complete), std::move(failure));
}

}  // namespace

MailLinkDataManager::MailLinkDataManager(const AccountPorts& ports)
    : member_(ports.member), profile_(ports.profile) {}

Json MailLinkDataManager::credentialParameters(const std::string& userName,
                                               const std::string& password) const {
    Json parameters = Json::object();
    // The two enciphered values depend on the emergency token. Without it "idsToken" and "verify"
    // both drop out, and only "token" can remain.
    setIfPresent(parameters, "idsToken", getEncodedIdsToken());
    setIfPresent(parameters, "token", member_->token());
    setIfPresent(parameters, "verify", ecodeVerify(getVerifyWithUsername(userName, password)));
    return parameters;
}

void MailLinkDataManager::confirmMailWithUsernmae(const std::string& userName,
                                                  const std::string& withPassword,
                                                  Complete complete, Failure withFailure) const {
    send(member_->session(), APIMethod::POST, "/verifyEmails/auth/v1",
         credentialParameters(userName, withPassword), std::move(complete), std::move(withFailure));
}

void MailLinkDataManager::changePassword(const std::string& password,
                                         const std::string& WithMailAddress, Complete WithComplete,
                                         Failure withFailure) const {
    // The name comes first in `credentialParameters` but second in this method. Both are strings,
    // so the compiler would accept them swapped.
    send(member_->session(), APIMethod::POST, "/verifyEmails/editYourPassword/v1",
         credentialParameters(WithMailAddress, password), std::move(WithComplete),
         std::move(withFailure));
}

void MailLinkDataManager::setupPasswordWithEmailAddress(const std::string& address,
                                                        Complete complete, Failure failure) {
    Json parameters = {{"locale", getCurrentLanguage()}, {"email", address}};
    send(nullptr, APIMethod::POST, "/verifyEmails/resetPassword/v1", parameters,
         std::move(complete), std::move(failure));
}

void MailLinkDataManager::sendEditEmail(const std::string& address, Complete WithComplete,
                                        Failure withFailure) const {
    // The address travels as the record's "username". The password is passed as "", so the record
    // keeps its "password" key with no text in it.
    send(member_->session(), APIMethod::POST, "/verifyEmails/changeEmail/v1",
         credentialParameters(address, ""), std::move(WithComplete), std::move(withFailure));
}

void MailLinkDataManager::getAccountSyncInfoWithComplete(Complete complete,
                                                         Failure WithFailure) const {
    // Read once, so that the token in the path and the session given to `send` belong to the same
    // sign-in.
    auto session = member_->session();
    std::string path = foundation::format("/accounts/getLinkid/v1/%@", session->token());
    send(session, APIMethod::GET, path, Json::object(), std::move(complete),
         std::move(WithFailure));
}

Json MailLinkDataManager::getVerifyWithUsername(const std::string& userName,
                                                const std::string& withPassword) {
    // The timestamp is taken when the record is built, so build a new record for each request
    // instead of keeping one.
    return Json{{"timestamp", AES::getTimeStamp()},
                {"username", userName},
                {"password", withPassword},
                {"type", "request"}};
}

std::optional<std::string> MailLinkDataManager::ecodeVerify(const Json& verify) const {
    // The pretty-printed text is what gets enciphered, so its spaces and line breaks are part of
    // the message. A compact dump would encipher to something else.
    return AES::AES256EncryptWithKey(foundation::json::pretty(verify), profile_->emergencyToken());
}

std::optional<std::string> MailLinkDataManager::getEncodedIdsToken() const {
    return AES::getEncryptTokenWithToken(profile_->tokenServerToken(), profile_->emergencyToken());
}

std::string MailLinkDataManager::getCurrentLanguage() {
    // The list runs from the most preferred language down, so {"ja", "en"} gives "ja". An empty
    // list gives "en".
    auto languages = foundation::Locale::preferredLanguages();
    return languages.empty() ? std::string("en") : languages.front();
}
