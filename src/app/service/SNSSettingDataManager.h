#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Error.h"
#include "platform/foundation/JsonFwd.h"

namespace net {
class URLRequest;
}

enum class APIMethod : int;
enum class APIRequestKind : int;

// The friend search's requests that do not belong to one screen: the contacts upload and
// the bulk follow on the own service, and the phone verification on the verification
// service (setting "verification.baseURL"), which gets plain requests of its own: none of
// the own service's headers, the client's default time-out, success only for a dictionary
// whose "status" is the text "1".
class MemberSession;

class SNSSettingDataManager {
  public:
    using Complete = std::function<void(const Json& JSON)>;
    using Failure = std::function<void(const foundation::Error& error)>;
    // "/sms/auth" reports a wrong code with no error.
    using OptionalFailure = std::function<void(const std::optional<foundation::Error>& error)>;

    static constexpr const char* kErrorDomain = "Lirvane";
    static constexpr long kAnswerErrorCode = 400;

    // POST "/friends/add/v1/" with "myPhoneNumber" (the member's own digest) and
    // "friendsPhoneNumber" (the address book's digests joined by ","), sent in `session` (the one
    // of the person's action), whose token a token error renews before it is sent again.
    static void addFriendsPhonenumberList(const std::shared_ptr<const MemberSession>& session,
                                          const std::string& myPhoneNumber,
                                          const std::string& withFriendsPhoneNumber,
                                          Complete withComplete, Failure withFailure);
    // Follows every user of `identifiers` (identifiers joined by ",") at once: POST
    // "/follows/bulkFollow/v1" with the member's "token" and "userIdentifiers".
    // Sent in `session` (the one of the person's action).
    static void bulkFollowWithIdentifiers(const std::shared_ptr<const MemberSession>& session,
                                          const std::string& identifiers, Complete withComplete,
                                          Failure withFailure);

    // POST "/sms/send" with "number" (international form) and "lang"; success carries a
    // text "authKey".
    static void sendAuthSMS(const std::string& number, const std::string& withLang,
                            Complete suceess, Failure failer);
    // POST "/sms/auth" with "authKey" and "authCode".
    static void confirmAuthSMS(const std::string& authKey, const std::string& withAuthCode,
                               Complete suceess, OptionalFailure failer);
    // GET "/ivr/number?number=…"; success carries the "number" to call (digits, at most one
    // leading "+").
    static void sendAuthIVR(const std::string& number, Complete suceess, Failure failer);
    // POST "/ivr/auth" with "number".
    static void confirmAuthIVR(const std::string& number, Complete suceess, Failure failer);

    // A verification request (plain kind only).
    static std::optional<net::URLRequest> getRequest(APIRequestKind kind, APIMethod postType,
                                                     const std::string& urlPath,
                                                     const Json& params);
    // The verification service's base URL; nullopt while none is set.
    static std::optional<std::string> verificationBaseURL();
    // Digits with at most one leading "+": what may follow "telprompt://".
    static bool isDialableNumber(const std::string& number);
};
