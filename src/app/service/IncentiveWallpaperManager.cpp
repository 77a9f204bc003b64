/*
 * Fetches the wallpaper groups a user can earn, keeps them in user defaults and in memory, and
 * answers lookups and badge counts from them. A successful answer replaces the stored list first,
 * and the memory list is then trimmed of groups that have not begun; a failed request falls back
 * to the stored list. The lookups by group or wallpaper identifier read the memory list alone, so
 * they find nothing until a list has been loaded or fetched. Badges compare the completed
 * wallpapers in that list with opened counts stored under a second defaults key. Both keys and the
 * memory list are dropped together when the groups are forgotten.
 */
#include "app/service/IncentiveWallpaperManager.h"

#include "app/service/APIManager.h"
#include "app/service/APIRequest.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVUserAccount.h"
#include "app/service/MemberSession.h"
#include "app/support/NSError+LRVUtilities.h"
#include "app/support/UserDefaultManager.h"
#include "platform/foundation/ArchiveValue.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/Shared.h"

namespace json = foundation::json;

namespace {

// The list's language for a device-only user: both Chinese scripts are sent as "zh".
std::string listLanguage() {
    auto languages = foundation::Locale::preferredLanguages();
    // An empty preference list falls back to "en", so the path built from this result still names
    // a language.
    std::string language = languages.empty() ? std::string("en") : languages.front();
    if (language == "zh-Hans" || language == "zh-Hant")
        return "zh";
    return language;
}

// An identifier as a number or a decimal text; other values match nothing.
std::optional<long> identifierOf(const Json* value) {
    // The service may send 12 or "12"; both become 12 here, so callers compare plain numbers.
    if (!value || !(value->is_number() || value->is_string()))
        return std::nullopt;
    return static_cast<long>(json::integerFromValue(value));
}

bool hasIdentifier(const Json& item, const char* key, long identifier) {
    // An optional compared with a long is equal only when it holds that value, so a missing or
    // unusable identifier does not match even 0.
    return identifierOf(json::get(item, key)) == identifier;
}

// The group's wallpapers; an empty array for anything else.
const Json& wallpapersOf(const Json& group) {
    // Static because a reference is returned: the empty array has to outlive the call. Otherwise
    // the reference points into the group and lives only as long as it does.
    static const Json kNone = Json::array();
    const Json* list = json::get(group, "wallpaperDataDto");
    return list && list->is_array() ? *list : kNone;
}

bool isComplete(const Json& wallpaper) {
    return json::integerFromValue(json::get(wallpaper, "wcompleteType")) == 1;
}

// Reads a defaults array back as JSON. A missing key and a value that does not convert to an array
// both give nullopt, so callers have one case to handle.
std::optional<Json> storedArray(const char* key) {
    auto stored = UserDefaultManager::sharedManager().getArrayForKey(key);
    if (!stored)
        return std::nullopt;
    Json list = foundation::ArchiveValue(*stored).toJson();
    if (!list.is_array())
        return std::nullopt;
    return list;
}

// Writes only when the archived form has elements to hand over; otherwise the key keeps its
// earlier value.
void storeArray(const Json& list, const char* key) {
    auto archived = foundation::ArchiveValue::fromJson(list);
    if (const auto* elements = archived.elements())
        UserDefaultManager::sharedManager().setArrayValue(*elements, key);
}

}  // namespace

IncentiveWallpaperManager& IncentiveWallpaperManager::sharedManager() {
    return foundation::Shared<IncentiveWallpaperManager>::instance();
}

// The list starts from the stored copy, so groups can be looked up before the first request has
// been answered.
IncentiveWallpaperManager::IncentiveWallpaperManager()
    : wallpaperList_(storedList()), observerAnchor_(std::make_shared<int>(0)) {
    // The pointer shares the anchor's count but points at this manager, so holding it does not own
    // the manager. It relies on the anchor having been made in the initialiser list.
    LRVAccountManager::holdInMemberSessions(std::shared_ptr<MemberScoped>(observerAnchor_, this));
}

// The anchor lapses with the manager, and the session forgets it.
IncentiveWallpaperManager::~IncentiveWallpaperManager() = default;

// A stored empty array counts as no list, which keeps a failed request from replacing the memory
// list with nothing.
std::optional<Json> IncentiveWallpaperManager::storedList() {
    auto list = storedArray(kDataKey);
    if (!list || list->empty())
        return std::nullopt;
    return list;
}

