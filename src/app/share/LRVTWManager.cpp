#include "app/share/LRVTWManager.h"

#include "app/uikit/NSString+LRVUtilities.h"
#include "platform/foundation/Shared.h"
#include "platform/kits/TwitterClient.h"

LRVTWManager& LRVTWManager::sharedManager() {
    return foundation::Shared<LRVTWManager>::instance();
}

LRVTWManager::LRVTWManager() {
    auto token = defaults_.twitterToken();
    auto secret = defaults_.twitterTokenSecret();
    twitterAPI_ = std::make_unique<kits::TwitterClient>(
        token && secret ? kits::TwitterClient::userClient(*token, *secret)
                        : kits::TwitterClient::appClient());
}

LRVTWManager::~LRVTWManager() = default;

void LRVTWManager::setTwitterAPI(std::unique_ptr<kits::TwitterClient> client) {
    if (client)
        twitterAPI_ = std::move(client);
}

bool LRVTWManager::isSessionOpen() const {
    return !twitterAPI_->accessToken().empty() &&
           LRVUtilities::nonEmptyTrimmedStringOrNil(defaults_.twitterID()).has_value();
}

std::optional<std::string> LRVTWManager::twitterID() const {
    if (!isSessionOpen())
        return std::nullopt;
    return defaults_.twitterID();
}
