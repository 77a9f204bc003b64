#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/share/LRVTwitterDefaults.h"

namespace foundation {
template <class T>
class Shared;
}
namespace kits {
class TwitterClient;
}

// The owner of the user's Twitter session: the stored session and the client built from
// it.
class LRVTWManager {
  public:
    static LRVTWManager& sharedManager();
    ~LRVTWManager();

    // The client holds an access token and a Twitter identifier is stored.
    bool isSessionOpen() const;
    // The stored session; each nullopt while no session is open.
    std::optional<std::string> twitterID() const;
    std::optional<std::string> twitterName() const;
    std::optional<std::string> twitterToken() const;
    std::optional<std::string> twitterTokenSecret() const;
    std::optional<std::string> twitterScreenName() const;
    std::optional<std::string> twitterProfileImageURLString() const;
    // The name, else the screen name, else ""; nullopt while no session is open.
    std::optional<std::string> displayProfileName() const;

    LRVTwitterDefaults& defaults() { return defaults_; }
    kits::TwitterClient& twitterAPI() { return *twitterAPI_; }
    void setTwitterAPI(std::unique_ptr<kits::TwitterClient> client);

  private:
    friend class foundation::Shared<LRVTWManager>;
    LRVTWManager();

    // A stored value, or nullopt while no session is open.
    std::optional<std::string> whileOpen(std::optional<std::string> value) const;

    LRVTwitterDefaults defaults_;
    std::unique_ptr<kits::TwitterClient> twitterAPI_;
};
