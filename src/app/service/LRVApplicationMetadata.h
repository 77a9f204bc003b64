#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/service/LRVApplicationMetadataObserver.h"
#include "app/support/LRVApplicationMetadataDefaults.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/JsonFwd.h"
#include "platform/foundation/WeakSet.h"

namespace foundation {
template <class T>
class Shared;
}
namespace net {
class HTTPClient;
}

// The server-driven settings: a JSON file on the storage host ("storage.baseURL") that
// switches the shop and its sellers, download tracking and rewards by application
// version, and supplies hashtags, probed URL schemes, shop badges, celebrities and a
// questionnaire invitation. Fetched at every activation; the last accepted values stay
// in the user defaults and weakly held observers are told of changes. Main thread only.
class LRVApplicationMetadata {
  public:
    using Completion = std::function<void()>;
    using Failure = std::function<void(const foundation::Error& error)>;

    static constexpr const char* kSettingsPath = "lirvane-settings/JSON/ios/application_v2.json";
    // Posted after every fetched settings object has been applied, before the completion
    // runs; its user info is the whole object, for the features that keep parts of it.
    static constexpr const char* kDidLoadSettingsNotification =
        "LRVApplicationMetadataDidLoadSettingsNotification";

    // Made once; making it installs the seller test of the user models.
    static LRVApplicationMetadata& sharedInstance();

    // Fetches the file: an object is applied and posted (kDidLoadSettingsNotification), then
    // `completion` runs; anything else is ignored.
    static void reloadMetadataWithCompletion(Completion completion, Failure failure);
    static void addObserver(const std::shared_ptr<LRVApplicationMetadataObserver>& observer);
    static void removeObserver(const LRVApplicationMetadataObserver* observer);

    // NO only when a stored shop version is lower than the application's.
    static bool isShopEnabled();
    // The stored list holds the id (a number matches a number).
    static bool isSellerUserID(const Json& userID);
    static bool isCelebrityID(const Json& userID);
    // The application's version is not higher than the stored one (NO with none).
    static bool isDownloadTrackingEnabled();
    static bool isRewardVisibled();
    // The list for the account's device language, else the "default" one.
    static std::optional<Json> hashtagsWithLanguage(const std::string& language = {});

    // Applies one settings object (see the .cpp for the steps).
    void saveAppModesFromJSONResponse(const Json& JSON);

    LRVApplicationMetadataDefaults& userDefaults() { return userDefaults_; }
    const foundation::WeakSet<LRVApplicationMetadataObserver>& observers() const {
        return observers_;
    }
    net::HTTPClient& HTTPClient() { return *HTTPClient_; }

  private:
    friend class foundation::Shared<LRVApplicationMetadata>;
    LRVApplicationMetadata();

    LRVApplicationMetadataDefaults userDefaults_;
    foundation::WeakSet<LRVApplicationMetadataObserver> observers_;
    std::shared_ptr<net::HTTPClient> HTTPClient_;
};
