#pragma once

#include <memory>
#include <optional>
#include <string>

class MemberSession;

// Who a friend-search request goes out for, as its owner reads it when it asks: a member
// sends the account's token and own linked accounts, a device-only user the device's open
// sessions instead.
struct FriendRequester {
    // An account on a network: its identifier and the credentials the service checks.
    struct Network {
        std::optional<std::string> identifier;
        std::optional<std::string> token;
        std::optional<std::string> tokenSecret;
    };

    // A signed-in member (the member forms) ...
    bool member = false;
    // ... and a device-only user (the suggestions' device form); an account can be neither.
    bool deviceOnly = false;
    // The sign-in the member forms go out in, and its token ("" without one).
    std::shared_ptr<const MemberSession> session;
    std::string token;
    // The member's own linked accounts, none when not linked.
    std::optional<Network> linkedFacebook;
    std::optional<Network> linkedTwitter;
    // The device's open sessions, none when closed.
    std::optional<Network> facebookSession;
    std::optional<Network> twitterSession;

    // The signed-in account and the device's sessions of this moment; the member's requests go
    // out in `session`, the sign-in of the person's action.
    static FriendRequester current(std::shared_ptr<const MemberSession> session);
};
