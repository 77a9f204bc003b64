#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "app/account/AccountPorts.h"

namespace foundation {
struct Error;
}

// The service's requests about a member's e-mail address and password: identifying the
// member, changing the password or the address, the password-reset mail and the link
// information. Stateless: each call reads the member its owner gave afresh, sends one
// request and hands the service's answer (or the error) to the caller untouched.
//
// The credentials travel as "verify": a small JSON record enciphered under the account's
// emergency token. A value the account lacks leaves its parameter out; the request is
// still sent and the service decides.
class MailLinkDataManager {
  public:
    using Complete = std::function<void(const nlohmann::json& answer)>;
    using Failure = std::function<void(const foundation::Error& error)>;

    // The member who signs the requests, and the profile holding the member's tokens.
    explicit MailLinkDataManager(const AccountPorts& ports);

    void confirmMailWithUsernmae(const std::string& userName, const std::string& withPassword,
                                 Complete complete, Failure withFailure) const;
    void changePassword(const std::string& password, const std::string& WithMailAddress,
                        Complete WithComplete, Failure withFailure) const;
    // Needs no member: only the preferred language and the typed address travel.
    static void setupPasswordWithEmailAddress(const std::string& address, Complete complete,
                                              Failure failure);
    void sendEditEmail(const std::string& address, Complete WithComplete,
                       Failure withFailure) const;
    void getAccountSyncInfoWithComplete(Complete complete, Failure WithFailure) const;

    // The credentials record: "timestamp", "username", "password", "type" "request".
    static nlohmann::json getVerifyWithUsername(const std::string& userName,
                                                const std::string& withPassword);
    // The record pretty-printed and enciphered; nullopt without an emergency token.
    std::optional<std::string> ecodeVerify(const nlohmann::json& verify) const;
    // The token-server token with a timestamp, enciphered; nullopt without the tokens' key.
    std::optional<std::string> getEncodedIdsToken() const;
    static std::string getCurrentLanguage();

  private:
    // "idsToken", "token" and "verify" for the credentials of `userName` and `password`.
    nlohmann::json credentialParameters(const std::string& userName,
                                        const std::string& password) const;

    std::shared_ptr<SignedInMember> member_;
    std::shared_ptr<AccountPorts::Profile> profile_;
};
