#pragma once

#include <cstdint>
#include <functional>
#include <optional>

// What the usage log and the follow requests need of a user, whatever holds it: a User,
// a notification's user or a plain user dictionary.
class LRVSNSUserIdentityProtocol {
  public:
    virtual ~LRVSNSUserIdentityProtocol() = default;

    virtual std::optional<std::int64_t> identifier() const = 0;
    // 2 seller, 1 user type 2, 0 other user types, -1 no user type.
    virtual int accountSegmentTypeForUserLog() const = 0;

    // Whether the server-driven settings name this user a seller. The settings install
    // their answer once loaded; until then nobody is a seller.
    using SellerTest = std::function<bool(std::int64_t identifier)>;
    static void setSellerUserIDTest(SellerTest test);
    static bool isSellerUserID(std::optional<std::int64_t> identifier);
};
