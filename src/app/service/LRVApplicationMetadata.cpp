/*
 * Fetches the service's settings, keeps them in the user defaults and answers questions about them
 * from there. reloadMetadataWithCompletion requests the JSON object and hands it to
 * saveAppModesFromJSONResponse, which compares it section by section with what is stored and
 * writes the differences. If something was written, the defaults are saved and the observers told;
 * the notification and the completion follow for an object answer whether or not anything changed.
 * The static queries read the stored values through the shared instance, so they work from the
 * last accepted answer without a request.
 */
#include "app/service/LRVApplicationMetadata.h"

#include <algorithm>

#include "app/service/CloudStorage.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVSNSUserIdentityProtocol.h"
#include "app/service/LRVUserAccount.h"
#include "app/usage/LRVAppURLScheme.h"
#include "app/usage/UserLogManager.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Shared.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/Version.h"
#include "platform/net/HTTPClient.h"
#include "platform/net/JSONRequestOperation.h"

namespace {

namespace json = foundation::json;

// A setting given as text: text as it is, a number (true and false too) as its decimal
// text.
std::optional<std::string> textOf(const Json* value) {
    return json::stringFromValue(value);
}

// A setting given as a boolean: a boolean, a number or numeric text.
std::optional<bool> flagOf(const Json* value) {
    if (!value || !(value->is_boolean() || value->is_number() || value->is_string()))
        return std::nullopt;
    // Text that yields no number counts as 0, hence false, and not as a missing setting.
    return json::numberFromValue(*value).value_or(0) != 0;
}

const Json* arrayOf(const Json& object, const char* key) {
    const Json* value = json::get(object, key);
    return value && value->is_array() ? value : nullptr;
}

const Json* objectOf(const Json& object, const char* key) {
    const Json* value = json::get(object, key);
    return value && value->is_object() ? value : nullptr;
}

bool contains(const Json& list, const Json& element) {
    // Elements are compared as JSON values, so the number 5 does not match the text "5". A list
    // that is not an array, such as null, contains nothing.
    return list.is_array() && std::find(list.begin(), list.end(), element) != list.end();
}

std::string applicationVersion() {
    return foundation::Bundle::main().shortVersion();
}

// The application's version is not higher than `version`; NO without one.
bool notAbove(const std::optional<std::string>& version) {
    // With "2.1" as the limit, application 2.0 and 2.1 pass and 2.2 does not.
    return version && foundation::version::compare(applicationVersion(), *version) <= 0;
}

}  // namespace

LRVApplicationMetadata& LRVApplicationMetadata::sharedInstance() {
    return foundation::Shared<LRVApplicationMetadata>::instance();
}

LRVApplicationMetadata::LRVApplicationMetadata()
    : HTTPClient_(net::HTTPClient::clientWithBaseURL(CloudStorage::baseURL())) {
    HTTPClient_->registerJSONRequestOperation();
    // The test looks the shared instance up on each call instead of capturing `this`, and wraps
    // the identifier because the seller list is compared as JSON.
    LRVSNSUserIdentityProtocol::setSellerUserIDTest(
        [](std::int64_t identifier) { return isSellerUserID(Json(identifier)); });
}

void LRVApplicationMetadata::reloadMetadataWithCompletion(Completion completion, Failure failure) {
    auto& client = sharedInstance().HTTPClient();
    auto request = client.requestWithMethod("GET", kSettingsPath);
    auto operation = net::JSONRequestOperation::JSONRequestOperationWithRequest(
        std::move(request),
        [completion](const net::URLRequest&, const net::HTTPURLResponse&, const Json& JSON) {
            if (!JSON.is_object())
                return;
            // Storing comes first, so that those who hear the notification and the completion
            // already read the new settings.
            sharedInstance().saveAppModesFromJSONResponse(JSON);
            foundation::NotificationCenter::defaultCenter().post(kDidLoadSettingsNotification,
                                                                 nullptr, JSON);
            if (completion)
                completion();
        },
        [failure](const net::URLRequest&, const net::HTTPURLResponse*,
                  const foundation::Error& error, const Json&) {
            if (failure)
                failure(error);
        });
    client.enqueueHTTPRequestOperation(std::move(operation));
}

