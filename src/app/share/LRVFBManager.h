#pragma once

#include <optional>
#include <string>

#include "app/share/LRVFacebookDefaults.h"

namespace foundation {
template <class T>
class Shared;
}

// The owner of the user's Facebook login on top of the Facebook client's active session.
class LRVFBManager {
  public:
    static LRVFBManager& sharedManager();

    // The client's active session is open and a Facebook identifier is stored.
    bool isSessionOpen() const;
    // The stored identity; each nullopt while no session is open.
    std::optional<std::string> facebookID() const;
    std::optional<std::string> facebookToken() const;
    std::optional<std::string> facebookName() const;
    std::optional<std::string> facebookProfileImageURLString() const;

    LRVFacebookDefaults& defaults() { return defaults_; }

  private:
    friend class foundation::Shared<LRVFBManager>;
    LRVFBManager() = default;

    // A stored value, or nullopt while no session is open.
    std::optional<std::string> whileOpen(std::optional<std::string> value) const;

    LRVFacebookDefaults defaults_;
};
