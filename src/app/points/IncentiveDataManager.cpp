/*
 * Keeps two sets of incentive codes: those unlocked on this device and those the service has
 * confirmed. An action is unlocked and saved first and reported afterwards, so a failed report
 * does not take it back. At launch a signed-in member's sets are compared with the service's
 * answer, and codes that are unlocked but unconfirmed are reported again. Both sets are loaded
 * together in the constructor and written together by save(). Service errors are turned into the
 * app's own result codes before they reach a caller.
 */
#include "app/points/IncentiveDataManager.h"

#include <memory>

#include "app/service/APIManager.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVUserAccount.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/KeyedArchive.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Shared.h"
#include "platform/kits/CrashReporter.h"

namespace {

// A stored set of codes; nothing for a missing or unreadable file.
std::optional<std::set<long>> loadSet(const std::optional<std::filesystem::path>& path) {
    // A null path means the folder could not be made; it is treated like a missing file.
    if (!path || !foundation::FileManager::fileExistsAtPath(*path))
        return std::nullopt;
    auto root = foundation::KeyedUnarchiver::unarchiveObjectWithFile(*path);
    const auto* elements = root ? root->elements() : nullptr;
    if (!elements)
        return std::nullopt;
    std::set<long> codes;
    for (const auto& element : *elements) {
        // Elements that are not integers are skipped, and the rest of the set is still used.
        if (auto code = element.integerValue())
            codes.insert(static_cast<long>(*code));
    }
    return codes;
}

bool saveSet(const std::set<long>& codes, const std::optional<std::filesystem::path>& path) {
    if (!path)
        return false;
    foundation::ArchiveValue::Array elements;
    for (long code : codes)
        elements.push_back(foundation::ArchiveValue::int64(code));
    return foundation::KeyedArchiver::archiveRootObject(
        foundation::ArchiveValue::set(std::move(elements)), *path);
}

// Likes and comments are one incentive.
void unlock(std::set<long>& codes, long code) {
    // Codes 1 and 9 are inserted as a pair: unlock(codes, 9) on {3} gives {1, 3, 9}, while
    // unlock(codes, 4) gives {3, 4}. Both sets go through this rule when a code is permitted, so
    // the pair stays equal in each.
    if (code == 1 || code == 9) {
        codes.insert(1);
        codes.insert(9);
    } else {
        codes.insert(code);
    }
}

}  // namespace

IncentiveDataManager& IncentiveDataManager::sharedManager() {
    return foundation::Shared<IncentiveDataManager>::instance();
}

IncentiveDataManager::IncentiveDataManager() {
    auto opened = loadSet(filePathForOpenedIncentive());
    auto confirmed = loadSet(filePathForIncentiveConfirmation());
    if (opened && confirmed) {
        openedIncentives_ = std::move(*opened);
        openedIncentivesConfirmation_ = std::move(*confirmed);
    } else {
        // One file without the other is no state to trust: both start empty.
        save();
    }
}

// Makes the folder on every call, so a path is returned only when its folder is there. Without
// one, loading finds nothing and saving returns false.
std::optional<std::filesystem::path> IncentiveDataManager::directoryPath() const {
    auto folder = foundation::Sandbox::caches() / "incentive";
    if (!foundation::FileManager::createDirectoryAtPath(folder, true))
        return std::nullopt;
    return folder;
}

std::optional<std::filesystem::path> IncentiveDataManager::filePathForOpenedIncentive() const {
    auto folder = directoryPath();
    if (!folder)
        return std::nullopt;
    return *folder / "incentive.dat";
}

std::optional<std::filesystem::path> IncentiveDataManager::filePathForIncentiveConfirmation()
    const {
    auto folder = directoryPath();
    if (!folder)
        return std::nullopt;
    return *folder / "incentive_confirmation.dat";
}

bool IncentiveDataManager::save() {
    // The unlocked set goes first, and if it cannot be written the confirmations are left as they
    // are on disk.
    if (!saveSet(openedIncentives_, filePathForOpenedIncentive()))
        return false;
    return saveSet(openedIncentivesConfirmation_, filePathForIncentiveConfirmation());
}

// Asks the unlocked set only; an action counts as complete before the service has confirmed it.
bool IncentiveDataManager::checkCompleteAction(long code) const {
    return openedIncentives_.count(code) > 0;
}

