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
    // The stored identifier; nullopt while no session is open.
    std::optional<std::string> facebookID() const;

    LRVFacebookDefaults& defaults() { return defaults_; }

  private:
    friend class foundation::Shared<LRVFBManager>;
    LRVFBManager() = default;

    LRVFacebookDefaults defaults_;
};
