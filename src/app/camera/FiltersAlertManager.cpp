/*
 * Keeps a list of alerts fetched as JSON and picks from it the next one that is due. A fetch
 * started by execute replaces the list in memory, writes it to the caches folder and then asks for
 * the pictures; a failed fetch falls back on whatever list is held or stored. The selection side
 * reads the same list through filtersAlerts, filters it by app version, time window and the
 * identifiers already recorded in the user defaults, and records its choice before returning it.
 * The chosen alert is then reduced to a picture address and the text for the user's language. The
 * fetch callbacks hold the manager weakly, so a late answer does nothing once it is gone.
 */
#include "app/camera/FiltersAlertManager.h"

#include <algorithm>

#include "app/service/CloudStorage.h"
#include "app/service/ImageCacheManager.h"
#include "app/support/NSDateFormatter+GregorianCalendar.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Shared.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/HTTPRequestOperation.h"
#include "platform/net/URLRequest.h"

using foundation::FileManager;
namespace json = foundation::json;

namespace {

constexpr const char* kAlertFilePath = "lirvane-filters/filter_alert.json";
constexpr const char* kAlertFileName = "alerts.plist";
constexpr double kAlertTimeout = 10;

// A plain file that occupies the name gives false, just like a missing path.
bool isFolder(const std::filesystem::path& path) {
    bool folder = false;
    return FileManager::fileExistsAtPath(path, &folder) && folder;
}

// Property lists hold no null.
bool fitsPropertyList(const Json& value) {
    if (value.is_null())
        return false;
    // Checks nested values too, so a null at any depth rejects the whole tree. An empty array or
    // object passes.
    if (value.is_array() || value.is_object())
        return std::all_of(value.begin(), value.end(), fitsPropertyList);
    return true;
}

// Gives nothing when the text does not fit the pattern, which the window check treats as not due.
std::optional<double> parseAlertDate(const std::string& text) {
    foundation::DateFormatter formatter = GregorianCalendar::initWithGregorianCalendar();
    formatter.setDateFormat("yyyy-MM-dd HH:mm:ss");
    return formatter.dateFromString(text);
}

// The pointer leads into the object passed in, so it must not outlive that object or a change to
// it. A member of another type counts as absent.
const std::string* textMember(const Json& object, const char* key) {
    const Json* value = json::get(object, key);
    return value && value->is_string() ? &value->get_ref<const std::string&>() : nullptr;
}

}  // namespace

FiltersAlertManager& FiltersAlertManager::sharedManager() {
    return foundation::Shared<FiltersAlertManager>::instance();
}

std::weak_ptr<FiltersAlertManager> FiltersAlertManager::weakSelf() {
    return foundation::Shared<FiltersAlertManager>::pointer();
}

std::optional<std::filesystem::path> FiltersAlertManager::directoryPath() const {
    const auto folder = foundation::Sandbox::caches() / "filters_alert";
    if (!isFolder(folder) && !FileManager::createDirectoryAtPath(folder, false))
        return std::nullopt;
    return folder;
}

