/*
 * Gives typed access to the stored Twitter texts by passing each call straight to the base record
 * under a fixed name. The values are independent: no setter touches another, so code that starts
 * or ends a session must write each of them. This class applies no session check; LRVTWManager
 * adds that on top.
 */
#pragma once

#include <optional>
#include <string>

#include "platform/foundation/UserDefaultsRecord.h"

// The stored Twitter session: six optional texts under "LRVTwitterDefaults.<name>".
class LRVTwitterDefaults : public foundation::UserDefaultsRecord {
  public:
    // The prefix is part of each storage key, so changing it would leave values already stored out
    // of reach.
    LRVTwitterDefaults() : UserDefaultsRecord("LRVTwitterDefaults") {}

    std::optional<std::string> twitterID() const { return stringForKey("twitterID"); }
    void setTwitterID(const std::optional<std::string>& v) { setString(v, "twitterID"); }
    std::optional<std::string> twitterName() const { return stringForKey("twitterName"); }
    void setTwitterName(const std::optional<std::string>& v) { setString(v, "twitterName"); }
    std::optional<std::string> twitterToken() const { return stringForKey("twitterToken"); }
    void setTwitterToken(const std::optional<std::string>& v) { setString(v, "twitterToken"); }
    // Pairs with twitterToken: LRVTWManager builds a user client only when both are present.
    std::optional<std::string> twitterTokenSecret() const {
        return stringForKey("twitterTokenSecret");
    }
    void setTwitterTokenSecret(const std::optional<std::string>& v) {
        setString(v, "twitterTokenSecret");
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
