#pragma once

#include <optional>
#include <string>

// What the account reads of a Facebook login to sign up, log in or link with it; the
// Facebook manager is the one that holds such a login.
class LRVFacebookLoginProtocol {
  public:
    virtual ~LRVFacebookLoginProtocol() = default;

    virtual std::optional<std::string> facebookID() const = 0;
    virtual std::optional<std::string> facebookToken() const = 0;
    virtual std::optional<std::string> facebookName() const = 0;
    virtual std::optional<std::string> facebookProfileImageURLString() const = 0;
};

// What the account reads of a Twitter session for the same; the Twitter manager holds one.
class LRVTwitterLoginProtocol {
  public:
    virtual ~LRVTwitterLoginProtocol() = default;

    virtual std::optional<std::string> twitterID() const = 0;
    virtual std::optional<std::string> twitterName() const = 0;
    virtual std::optional<std::string> twitterToken() const = 0;
    virtual std::optional<std::string> twitterTokenSecret() const = 0;
    virtual std::optional<std::string> twitterScreenName() const = 0;
    virtual std::optional<std::string> twitterProfileImageURLString() const = 0;
    // The name, else the screen name, else "".
    virtual std::optional<std::string> displayProfileName() const = 0;
};