const std::optional<Json>& FiltersAlertManager::filtersAlerts() {
    // An empty array counts as a held list and stops further reads. A failed read caches nothing,
    // so the next call tries the file again.
    if (filtersAlerts_)
        return filtersAlerts_;
    auto folder = directoryPath();
    if (!folder)
        return filtersAlerts_;
    auto bytes = FileManager::contentsAtPath(*folder / kAlertFileName);
    if (!bytes)
        return filtersAlerts_;
    // A damaged file reads as no list; the next successful fetch replaces it.
    auto stored =
        json::parse(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    // Only an array is kept, because the loops over the list take its elements to be alerts.
    if (stored && stored->is_array())
        filtersAlerts_ = std::move(*stored);
    return filtersAlerts_;
}

bool FiltersAlertManager::save() {
    auto folder = directoryPath();
    // The folder is asked for first, so it gets created even when there turns out to be no list to
    // write.
    if (!filtersAlerts_ || !folder || !fitsPropertyList(*filtersAlerts_))
        return false;
    // The content is compact JSON text despite the file's extension, and filtersAlerts parses it
    // as JSON.
    return FileManager::writeToFile(json::compact(*filtersAlerts_), *folder / kAlertFileName, true);
}

void FiltersAlertManager::loadImages() {
    const auto& alerts = filtersAlerts();
    if (!alerts)
        return;
    for (const Json& alert : *alerts) {
        if (const std::string* url = textMember(alert, "imageurl")) {
            // The result is ignored here: the request is made for its effect on the image cache.
            ImageCacheManager::sharedInstance().imageWithURL(
                *url, [](ImageCacheManager::ImagePtr, const std::optional<foundation::Error>&) {});
        }
    }
}

void FiltersAlertManager::execute() {
    auto weak = weakSelf();
    loadFiltersAlertsWithCompleteHandler(
        [weak](const std::optional<Json>& alerts) {
            auto self = weak.lock();
            if (!self)
                return;
            // A missing or non-array "alerts" becomes an empty list, so a successful answer
            // without alerts clears the earlier ones instead of leaving them in place.
            self->filtersAlerts_ = alerts && alerts->is_array() ? *alerts : Json::array();
            // A failed write is tolerated, since loadImages and later checks work from the list in
            // memory.
            self->save();
            self->loadImages();
        },
        [weak](const foundation::Error&) {
            // The held list is left as it was; loadImages reads the stored one if none is in
            // memory yet.
            if (auto self = weak.lock())
                self->loadImages();
        });
}

void FiltersAlertManager::loadFiltersAlertsWithCompleteHandler(CompleteHandler completeHandler,
                                                               FailHandler failHandler) {
    // Local and remote caches are bypassed so that a changed list is seen at the next fetch.
    net::URLRequest request(CloudStorage::URLForPath(kAlertFilePath), kAlertTimeout,
                            net::URLRequestCachePolicy::ReloadIgnoringLocalAndRemoteCacheData);
    auto operation = net::HTTPRequestOperation::make(std::move(request));
    operation->setCompletionBlockWithSuccess(
        [completeHandler, failHandler](net::HTTPRequestOperation& op) {
            auto document = json::parse(op.responseData());
            if (!document) {
                failHandler(foundation::Error(
                    foundation::kCocoaErrorDomain, 3840,
                    {{foundation::kLocalizedDescriptionKey,
                      "The data couldn't be read because it isn't in the correct format."}}));
                return;
            }
            // Valid JSON with another top level, such as a bare array, is reported as a failure of
            // its own, so the list already held survives it.
            if (!document->is_object()) {
                failHandler(foundation::Error("Lirvane", 404));
                return;
            }
            const Json* alerts = json::get(*document, "alerts");
            // A missing "alerts" member is still a success, passed on as nothing.
            completeHandler(alerts ? std::optional<Json>(*alerts) : std::nullopt);
        },
        [failHandler](net::HTTPRequestOperation&, const foundation::Error& error) {
            failHandler(error);
        });
    operation->start();
}

std::optional<Json> FiltersAlertManager::filtersAlertBeforeCheck() {
    auto& defaults = foundation::UserDefaults::standard();
    Json seen = defaults.arrayForKey(kCheckedAlertsKey).value_or(Json::array());
    const float version = appVersion();
    const auto& alerts = filtersAlerts();
    if (!alerts)
        return std::nullopt;
    for (const Json& alert : *alerts) {
        if (!alert.is_object())
            continue;
        // Without a number the minimum is 0. Both sides are narrowed to float so that equal
        // decimals compare equal: 3.1 as a float is slightly below 3.1 as a double, and a mixed
        // comparison would reject the matching version.
        const float from =
            static_cast<float>(json::numberFromValue(json::get(alert, "fromVer")).value_or(0));
        if (!(version >= from))
            continue;
        if (!checkAlertTimeWithStarDateString(json::optionalString(alert, "startDate"),
                                              json::optionalString(alert, "endDate"))) {
            continue;
        }
        // An alert without a text identifier could not be recorded as handed out and would come
        // back at every call, so it is passed over.
        const std::string* identifier = textMember(alert, "alertId");
        if (!identifier)
            continue;
        if (std::find(seen.begin(), seen.end(), Json(*identifier)) != seen.end())
            continue;
        // Recorded and synchronized before returning, so the alert is not offered again even if
        // the caller shows nothing. With "a" and "b" both due, the first call gives "a", the
        // second "b" and the third nothing.
        seen.push_back(*identifier);
        defaults.setObject(seen, kCheckedAlertsKey);
        defaults.synchronize();
        return alert;
    }
    return std::nullopt;
}

std::optional<EditFlow::FilterAlert> FiltersAlertManager::dueFilterAlert() {
    const auto alert = filtersAlertBeforeCheck();
    if (!alert)
        return std::nullopt;
    return filterAlertFrom(*alert);
}

EditFlow::FilterAlert FiltersAlertManager::filterAlertFrom(const Json& alert) {
    EditFlow::FilterAlert shown;
    shown.imageURL = json::string(alert, "imageurl");
    if (const auto entry = messageAtSelectLocaleFromAlert(alert)) {
        shown.title = json::string(*entry, "title");
        shown.message = json::string(*entry, "message");
    }
    return shown;
}

std::optional<Json> FiltersAlertManager::messageAtSelectLocaleFromAlert(const Json& alert) {
    const auto languages = foundation::Locale::preferredLanguages();
    const std::string language = languages.empty() ? std::string() : languages.front();
    const Json* messages = json::get(alert, "messages");
    if (!json::isArray(messages) || messages->empty())
        return std::nullopt;
    // The language is the outer loop, so a match for it anywhere in the list wins over an earlier
    // "en" entry. Locales are compared as whole strings: for "en-US" and a single "en" message,
    // the first pass finds nothing and the second returns it.
    for (const char* wanted : {language.c_str(), "en"}) {
        for (const Json& message : *messages) {
            const std::string* locale = textMember(message, "locale");
            if (locale && *locale == wanted)
                return message;
        }
    }
    return std::nullopt;
}

float FiltersAlertManager::appVersion() {
    const std::string version = foundation::Bundle::main().bundleVersion();
    if (version.empty())
        return 0;
    return static_cast<float>(json::numberFromValue(Json(version)).value_or(0));
}

bool FiltersAlertManager::checkAlertTimeWithStarDateString(
    const std::optional<std::string>& startDate,
    const std::optional<std::string>& withEndDateString) {
    // The time is read once so that both limits are tested against the same moment. With a start
    // at 100 and an end at 200, the moments 100 and 200 are due, 99 and 201 are not.
    const double now = foundation::Clock::current().now();
    if (startDate) {
        auto start = parseAlertDate(*startDate);
        if (!start || *start > now)
            return false;
    }
    if (!withEndDateString)
        return false;
    auto end = parseAlertDate(*withEndDateString);
    return end && now <= *end;
}
