#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/foundation/Error.h"
#include "platform/foundation/JsonFwd.h"

// What the usage log reads of the member and how it reaches the service. Both are held by
// layers above the log, which give them at start-up; until then the log sees a device with
// no member, and a record it would post fails so that it stays queued for the next one.
struct LRVUserLogMember {
    std::optional<std::int64_t> SNSIdentifier;
    std::optional<std::string> SNSToken;
    std::optional<std::string> deviceToken;
    // The identities of the networks the account itself keeps.
    std::optional<std::string> twitterID;
    std::optional<std::string> facebookID;
    bool isSNSUser = false;
    // 2 verified shop member, 1 member, 0 device only.
    std::int32_t accountLevel = 0;
};

// The identities of the networks' open sessions (nothing for a closed one).
struct LRVUserLogNetworkIDs {
    std::optional<std::string> twitterID;
    std::optional<std::string> facebookID;
};

namespace LRVUserLogSources {

using Member = std::function<LRVUserLogMember()>;
using NetworkIDs = std::function<LRVUserLogNetworkIDs()>;
using Success = std::function<void(const Json& JSON)>;
using Failure = std::function<void(const foundation::Error& error)>;
// Posts `parameters` as a form to the whole `URL`, answering on the main thread.
using Sender = std::function<void(const std::string& URL, const Json& parameters, Success success,
                                  Failure failure)>;

void setMember(Member member);
void setNetworkIDs(NetworkIDs networkIDs);
void setSender(Sender sender);

LRVUserLogMember member();
LRVUserLogNetworkIDs networkIDs();
void send(const std::string& URL, const Json& parameters, Success success, Failure failure);

}  // namespace LRVUserLogSources
