/*
 * Gives the Twitter session typed accessors over a keyed record, with each getter and setter
 * sharing one key. The class has no fields of its own, so reads and writes go straight to the base
 * record.
 */
#pragma once

#include <optional>
#include <string>

#include "app/support/LRVSecureDefaultsRecord.h"

// The stored Twitter session: six optional texts under "LRVTwitterDefaults.<name>", the
// token and its secret in the keychain store.
class LRVTwitterDefaults : public LRVSecureDefaultsRecord {
  public:
    LRVTwitterDefaults() : LRVSecureDefaultsRecord("LRVTwitterDefaults") {}

    // Each setter writes a single value and checks nothing, so a caller that replaces the session
    // must set all six itself to avoid mixing two users.
    std::optional<std::string> twitterID() const { return stringForKey("twitterID"); }
    void setTwitterID(const std::optional<std::string>& v) { setString(v, "twitterID"); }
    std::optional<std::string> twitterName() const { return stringForKey("twitterName"); }
    void setTwitterName(const std::optional<std::string>& v) { setString(v, "twitterName"); }
    // The secret accessors must stay paired: a value written with setSecret is not to be read back
    // through stringForKey, which serves the plain entries.
    std::optional<std::string> twitterToken() const { return secretForKey("twitterToken"); }
    void setTwitterToken(const std::optional<std::string>& v) { setSecret(v, "twitterToken"); }
    std::optional<std::string> twitterTokenSecret() const {
        return secretForKey("twitterTokenSecret");
    }
    void setTwitterTokenSecret(const std::optional<std::string>& v) {
        setSecret(v, "twitterTokenSecret");
    }
    std::optional<std::string> twitterScreenName() const {
        return stringForKey("twitterScreenName");
    }
    void setTwitterScreenName(const std::optional<std::string>& v) {
        setString(v, "twitterScreenName");
    }
    std::optional<std::string> twitterProfileImageURLString() const {
        return stringForKey("twitterProfileImageURLString");
    }
    void setTwitterProfileImageURLString(const std::optional<std::string>& v) {
        setString(v, "twitterProfileImageURLString");
    }
};
