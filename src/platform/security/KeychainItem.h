#pragma once

#include <optional>
#include <string>

#include "platform/security/Bytes.h"

namespace security {

// Status codes of keychain operations: the platform's numeric values, carried as the code
// of a foundation::Error in the OS-status domain.
inline constexpr long errSecSuccess = 0;
inline constexpr long errSecIO = -36;
inline constexpr long errSecParam = -50;
inline constexpr long errSecAllocate = -108;
inline constexpr long errSecNotAvailable = -25291;
inline constexpr long errSecDuplicateItem = -25299;
inline constexpr long errSecItemNotFound = -25300;
inline constexpr long errSecInteractionNotAllowed = -25308;
inline constexpr long errSecDecode = -26275;

// The item class of generic passwords, the only class this store keeps.
inline constexpr const char* kSecClassGenericPassword = "genp";

// Accessibility values. The store is a file of the user, so they are recorded and
// returned, not enforced.
inline constexpr const char* kSecAttrAccessibleWhenUnlocked = "WhenUnlocked";
inline constexpr const char* kSecAttrAccessibleAfterFirstUnlock = "AfterFirstUnlock";
inline constexpr const char* kSecAttrAccessibleAlways = "Always";
inline constexpr const char* kSecAttrAccessibleWhenPasscodeSetThisDeviceOnly =
    "WhenPasscodeSetThisDeviceOnly";
inline constexpr const char* kSecAttrAccessibleWhenUnlockedThisDeviceOnly =
    "WhenUnlockedThisDeviceOnly";
inline constexpr const char* kSecAttrAccessibleAfterFirstUnlockThisDeviceOnly =
    "AfterFirstUnlockThisDeviceOnly";
inline constexpr const char* kSecAttrAccessibleAlwaysThisDeviceOnly = "AlwaysThisDeviceOnly";

bool isKnownAccessibility(const std::string& value);

// One generic-password item: its attributes and its data. (service, account) identify it.
struct KeychainItem {
    std::string itemClass = kSecClassGenericPassword;
    std::string accessGroup;
    std::string service;
    std::string account;
    // Empty on add means the platform default, "WhenUnlocked".
    std::string accessible;
    double creationDate = 0;      // seconds since 1970, set by the store
    double modificationDate = 0;  // seconds since 1970, set by the store
    Bytes data;

    bool operator==(const KeychainItem&) const = default;
};

// Which items an operation applies to: every attribute given must be equal; an empty
// query selects every item.
struct KeychainQuery {
    std::optional<std::string> itemClass = std::nullopt;
    std::optional<std::string> accessGroup = std::nullopt;
    std::optional<std::string> service = std::nullopt;
    std::optional<std::string> account = std::nullopt;

    bool matches(const KeychainItem& item) const;
};

// New attribute values for an update; what is not given stays.
struct KeychainChanges {
    std::optional<std::string> accessGroup = std::nullopt;
    std::optional<std::string> service = std::nullopt;
    std::optional<std::string> account = std::nullopt;
    std::optional<std::string> accessible = std::nullopt;
    std::optional<Bytes> data = std::nullopt;
};

}  // namespace security