// Unlocks the code locally, then reports it to the service. withComplete may be empty. For a user
// without a token it is called before this method returns, so a caller must be ready for that.
void IncentiveDataManager::permitIncentive(long code, Complete withComplete) {
    auto token = LRVAccountManager::currentAccount().SNSToken();
    // Unlocking and saving come before the token test and the request, so the action stays
    // unlocked whatever the outcome.
    unlock(openedIncentives_, code);
    save();
    if (!token) {
        // A device-only user has nothing to report with; the action stays unlocked here
        // and unconfirmed.
        if (withComplete)
            withComplete(IncentiveRequestResultAddFailed, IncentiveCodeResultTypeUnknownError);
        return;
    }
    // The service gets the code as it was passed in; its partner from the 1 and 9 pair is not sent
    // along.
    Json params = {{"token", *token}, {"incentiveIdentifier", code}};
    // The answer may arrive after the manager is gone. The weak pointer lets the handler skip the
    // set and still call withComplete.
    std::weak_ptr<IncentiveDataManager> weak = foundation::Shared<IncentiveDataManager>::pointer();
    APIManager::apiRequest(
        kAPIMethodPOST, kAPIRequestTypePlain, "/incentive/add/v1", params, nullptr,
        [weak, code, withComplete](const Json&) {
            if (auto self = weak.lock())
                unlock(self->openedIncentivesConfirmation_, code);
            if (withComplete)
                withComplete(IncentiveRequestResultCompleted, IncentiveCodeResultTypeNone);
        },
        [withComplete](const foundation::Error& error) {
            if (withComplete)
                withComplete(IncentiveRequestResultAddFailed, checkErrorCode(error));
        });
}

void IncentiveDataManager::applicationDidFinishLaunching() {
    if (LRVAccountManager::currentAccount().isSNSUser())
        repairIncentive();
}

void IncentiveDataManager::repairIncentive() {
    auto token = LRVAccountManager::currentAccount().SNSToken().value_or("");
    std::weak_ptr<IncentiveDataManager> weak = foundation::Shared<IncentiveDataManager>::pointer();
    APIManager::apiRequest(
        kAPIMethodGET, "/incentive/getAll/v2/" + token,
        [weak](const Json& JSON) {
            if (auto self = weak.lock())
                self->applyRepairAnswer(JSON);
        },
        [](const foundation::Error& error) {
            kits::CrashReporter::shared().log(
                foundation::format("%s line %d $ IncentiveDataManager: repair failed (%@ %ld)",
                                   __func__, __LINE__, error.domain, error.code));
        });
}

// Brings both sets in line with the service's list, then reports what remains unconfirmed. For
// example, with both sets {3, 4} and an answer giving 4 a completeType of 0, the confirmation of 4
// is erased and 4 is reported again, while 3 is left alone.
void IncentiveDataManager::applyRepairAnswer(const Json& JSON) {
    namespace json = foundation::json;
    // A number as it is, a text as its decimal value; any other value is absent.
    auto codeOf = [](const Json* value) -> std::optional<long> {
        if (!value || !(value->is_number() || value->is_string()))
            return std::nullopt;
        return static_cast<long>(json::integerFromValue(value));
    };
    if (const Json* entries = json::get(JSON, "incentiveFiltersInfo");
        entries && entries->is_array()) {
        for (const auto& entry : *entries) {
            auto identifier = codeOf(json::get(entry, "incentiveIdentifier"));
            // An entry without a usable identifier changes neither set.
            if (!identifier)
                continue;
            auto completeType = codeOf(json::get(entry, "completeType"));
            // An absent completeType compares unequal to 1, so it also withdraws the confirmation.
            // The code itself stays unlocked.
            if (completeType == 1L) {
                openedIncentives_.insert(*identifier);
                openedIncentivesConfirmation_.insert(*identifier);
            } else {
                openedIncentivesConfirmation_.erase(*identifier);
            }
        }
    }
    // The reports add to the set they walk: a copy.
    std::set<long> opened = openedIncentives_;
    for (long code : opened) {
        if (!openedIncentivesConfirmation_.count(code))
            permitIncentive(code, nullptr);
    }
    // Needed even when nothing was reported, since the entries above may have changed either set.
    save();
}

// Strips the "err." marks and reads what is left as a number: "err.15" becomes "15" and then 15.
// An absent text gives 0, which checkErrorCode() maps to the unknown error.
long IncentiveDataManager::getErrorCode(const std::optional<std::string>& text) {
    if (!text)
        return 0;
    std::string rest = *text;
    // The search restarts from the beginning after each removal, so a mark formed by joining the
    // two sides is removed too.
    for (auto at = rest.find("err."); at != std::string::npos; at = rest.find("err."))
        rest.erase(at, 4);
    const Json value = rest;
    return static_cast<long>(foundation::json::integerFromValue(&value));
}

int IncentiveDataManager::checkErrorCode(const foundation::Error& error) {
    namespace json = foundation::json;
    const Json* status = json::get(error.userInfo, "status");
    // A status of 1 takes precedence over any error code in the same answer.
    if (status && json::integerFromValue(status) == 1)
        return IncentiveCodeResultTypeNone;
    switch (getErrorCode(json::stringFromValue(json::get(error.userInfo, {"error", "code"})))) {
        case 1:
            return IncentiveCodeResultTypeInvalidParameter;
        case 6:
            return IncentiveCodeResultTypeUnknownUser;
        case 15:
            return IncentiveCodeResultTypeNoDataOrExpired;
        case 18:
            return IncentiveCodeResultTypeAlreadyReceived;
        default:
            return IncentiveCodeResultTypeUnknownError;
    }
}
