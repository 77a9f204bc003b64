/*
 * Downloads the reward-wallpaper groups and keeps them both in memory and in the user defaults.
 * The constructor starts from the stored copy, so a list can be shown before the first download
 * ends. A successful answer replaces both copies, and a failed one falls back to the stored copy.
 * Members are identified by their token in the request path, other users only by a language.
 */
#include "app/points/IncentiveWallpaperManager.h"

#include "app/service/APIManager.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVUserAccount.h"
#include "app/uikit/UserDefaultManager.h"
#include "platform/foundation/ArchiveValue.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/Shared.h"

namespace {

// The list's language for a device-only user: both Chinese scripts are sent as "zh".
std::string listLanguage() {
    auto languages = foundation::Locale::preferredLanguages();
    // With no preferred language the list is asked for in "en"; otherwise the first preference
    // counts.
    std::string language = languages.empty() ? std::string("en") : languages.front();
    if (language == "zh-Hans" || language == "zh-Hant")
        return "zh";
    return language;
}

}  // namespace

IncentiveWallpaperManager& IncentiveWallpaperManager::sharedManager() {
    return foundation::Shared<IncentiveWallpaperManager>::instance();
}

IncentiveWallpaperManager::IncentiveWallpaperManager() : wallpaperList_(storedList()) {}

std::optional<Json> IncentiveWallpaperManager::storedList() {
    auto stored = UserDefaultManager::sharedManager().getArrayForKey(kDataKey);
    // An empty array counts as no list, so wallpaperList_ is never filled from one.
    if (!stored || stored->empty())
        return std::nullopt;
    return foundation::ArchiveValue(*stored).toJson();
}

void IncentiveWallpaperManager::applicationDidFinishLaunching() {
    if (LRVAccountManager::currentAccount().isSNSUser())
        getIncentiveWallpaperWithComplete(nullptr, nullptr);
}

void IncentiveWallpaperManager::getIncentiveWallpaperWithComplete(Complete complete,
                                                                  Failure withFailure) {
    auto& account = LRVAccountManager::currentAccount();
    // The two kinds of user have different endpoints: "v1" takes the token and "v1r" the language.
    std::string path = account.isSNSUser()
                           ? "/incentiveWallpapers/getAll/v1/" + account.SNSToken().value_or("")
                           : "/incentiveWallpapers/getAll/v1r/" + listLanguage();
    APIManager::apiRequest(
        kAPIMethodGET, path,
        [complete](const Json& JSON) {
            const Json* list = foundation::json::get(JSON, "wallpaperGroupDtoList");
            auto& defaults = UserDefaultManager::sharedManager();
            auto& manager = sharedManager();
            // Both copies are cleared before the answer is looked at, so an absent, empty or
            // non-array list leaves nothing behind.
            defaults.removeObjectForKey(kDataKey);
            manager.wallpaperList_.reset();
            if (list && list->is_array() && !list->empty()) {
                auto archived = foundation::ArchiveValue::fromJson(*list);
                if (const auto* elements = archived.elements())
                    defaults.setArrayValue(*elements, kDataKey);
                manager.wallpaperList_ = *list;
            }
            if (complete)
                complete(list ? std::optional<Json>(*list) : std::nullopt);
        },
        [withFailure](const foundation::Error& error) {
            // When nothing is stored, the list already in memory is kept.
            if (auto stored = storedList())
                sharedManager().wallpaperList_ = std::move(stored);
            if (withFailure)
                withFailure(error);
        });
}