void LRVApplicationMetadata::addObserver(
    const std::shared_ptr<LRVApplicationMetadataObserver>& observer) {
    sharedInstance().observers_.add(observer);
}

void LRVApplicationMetadata::removeObserver(const LRVApplicationMetadataObserver* observer) {
    sharedInstance().observers_.remove(observer);
}

bool LRVApplicationMetadata::isShopEnabled() {
    auto version = sharedInstance().userDefaults_.shopMinimumAppVersion();
    // The stored version is the highest one with the shop: with "3.0" stored it is on for 2.9 and
    // 3.0 and off for 3.1. Without a stored version it is on, whereas notAbove answers false in
    // that case.
    return !version || foundation::version::compare(*version, applicationVersion()) >= 0;
}

bool LRVApplicationMetadata::isSellerUserID(const Json& userID) {
    return sharedInstance().userDefaults_.isSellerUserID(userID);
}

bool LRVApplicationMetadata::isCelebrityID(const Json& userID) {
    return contains(sharedInstance().userDefaults_.celebrityIDs(), userID);
}

bool LRVApplicationMetadata::isDownloadTrackingEnabled() {
    return notAbove(sharedInstance().userDefaults_.downloadTrackingForVersion());
}

bool LRVApplicationMetadata::isRewardVisibled() {
    return notAbove(sharedInstance().userDefaults_.rewardVisibledForVersion());
}

std::optional<Json> LRVApplicationMetadata::hashtagsWithLanguage(const std::string&) {
    const Json hashtags = sharedInstance().userDefaults_.hashtags();
    // The account's device language chooses the entry; "default" stands in when that language has
    // none, and nullopt is left when both are missing.
    const std::string language = LRVAccountManager::currentAccount().deviceLanguageCode();
    if (const Json* found = json::get(hashtags, language))
        return *found;
    if (const Json* fallback = json::get(hashtags, "default"))
        return *fallback;
    return std::nullopt;
}

