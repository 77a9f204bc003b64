/*
 * Turns push identifiers into JSON records, keeps them in a list on disk and works that list off
 * over the network. A new identifier is appended and saved, then the whole list is offered to a
 * serial queue as one request per record. Both handlers of a request end in the same method, which
 * frees the record for another send and, after a confirmed answer, removes it from the list and
 * the file. The compact JSON text of a record links queueing to finishing. The list is read from
 * disk on first use, so access to it goes through the lazy loader.
 */
#include "app/service/PushOpenManager.h"

#include <algorithm>

#include "app/service/APIManager.h"
#include "app/service/APIRequest.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVUserAccount.h"
#include "app/support/NSString+LRVUtilities.h"
#include "platform/foundation/ArchiveValue.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/KeyedArchive.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Shared.h"
#include "platform/net/JSONRequestOperation.h"
#include "platform/net/URLRequest.h"

namespace {

namespace json = foundation::json;

// The record of the Data model, made with the current account.
Json makeRecord(const std::string& pushIdentifier) {
    // The values are frozen here: a record sent again in a later launch still carries the token,
    // system and app version it was made with.
    auto& account = LRVAccountManager::currentAccount();
    Json record = {{"pushIdentifier", pushIdentifier}};
    // An absent or empty token leaves its key out of the record instead of sending an empty
    // string.
    if (auto token = account.deviceToken(); token && !token->empty())
        record["deviceToken"] = *token;
    const Json version = LRVUtilities::systemVersionString();
    // "%f" prints six decimals, so a version read as 9.3 becomes "iOS9.300000"; one that yields no
    // number becomes "iOS0.000000".
    record["deviceOS"] = foundation::format("iOS%f", json::numberFromValue(version).value_or(0.0));
    auto languages = foundation::Locale::preferredLanguages();
    record["locale"] = languages.empty() ? std::string() : languages.front();
    record["appVersion"] = foundation::Bundle::main().bundleVersion();
    if (auto legacy = account.deviceLegacyToken(); legacy && !legacy->empty())
        record["legacyToken"] = *legacy;
    return record;
}

}  // namespace

PushOpenManager& PushOpenManager::sharedManager() {
    return foundation::Shared<PushOpenManager>::instance();
}

PushOpenManager::PushOpenManager() = default;

PushOpenManager::~PushOpenManager() {
    // The queue exists only after its first use. Cancelling loses no report, because unconfirmed
    // records stay in the file.
    if (operationQueue_)
        operationQueue_->cancelAllOperations();
}

std::filesystem::path PushOpenManager::filePath() {
    return foundation::Sandbox::caches() / "push_open.dat";
}

Json& PushOpenManager::loadedList() {
    if (!loaded_) {
        // Set before reading, so a missing or unreadable file is tried once and leaves an empty
        // array that can be appended to.
        loaded_ = true;
        paramsList_ = Json::array();
        auto root = foundation::KeyedUnarchiver::unarchiveObjectWithFile(filePath());
        if (root && root->elements()) {
            for (const auto& element : *root->elements()) {
                Json record = element.toJson();
                // Only dictionaries with an identifier are reports.
                if (record.is_object() && json::get(record, "pushIdentifier"))
                    paramsList_.push_back(std::move(record));
            }
        }
    }
    return paramsList_;
}

const Json& PushOpenManager::paramsList() {
    return loadedList();
}

bool PushOpenManager::save() {
    // Going through the loader matters: a save before the first read picks up the stored records
    // instead of overwriting them with nothing.
    return foundation::KeyedArchiver::archiveRootObject(
        foundation::ArchiveValue::fromJson(loadedList()), filePath());
}

foundation::OperationQueue& PushOpenManager::operationQueue() {
    if (!operationQueue_) {
        operationQueue_ = std::make_unique<foundation::OperationQueue>("PushOpenManager");
        operationQueue_->setMaxConcurrentOperationCount(1);
    }
    return *operationQueue_;
}

void PushOpenManager::openPushNotification(const std::string& pushIdentifier) {
    auto& list = loadedList();
    // Only the identifier is compared, so a repeated push adds no second record even if the token
    // or language has changed since.
    bool known = std::any_of(list.begin(), list.end(), [&](const Json& record) {
        return json::stringFromValue(json::get(record, "pushIdentifier")) == pushIdentifier;
    });
    if (!known) {
        list.push_back(makeRecord(pushIdentifier));
        save();
    }
    // Runs for a known identifier too, which gives records that failed earlier another attempt.
    sendAllParams();
}

void PushOpenManager::sendAllParams() {
    // Walks a copy, so a change to the list during the loop cannot invalidate the iteration.
    for (const auto& record : Json(loadedList())) {
        std::string key = json::compact(record);
        // Sending twice (a launch from a push does) posts each record once.
        if (!pending_.insert(key).second)
            continue;
        auto operation = operationWithParams(record);
        operation->setQueuePriority(foundation::QueuePriority::VeryLow);
        operationQueue().addOperation(std::move(operation));
    }
}

std::shared_ptr<foundation::Operation> PushOpenManager::operationWithParams(const Json& params) {
    net::URLRequest request =
        APIManager::getRequest({.method = APIMethod::POST, .urlPath = kPath, .params = params});
    request.setValue(APIManager::serviceAPIKey(), "API-KEY");
    // A handler may run after the manager is gone; it then does nothing, and the record stays in
    // the file for a later launch.
    std::weak_ptr<PushOpenManager> weak = foundation::Shared<PushOpenManager>::pointer();
    // Must be built exactly as in sendAllParams, or finishing would not release the pending entry
    // and the record could not be queued again.
    std::string key = json::compact(params);
    return net::JSONRequestOperation::JSONRequestOperationWithRequest(
        std::move(request),
        [weak, key, params](const net::URLRequest&, const net::HTTPURLResponse&, const Json& JSON) {
            bool confirmed = json::stringFromValue(json::get(JSON, "status")) == "1";
            if (auto self = weak.lock())
                self->finished(key, params, confirmed);
        },
        [weak, key, params](const net::URLRequest&, const net::HTTPURLResponse*,
                            const foundation::Error&, const Json&) {
            if (auto self = weak.lock())
                self->finished(key, params, false);
        });
}

void PushOpenManager::finished(const std::string& key, const Json& record, bool confirmed) {
    // Released before the check, so an unconfirmed record can be queued by the next sendAllParams;
    // nothing here retries by itself.
    pending_.erase(key);
    if (!confirmed)
        return;
    auto& list = loadedList();
    // Matches by value, since positions may have shifted while the request was under way.
    list.erase(std::remove(list.begin(), list.end(), record), list.end());
    save();
}
