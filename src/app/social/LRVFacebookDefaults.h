/*
 * Typed access to the identity that LRVFBManager stores and reads back. The getter and setter of a
 * value share one literal key and leave the storing to the base record, so a key changed in only
 * one of them would make reads miss what was written. No setter touches another value, so
 * replacing a login means setting all four.
 */
#pragma once

#include <optional>
#include <string>

#include "app/support/LRVSecureDefaultsRecord.h"

// The stored Facebook login: four optional texts under "LRVFacebookDefaults.<name>", the
// token in the keychain store.
class LRVFacebookDefaults : public LRVSecureDefaultsRecord {
  public:
    LRVFacebookDefaults() : LRVSecureDefaultsRecord("LRVFacebookDefaults") {}

    std::optional<std::string> facebookID() const { return stringForKey("facebookID"); }
    void setFacebookID(const std::optional<std::string>& v) { setString(v, "facebookID"); }
    std::optional<std::string> facebookName() const { return stringForKey("facebookName"); }
    void setFacebookName(const std::optional<std::string>& v) { setString(v, "facebookName"); }
    std::optional<std::string> facebookToken() const { return secretForKey("facebookToken"); }
    void setFacebookToken(const std::optional<std::string>& v) { setSecret(v, "facebookToken"); }
    std::optional<std::string> facebookProfileImageURLString() const {
        return stringForKey("facebookProfileImageURLString");
    }
    void setFacebookProfileImageURLString(const std::optional<std::string>& v) {
        setString(v, "facebookProfileImageURLString");
    }
};