void LRVApplicationMetadata::saveAppModesFromJSONResponse(const Json& JSON) {
    auto& d = userDefaults_;
    // Raised by each section that writes; while it stays false there is no save and no call to the
    // observers.
    bool changed = false;

    // 1. The gate: without these members the object is ignored as a whole.
    const Json* shop = objectOf(JSON, "shop");
    auto shopVersion = shop ? textOf(json::get(*shop, "version")) : std::nullopt;
    const Json* sellerIDs = shop ? arrayOf(*shop, "ids") : nullptr;
    auto downloadVersion = textOf(json::get(JSON, "downloadTrackingForVersion"));
    auto rewardVersion = textOf(json::get(JSON, "rewardVisibledForVersion"));
    // Leaving here skips the later sections too, so hashtags or badges sent without these four are
    // not taken. An empty "ids" array passes and can clear the seller list.
    if (!shopVersion || !sellerIDs || !downloadVersion || !rewardVersion)
        return;
    // Not part of the gate: when missing it is taken as false, which overwrites a stored true.
    const bool downloadTracking = flagOf(json::get(JSON, "downloadTracking")).value_or(false);

    // 2. The gated values, each stored when it differs.
    auto storeText = [&](const std::string& value, const std::optional<std::string>& stored,
                         const char* name) {
        // An empty optional differs from any text, so a first answer is always written.
        if (stored != value) {
            d.setString(value, name);
            changed = true;
        }
    };
    auto storeValue = [&](const Json& value, const Json& stored, const char* name) {
        // Arrays compare element by element in order, so the same ids in another order count as a
        // change.
        if (stored != value) {
            d.setValue(value, name);
            changed = true;
        }
    };
    storeText(*shopVersion, d.shopMinimumAppVersion(), "shopMinimumAppVersion");
    storeValue(*sellerIDs, d.sellerUserIDs(), "sellerUserIDs");
    storeText(*downloadVersion, d.downloadTrackingForVersion(), "downloadTrackingForVersion");
    storeText(*rewardVersion, d.rewardVisibledForVersion(), "rewardVisibledForVersion");
    if (downloadTracking != d.isDownloadTrackingEnabled()) {
        d.setBool(downloadTracking, "isDownloadTrackingEnabled");
        changed = true;
    }

    // 3. Hashtags.
    if (const Json* hashtags = objectOf(JSON, "hashtags"))
        storeValue(*hashtags, d.hashtags(), "hashtags");

    // 4. URL schemes: each one probed and reported once.
    if (const Json* schemes = arrayOf(JSON, "urlschemes"); schemes && *schemes != d.urlschemes()) {
        d.setValue(*schemes, "urlschemes");
        changed = true;
        // Runs just when the list differs from the stored one, but then over the whole list, so
        // schemes that were already in it pass through again. Entries that are not text are
        // skipped here though stored with the list.
        for (const auto& entry : *schemes) {
            if (!entry.is_string())
                continue;
            auto record = LRVAppURLScheme::createOrGet(entry.get<std::string>());
            UserLogManager::sharedManager().stampWithAppURLScheme(record);
        }
    }

    // 5. Shop badges: merged under a new id, counts only growing; "None" clears them.
    if (const Json* badge = objectOf(JSON, "shop_badge")) {
        auto badgeID = textOf(json::get(*badge, "id"));
        // An id already stored is not merged again, even if its counts have changed.
        if (badgeID && badgeID != d.badgeID()) {
            Json merged = d.badges();
            if (!merged.is_object())
                merged = Json::object();
            if (const Json* counts = objectOf(*badge, "badges")) {
                for (const auto& [key, count] : counts->items()) {
                    if (!count.is_number())
                        continue;
                    // Stored a=3, b=1 and received a=2, b=4, c=1 give a=3, b=4, c=1. Keys the
                    // answer lacks keep their count.
                    const Json* stored = json::get(merged, key);
                    if (!stored || !stored->is_number() ||
                        count.get<double>() > stored->get<double>()) {
                        merged[key] = count;
                    }
                }
            }
            d.setValue(merged, "badges");
            // Stored even when the answer carried no counts, so that this id is done with.
            d.setString(*badgeID, "badgeID");
            changed = true;
        }
        // Has to follow the merge, which may just have written counts under this very id. "None"
        // remains as the stored id, so an id used before it counts as new again, and the next
        // merge starts from an empty object.
        if (badgeID == "None") {
            d.setValue(nullptr, "badges");
            changed = true;
        }
    }

    // 6. Celebrities.
    if (const Json* celebrities = arrayOf(JSON, "celebrities"))
        storeValue(*celebrities, d.celebrityIDs(), "celebrityIDs");

    // 7. The questionnaire: taken over whole, when it is complete and new.
    auto questantID = textOf(json::get(JSON, "questantID"));
    auto urlForROM = textOf(json::get(JSON, "questantURLForROM"));
    auto urlForSNS = textOf(json::get(JSON, "questantURLForSNS"));
    auto message = textOf(json::get(JSON, "questantDialogMessage"));
    const bool visible = flagOf(json::get(JSON, "questantIsVisible")).value_or(false);
    // The id alone decides what is new: another text, URL or visibility under the stored id is not
    // picked up. A missing visibility does not make the questionnaire incomplete; it is stored as
    // false.
    if (questantID && urlForROM && urlForSNS && message && questantID != d.questantID()) {
        d.setString(questantID, "questantID");
        d.setBool(visible, "questantIsVisible");
        d.setString(urlForSNS, "questantURLForSNS");
        d.setString(urlForROM, "questantURLForROM");
        // The stored name differs in spelling from the answer's member, and whoever reads the
        // setting needs exactly this one.
        d.setString(message, "questantDialogMassage");
        changed = true;
    }
    if (!changed)
        return;

    // 8. Tell the observers.
    d.save();
    // Observers are called after the save, so they find all sections updated together. The loop
    // goes over a snapshot, so that one of them can be added or removed during the calls.
    for (const auto& observer : observers_.snapshot())
        observer->applicationDidUpdateMetadata();
}
