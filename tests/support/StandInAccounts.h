#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Json.h"
#include "support/StandInService.h"

namespace testsupport {

// The account requests of the own service, answered with state on the stand-in service:
// sign-up (plain or multipart) and activation, the existence check, the three logins (an
// identity no member holds answers "err.097" for Facebook and "err.096" for Twitter, wrong
// credentials "err.004"), the follow suggestions and the bulk follow, the incentives and
// the incentive wallpapers. Sign-up and login answers carry the token-server values
// enciphered as the device expects them: the emergency token under the first 16
// characters of the device's "uuid", the token-server token under the emergency token.
// Tests script failures per path with refuse().
class StandInAccounts {
  public:
    struct Member {
        std::int64_t identifier = 0;
        std::string displayName{};
        std::string token{};
        // The public ID or e-mail address and the password of the e-mail login.
        std::optional<std::string> login{};
        std::optional<std::string> password{};
        std::optional<std::string> facebookID{};
        std::optional<std::string> twitterID{};
        // Identifiers this member follows, in the order followed.
        std::vector<std::string> follows{};
    };

    // The plain token-server values every member gets.
    static constexpr const char* kEmergencyToken = "EMERGENCY0123456";
    static constexpr const char* kIDSToken = "ids-plain";

    // Installs the routes on `service` (below its own-service prefix).
    explicit StandInAccounts(StandInService& service);
    ~StandInAccounts();
    StandInAccounts(const StandInAccounts&) = delete;
    StandInAccounts& operator=(const StandInAccounts&) = delete;

    // A member who signed up earlier; returns the member's identifier (from 1001 on).
    std::int64_t addMember(Member member);
    std::vector<Member> members() const;
    std::optional<Member> member(std::int64_t identifier) const;

    // What "candidates" holds in the suggestions' answer (any JSON value).
    void setCandidates(Json candidates);
    // What "incentiveFiltersInfo" holds in the incentives' answer.
    void setIncentives(Json incentives);

    // Until lifted, `path` (without the prefix, e.g. "/accounts/signup/v1") answers the
    // service's failure envelope with this error code ("err.049"), or the whole `answer`.
    void refuse(const std::string& path, const std::string& errorCode);
    void answer(const std::string& path, CannedResponse answer);
    void lift(const std::string& path);

    // The requests received on `path` (without the prefix), in order.
    std::vector<RecordedRequest> requestsTo(const std::string& path) const;
    // The own service's path prefix on the stand-in service.
    static std::string prefix();

    // The answer of a login or sign-up for a member, as the device reads it.
    static Json memberAnswer(const Member& member, const std::string& deviceUUID);
    // Base64 of `plain` under the service's token cipher with `key`.
    static std::string encipher(const std::string& plain, const std::string& key);

    struct State;

  private:
    StandInService& service_;
    std::shared_ptr<State> state_;
};

}  // namespace testsupport
