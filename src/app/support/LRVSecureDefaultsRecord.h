#pragma once

#include <optional>
#include <string>

#include "platform/foundation/UserDefaultsRecord.h"

// A user-defaults record whose secret properties (access tokens and secrets) live in the
// keychain store instead, under the property's key; a value an earlier version left in
// the user defaults moves to the keychain the first time it is read.
class LRVSecureDefaultsRecord : public foundation::UserDefaultsRecord {
  public:
    static constexpr const char* kKeychainService = "LRVSocialNetworkSession";

    explicit LRVSecureDefaultsRecord(std::string prefix) : UserDefaultsRecord(std::move(prefix)) {}

    std::optional<std::string> secretForKey(const std::string& name) const;
    // nullopt removes it.
    void setSecret(const std::optional<std::string>& value, const std::string& name);
};
