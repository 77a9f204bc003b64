/*
 * Builds small lifecycle records, keeps a bounded queue of them in the user defaults and posts the
 * queue as one form field. log() takes the stored queue out, appends a record, trims and sends, so
 * while a post is out its records live only in memory. The failure callback puts them back in the
 * store, and the next log() picks them up. A successful post needs no cleanup, because the store
 * was emptied before sending.
 */
#include "app/usage/LirvaneLog.h"

#include "app/support/NSString+LRVUtilities.h"
#include "app/usage/KVTUserLogManager.h"
#include "app/usage/LRVUserLogSources.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/FirstFrame.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/Shared.h"
#include "platform/foundation/TimeZone.h"
#include "platform/foundation/UserDefaults.h"

namespace {
constexpr const char* kDefaultStampBaseURL = "https://stamp.lirvane.com";
}

LirvaneLog& LirvaneLog::getInstance() {
    return foundation::Shared<LirvaneLog>::instance();
}

// Trailing slashes are dropped, so a base ending in "//" still gives a single slash before
// "stamps/v1".
std::string LirvaneLog::endpointURL() {
    std::string base = foundation::Config::shared().string("stamp.baseURL", kDefaultStampBaseURL);
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    return base + "/stamps/v1";
}

// The fixed locale and the Gregorian calendar keep the text the same whatever the device's
// regional settings.
std::string LirvaneLog::getUTCFormateDate(double date) const {
    auto formatter = foundation::DateFormatter::gregorian(foundation::TimeZone::utc());
    formatter.setLocaleIdentifier("en_US_POSIX");
    formatter.setDateFormat("yyyy-MM-dd HH:mm:ss");
    return formatter.stringFromDate(date);
}

std::string LirvaneLog::checkNil(const std::optional<std::string>& value) const {
    return value.value_or("");
}

// Absent texts become "" and an absent identifier becomes "0", so the receiver finds the same keys
// in each record. The member is read once, which makes the fields taken from it agree with each
// other.
Json LirvaneLog::record(const std::string& type) const {
    const LRVUserLogMember account = LRVUserLogSources::member();
    auto& library = KVTUserLogManager::sharedManager();
    // Without a device token the identities of the networks' open sessions count.
    const LRVUserLogNetworkIDs networks =
        account.deviceToken ? LRVUserLogNetworkIDs{account.twitterID, account.facebookID}
                            : LRVUserLogSources::networkIDs();
    const auto& identifier = account.SNSIdentifier;
    const auto& token = account.SNSToken;
    const auto languages = foundation::Locale::preferredLanguages();
    // Either condition is enough: a member counts as started up even when the welcome flag is not
    // set.
    const bool startup = account.isSNSUser || foundation::UserDefaults::standard().boolForKey(
                                                  "KEY_SHOW_FIRST_WELCOME_ALERT");
    return Json{
        {"action", checkNil(type)},
        {"userId", identifier ? std::to_string(*identifier) : "0"},
        {"ses", checkNil(library.UUIDString())},
        {"gses", checkNil(library.groupUUIDString())},
        {"utcTime", checkNil(getUTCFormateDate(foundation::Clock::current().now()))},
        {"userType", token && !token->empty() ? "1" : "0"},
        {"deviceToken", checkNil(account.deviceToken)},
        {"osVersion", checkNil(LRVUtilities::systemVersionString())},
        {"appVersion", checkNil(foundation::Bundle::main().bundleVersion())},
        {"locale", checkNil(languages.empty() ? std::nullopt
                                              : std::optional<std::string>(languages.front()))},
        {"twitterId", checkNil(networks.twitterID)},
        {"facebookId", checkNil(networks.facebookID)},
        {"startup", startup ? "1" : "0"},
        {"os", "i"},
        {"device", library.machine()},
    };
}

// The new record goes in before the trim, so it is counted in the limit and, being last, survives
// it.
void LirvaneLog::log(const std::string& type) {
    auto& instance = getInstance();
    Json queue = instance.loadUserLog().value_or(Json::array());
    queue.push_back(instance.record(type));
    instance.deleteOldItems(queue);
    sendLog(queue);
}

// Goes by position, not by "utcTime": with 53 records the first 3 are erased. The early return
// also keeps the unsigned subtraction from wrapping on a short queue.
void LirvaneLog::deleteOldItems(Json& queue) const {
    if (!queue.is_array() || queue.size() <= kMaximumRecords)
        return;
    queue.erase(queue.begin(), queue.begin() + static_cast<long>(queue.size() - kMaximumRecords));
}

// Reading empties the store, so a caller must send or save what it gets. Nothing stored gives
// nullopt, while a stored array without any objects gives an empty array.
std::optional<Json> LirvaneLog::loadUserLog() {
    auto& defaults = foundation::UserDefaults::standard();
    auto stored = defaults.arrayForKey(kUserLogKey);
    defaults.removeObjectForKey(kUserLogKey);
    // The records taken must be gone from the disk before they are sent, so that a power cut never
    // has them sent twice. At launch nothing is sent before the first frame, and the flush (tens
    // of milliseconds on a busy disk) waits for it too, coming before the requests are let go.
    foundation::FirstFrame::afterDrawn([] { foundation::UserDefaults::standard().synchronize(); });
    if (!stored)
        return std::nullopt;
    Json records = Json::array();
    for (const auto& entry : *stored) {
        if (entry.is_object())
            records.push_back(entry);
    }
    return records;
}

// Replaces the whole stored queue, so a caller that wants to keep what is stored must load and
// merge it first.
void LirvaneLog::saveUserLog(const Json& queue) {
    auto& defaults = foundation::UserDefaults::standard();
    defaults.setObject(queue, kUserLogKey);
    defaults.synchronize();
}

void LirvaneLog::clearUserLog() {
    auto& defaults = foundation::UserDefaults::standard();
    defaults.removeObjectForKey(kUserLogKey);
    defaults.synchronize();
}

// The failure callback captures its own copy of the queue, because the one log() built is gone by
// the time an answer arrives later.
void LirvaneLog::sendLog(const Json& queue) {
    getInstance().sendLog(
        queue, [](const Json&) {},
        [queue](const foundation::Error&) {
            // The records sent come first, then any queued while the post was out.
            auto& instance = getInstance();
            Json list = queue;
            // Another post may have failed first and stored its records. Loading takes them out,
            // so the save below writes them once, after these. The merged list is not trimmed
            // here: 50 records plus 2 make 52, and the next log() brings them back to 50.
            if (auto meanwhile = instance.loadUserLog()) {
                for (auto& record : *meanwhile)
                    list.push_back(std::move(record));
            }
            instance.saveUserLog(list);
        });
}

// The queue travels as one JSON text inside a form field, not as a JSON body. Either callback may
// be empty, since the wrappers test before calling.
void LirvaneLog::sendLog(const Json& queue, Success suceess, Failure failer) {
    std::string text;
    try {
        text = foundation::json::pretty(queue);
    } catch (const nlohmann::json::exception&) {
        return;
    }
    Json params = {{"logdata", text}};
    LRVUserLogSources::send(
        endpointURL(), params,
        [suceess = std::move(suceess)](const Json& JSON) {
            if (suceess)
                suceess(JSON);
        },
        [failer = std::move(failer)](const foundation::Error& error) {
            if (failer)
                failer(error);
        });
}
