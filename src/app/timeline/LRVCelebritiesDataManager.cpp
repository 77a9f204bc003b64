/*
 * Holds three user lists that are restored from an archive, refilled by one request and written
 * back. The archive form has two mirrored halves: the ArchiveValue operator writes the lists under
 * three keys and loadManagedData reads the same keys. A load puts all three lists of the answer in
 * place before it saves. It does so only if the requester is still signed in when the answer
 * arrives, so a late answer touches neither lists nor archive.
 */
#include "app/timeline/LRVCelebritiesDataManager.h"

#include "app/service/APIManager.h"
#include "app/service/APIRequest.h"
#include "app/service/LRVApplicationMetadata.h"
#include "app/service/User.h"
#include "app/support/NSError+LRVUtilities.h"
#include "platform/foundation/Shared.h"

namespace {

using foundation::ArchiveValue;

LRVCelebrityLists::Users usersOf(const ArchiveValue::Dictionary& archived, const char* key) {
    auto found = archived.find(key);
    if (found == archived.end())
        return {};
    return found->second.objectsAs<User>();
}

}  // namespace

LRVCelebrityLists::operator foundation::ArchiveValue() const {
    // These keys must stay the ones loadManagedData looks up: a key it does not find gives an
    // empty list, not an error.
    return ArchiveValue(ArchiveValue::Dictionary{{"shops", ArchiveValue(shops)},
                                                 {"celebrities", ArchiveValue(celebrities)},
                                                 {"ranking", ArchiveValue(ranking)}});
}

LRVCelebritiesDataManager& LRVCelebritiesDataManager::sharedManager() {
    return foundation::Shared<LRVCelebritiesDataManager>::instance();
}

LRVCelebritiesDataManager::Data LRVCelebritiesDataManager::loadManagedData() {
    // Made before the archive is read, so that the result is never null: the list accessors
    // dereference managedData() unchecked.
    auto lists = std::make_shared<LRVCelebrityLists>();
    auto stored = loadArchivedObject();
    if (const ArchiveValue::Dictionary* archived = stored ? stored->dictionary() : nullptr) {
        lists->shops = usersOf(*archived, "shops");
        lists->celebrities = usersOf(*archived, "celebrities");
        lists->ranking = usersOf(*archived, "ranking");
    }
    return lists;
}

LRVCelebritiesDataManager::Users LRVCelebritiesDataManager::parseCelebrityUsers(const Json* value) {
    Users users;
    // A missing value gives an empty list, which a load then stores over the old one.
    if (!value || !value->is_array())
        return users;
    for (const auto& entry : *value) {
        const Json* user = foundation::json::get(entry, "user");
        // Entries that give no user are skipped, so no null pointer enters the list: three entries
        // whose second lacks "user" give two users, the first and the third.
        if (auto parsed = user ? User::initWithDictionary(*user) : nullptr)
            users.push_back(std::move(parsed));
    }
    return users;
}

void LRVCelebritiesDataManager::loadCelebritiesWithCompletion(const TimelineRequester& requester,
                                                              Completion completion,
                                                              Failure failure) {
    if (!completion)
        completion = [] {};
    APIManager::apiRequest(
        {.method = APIMethod::GET,
         .urlPath = APIManager::pathForGetCelebritiesAPIWithLastIdentifier(requester.session, 0),
         .session = requester.session},
        [weak = weakSelf(*this), requester, completion](const Json& JSON) {
            auto self = weak.lock();
            if (self && requester.isStillSignedIn()) {
                self->shopUsers() =
                    parseCelebrityUsers(foundation::json::get(JSON, "gridCelebrityDto"));
                self->celebrityUsers() =
                    parseCelebrityUsers(foundation::json::get(JSON, "specialCelebrityDto"));
                self->rankingUsers() =
                    parseCelebrityUsers(foundation::json::get(JSON, "rankingCelebrityDto"));
                self->saveArchive();
            }
            completion();
        },
        [failure](const foundation::Error& error) {
            if (failure)
                failure(LRVUtilities::formattedErrorWithError(error));
        });
}

long LRVCelebritiesDataManager::badgeCountForUserID(std::int64_t identifier) {
    const Json badges = LRVApplicationMetadata::sharedInstance().userDefaults().badges();
    // The badges are keyed by the identifier in decimal text: 42 is looked up as "42". `entry`
    // points into the local `badges`, which must outlive it.
    const Json* entry = foundation::json::get(badges, std::to_string(identifier));
    return entry ? static_cast<long>(foundation::json::integerFromValue(entry)) : 0;
}