// Nullopt means the answer carried no array at all; an empty array is passed on as such, and
// completions can tell the two apart.
std::optional<Json> IncentiveWallpaperManager::groupListOfAnswer(const Json& answer) {
    const Json* list = json::get(answer, "wallpaperGroupDtoList");
    if (!list || !list->is_array())
        return std::nullopt;
    return *list;
}

// Turns the two characters backslash and n into one line break, so the four characters a\nb become
// three. Every other backslash is copied as it is, including one at the very end, which the length
// test keeps from reading past the text.
std::string IncentiveWallpaperManager::unescapedText(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

void IncentiveWallpaperManager::applicationDidFinishLaunching() {
    // Only an SNS user's list is refreshed at launch. Both callbacks may be null, as each is
    // tested before it is called.
    if (LRVAccountManager::currentAccount().isSNSUser())
        getIncentiveWallpaperWithComplete(nullptr, nullptr);
}

void IncentiveWallpaperManager::getIncentiveWallpaperWithComplete(Complete complete,
                                                                  Failure withFailure) {
    // The session the manager is kept for; the shared manager is made (and told its session) here
    // at the latest.
    auto session = sharedManager().session_.lock();
    // Without a live session nothing is sent, and the failure is called before this method
    // returns.
    if (!session) {
        if (withFailure)
            withFailure(LRVUtilities::tryAgainError());
        return;
    }
    // An SNS user is identified by the session's token, a device-only user gets the list by
    // language.
    std::string path = LRVAccountManager::currentAccount().isSNSUser()
                           ? "/incentiveWallpapers/getAll/v1/" + session->token().value_or("")
                           : "/incentiveWallpapers/getAll/v1r/" + listLanguage();
    // The success callback holds the session strongly, so it can still be asked whether it is
    // current when the answer arrives. Neither callback captures this manager; they go through the
    // shared one.
    APIManager::apiRequest(
        {.method = APIMethod::GET, .urlPath = path, .session = session},
        [complete, session](const Json& JSON) {
            auto list = groupListOfAnswer(JSON);
            // An earlier member's groups are never the list of the member signed in now.
            if (!session->isCurrent()) {
                // The caller still gets its answer, but neither the defaults nor the memory list
                // is touched.
                if (complete)
                    complete(list);
                return;
            }
            auto& manager = sharedManager();
            // Cleared before the answer is examined, so an empty answer or one without the array
            // leaves no old groups behind.
            UserDefaultManager::sharedManager().removeObjectForKey(kDataKey);
            manager.wallpaperList_.reset();
            if (list && !list->empty()) {
                // Stored before the date check trims the memory list, so groups that have not
                // begun stay in the defaults and can show up when the stored list is loaded later.
                // The completion also receives the untrimmed list.
                storeArray(*list, kDataKey);
                manager.wallpaperList_ = *list;
                manager.procLimitDateWithWGidentifier();
            }
            if (complete)
                complete(list);
        },
        [withFailure](const foundation::Error& error) {
            // What is stored is the member's of the moment: another's went with their session.
            if (auto stored = storedList())
                sharedManager().wallpaperList_ = std::move(stored);
            // The failure is reported even when the stored list has been put back.
            if (withFailure)
                withFailure(error);
        });
}

void IncentiveWallpaperManager::userAccountDidChangeSNSIdentity(LRVUserAccount& account) {
    // An identity change that leaves the account an SNS user keeps the groups.
    if (!account.isSNSUser())
        forgetGroups();
}

void IncentiveWallpaperManager::memberSessionDidEnd(const MemberSession&,
                                                    const MemberSession& next) {
    // A session that begins with a content reset keeps the groups and opened counts; any other
    // start drops them.
    if (next.start() != MemberSession::Start::ContentReset)
        forgetGroups();
}

// The opened counts go along with the list: left behind, they would be subtracted from the next
// user's completed counts.
void IncentiveWallpaperManager::forgetGroups() {
    auto& defaults = UserDefaultManager::sharedManager();
    defaults.removeObjectForKey(kCompleteCountKey);
    defaults.removeObjectForKey(kDataKey);
    wallpaperList_.reset();
}

bool IncentiveWallpaperManager::checkWallpaperData() const {
    return wallpaperList_ && wallpaperList_->is_array() && !wallpaperList_->empty();
}

// Checks the dates again on each call, as the memory list may have come straight from the
// defaults. The result is a reference to the member, so a later fetch or reset changes what the
// caller sees.
const std::optional<Json>& IncentiveWallpaperManager::getWallpaperList() {
    procLimitDateWithWGidentifier();
    return wallpaperList_;
}

void IncentiveWallpaperManager::procLimitDateWithWGidentifier() {
    if (!checkWallpaperData())
        return;
    auto formatter = foundation::DateFormatter::gregorian();
    formatter.setDateFormat("yyyy-MM-dd");
    const double now = foundation::Clock::current().now();
    // Not begun yet: both dates (the start of their days) still ahead. A wallpaper without
    // readable dates has begun.
    auto pending = [&](const Json& wallpaper) {
        auto from = json::stringFromValue(json::get(wallpaper, "wlimitDateFrom"));
        auto to = json::stringFromValue(json::get(wallpaper, "wlimitDateTo"));
        auto fromDate = from ? formatter.dateFromString(*from) : std::nullopt;
        auto toDate = to ? formatter.dateFromString(*to) : std::nullopt;
        // With now at noon on 10 May, a wallpaper running from 11 to 20 May is pending; one
        // starting on 10 May is not, as the start of that day has passed. One whose dates are both
        // past is not pending either, so it stays.
        return fromDate && toDate && *fromDate >= now && *toDate >= now;
    };
    Json kept = Json::array();
    for (const Json& group : *wallpaperList_) {
        // One wallpaper that is not pending keeps the whole group, with its pending wallpapers. A
        // group without wallpapers never clears the flag and is dropped.
        bool allPending = true;
        for (const Json& wallpaper : wallpapersOf(group)) {
            if (!pending(wallpaper)) {
                allPending = false;
                break;
            }
        }
        if (!allPending)
            kept.push_back(group);
    }
    // Only the memory list is trimmed. It may become an empty array rather than nullopt, which
    // checkWallpaperData treats alike. A dropped group returns only when a list is loaded or
    // fetched again.
    wallpaperList_ = std::move(kept);
}

// Gives the first match as a pointer into the memory list, so it must not be kept across anything
// that replaces or trims that list.
const Json* IncentiveWallpaperManager::groupWithIdentifier(long wgIdentifier) const {
    if (!checkWallpaperData())
        return nullptr;
    for (const Json& group : *wallpaperList_) {
        if (hasIdentifier(group, "wgIdentifier", wgIdentifier))
            return &group;
    }
    return nullptr;
}

std::optional<std::string> IncentiveWallpaperManager::groupText(long wgIdentifier, const char* key,
                                                                bool unescape) const {
    const Json* group = groupWithIdentifier(wgIdentifier);
    if (!group)
        return std::nullopt;
    auto text = json::stringFromValue(json::get(*group, key));
    if (text && unescape)
        return unescapedText(*text);
    return text;
}

std::optional<std::string> IncentiveWallpaperManager::getWGdisplayTitleWithWGidentifier(
    long wgIdentifier) const {
    return groupText(wgIdentifier, "wgDisplayTitle", false);
}

std::optional<std::string> IncentiveWallpaperManager::getWGdescriptionWithWGidentifier(
    long wgIdentifier) const {
    return groupText(wgIdentifier, "wgDescription", true);
}

std::optional<std::string> IncentiveWallpaperManager::getWGdisplayNameWithWGidentifier(
    long wgIdentifier) const {
    return groupText(wgIdentifier, "wgDisplayName", true);
}

std::optional<Json> IncentiveWallpaperManager::getWallpaperDataWithWGidentifier(
    long wgIdentifier) const {
    const Json* group = groupWithIdentifier(wgIdentifier);
    if (!group)
        return std::nullopt;
    const Json* list = json::get(*group, "wallpaperDataDto");
    if (!list || !list->is_array())
        return std::nullopt;
    return *list;
}

std::optional<Json> IncentiveWallpaperManager::getWallpaperDataOnlyCompleteWithWGidentifier(
    long wgIdentifier) const {
    auto all = getWallpaperDataWithWGidentifier(wgIdentifier);
    if (!all)
        return std::nullopt;
    // Nullopt stands for an unknown group, an empty array for a known one with nothing completed
    // yet.
    Json complete = Json::array();
    for (const Json& wallpaper : *all) {
        if (isComplete(wallpaper))
            complete.push_back(wallpaper);
    }
    return complete;
}

std::optional<Json> IncentiveWallpaperManager::getWdataWithWGidentifier(
    long wgIdentifier, long withWidentifier) const {
    if (!checkWallpaperData())
        return std::nullopt;
    // The search goes on past a matching group that lacks the wallpaper, so a second group with
    // the same identifier is searched too.
    for (const Json& group : *wallpaperList_) {
        if (!hasIdentifier(group, "wgIdentifier", wgIdentifier))
            continue;
        for (const Json& wallpaper : wallpapersOf(group)) {
            if (hasIdentifier(wallpaper, "widentifier", withWidentifier))
                return wallpaper;
        }
    }
    return std::nullopt;
}

std::optional<std::string> IncentiveWallpaperManager::getWdescriptionWithWGidentifier(
    long wgIdentifier, long WithWidentifier) const {
    auto wallpaper = getWdataWithWGidentifier(wgIdentifier, WithWidentifier);
    if (!wallpaper)
        return std::nullopt;
    auto text = json::stringFromValue(json::get(*wallpaper, "wdescription"));
    if (!text)
        return std::nullopt;
    return unescapedText(*text);
}

long IncentiveWallpaperManager::getCompleteCountWithWGidentifier(long wgIdentifier) const {
    if (!checkWallpaperData())
        return 0;
    long count = 0;
    for (const Json& group : *wallpaperList_) {
        if (!hasIdentifier(group, "wgIdentifier", wgIdentifier))
            continue;
        for (const Json& wallpaper : wallpapersOf(group))
            count += isComplete(wallpaper);
    }
    return count;
}

// Reads the defaults on each call; a group that has no record counts as 0 opened, so all its
// completed wallpapers are new.
long IncentiveWallpaperManager::getOpenedCountWithWGidentifier(long wgIdentifier) const {
    auto store = storedArray(kCompleteCountKey);
    if (!store)
        return 0;
    for (const Json& record : *store) {
        if (hasIdentifier(record, "BADGE_KEY_WG_IDENTIFIER", wgIdentifier))
            return static_cast<long>(
                json::integerFromValue(json::get(record, "BADGE_KEY_OPENED_COUNT")));
    }
    return 0;
}

long IncentiveWallpaperManager::getNewBadgeCountWithWGidentifier(long wgIdentifier) const {
    if (!checkWallpaperData())
        return 0;
    // Five completed wallpapers with three recorded as opened give a badge of 2.
    return getCompleteCountWithWGidentifier(wgIdentifier) -
           getOpenedCountWithWGidentifier(wgIdentifier);
}

long IncentiveWallpaperManager::getNewBadgeCountAll() const {
    if (!checkWallpaperData())
        return 0;
    long sum = 0;
    for (const Json& group : *wallpaperList_) {
        if (auto identifier = identifierOf(json::get(group, "wgIdentifier")))
            sum += getNewBadgeCountWithWGidentifier(*identifier);
    }
    return sum;
}

// The badge reaches zero by recording the present completed count, not by storing 0. With four
// completed, the record holds 4 and the badge is 4 - 4 = 0; when a fifth is completed it becomes 5
// - 4 = 1.
void IncentiveWallpaperManager::setBadgeCountToZeroWithWGidentifier(long wgIdentifier) {
    const Json record = {
        {"BADGE_KEY_WG_IDENTIFIER", wgIdentifier},
        {"BADGE_KEY_OPENED_COUNT", getCompleteCountWithWGidentifier(wgIdentifier)}};
    // The store is rebuilt in its old order with only this group's record exchanged, since the
    // whole array is written back under one key.
    Json store = Json::array();
    bool found = false;
    if (auto old = storedArray(kCompleteCountKey)) {
        for (const Json& entry : *old) {
            if (hasIdentifier(entry, "BADGE_KEY_WG_IDENTIFIER", wgIdentifier)) {
                store.push_back(record);
                found = true;
            } else {
                store.push_back(entry);
            }
        }
    }
    if (!found)
        store.push_back(record);
    storeArray(store, kCompleteCountKey);
}
