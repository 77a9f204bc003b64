/*
 * Keeps one Twitter client beside the stored session and gives out the session's values only while
 * that session counts as open. The constructor chooses the client from the stored token pair.
 * Later writes to the defaults do not rebuild it, so a login must both store its values and pass a
 * new client to setTwitterAPI.
 */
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
    // Both halves are needed: a token stored without its secret still gives the app client.
    twitterAPI_ = std::make_unique<kits::TwitterClient>(
        token && secret ? kits::TwitterClient::userClient(*token, *secret)
                        : kits::TwitterClient::appClient());
}

LRVTWManager::~LRVTWManager() = default;

void LRVTWManager::setTwitterAPI(std::unique_ptr<kits::TwitterClient> client) {
    // A null client is ignored, so twitterAPI_ stays set for isSessionOpen and twitterAPI(), which
    // dereference it unchecked.
    if (client)
        twitterAPI_ = std::move(client);
}

bool LRVTWManager::isSessionOpen() const {
    // Live client and stored data must agree: a client holding a token still counts as closed
    // until an identifier is stored.
    return !twitterAPI_->accessToken().empty() &&
           LRVUtilities::nonEmptyTrimmedStringOrNil(defaults_.twitterID()).has_value();
}

std::optional<std::string> LRVTWManager::whileOpen(std::optional<std::string> value) const {
    return isSessionOpen() ? value : std::nullopt;
}

std::optional<std::string> LRVTWManager::twitterID() const {
    return whileOpen(defaults_.twitterID());
}

std::optional<std::string> LRVTWManager::twitterName() const {
    return whileOpen(defaults_.twitterName());
}

std::optional<std::string> LRVTWManager::twitterToken() const {
    return whileOpen(defaults_.twitterToken());
}

std::optional<std::string> LRVTWManager::twitterTokenSecret() const {
    return whileOpen(defaults_.twitterTokenSecret());
}

std::optional<std::string> LRVTWManager::twitterScreenName() const {
    return whileOpen(defaults_.twitterScreenName());
}

std::optional<std::string> LRVTWManager::twitterProfileImageURLString() const {
    return whileOpen(defaults_.twitterProfileImageURLString());
}

std::optional<std::string> LRVTWManager::displayProfileName() const {
    if (!isSessionOpen())
        return std::nullopt;
    if (auto name = defaults_.twitterName(); !LRVUtilities::isNullString(name))
        return name;
    if (auto screenName = defaults_.twitterScreenName(); !LRVUtilities::isNullString(screenName))
        return screenName;
    return std::string();
}
