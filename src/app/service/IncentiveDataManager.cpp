/*
 * Tracks which incentive codes are unlocked on this device and which of those the service has
 * confirmed, as two sets saved in two files. An action is unlocked locally first and then
 * reported; the answer moves it into the confirmed set. A repair fetches the service's list,
 * merges it and reports again whatever is opened but unconfirmed. Answers change the sets only
 * while the session that asked is still current. The rest maps codes to localized texts and
 * service errors to result types.
 */
#include "app/service/IncentiveDataManager.h"

#include <iterator>
#include <memory>
#include <utility>

#include "app/service/APIManager.h"
#include "app/service/APIRequest.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVUserAccount.h"
#include "app/service/MemberSession.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/FirstFrame.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/KeyedArchive.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Shared.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/kits/CrashReporter.h"

namespace {

// A stored set of codes; nothing for a missing or unreadable file.
std::optional<std::set<long>> loadSet(const std::optional<std::filesystem::path>& path) {
    // Absent and empty differ here: a file holding an empty set counts as loaded, while nullopt
    // sends migrateIfNeeded to the older keys.
    if (!path || !foundation::FileManager::fileExistsAtPath(*path))
        return std::nullopt;
    auto root = foundation::KeyedUnarchiver::unarchiveObjectWithFile(*path);
    const auto* elements = root ? root->elements() : nullptr;
    if (!elements)
        return std::nullopt;
    std::set<long> codes;
    for (const auto& element : *elements) {
        if (auto code = element.integerValue())
            codes.insert(static_cast<long>(*code));
    }
    return codes;
}

bool saveSet(const std::set<long>& codes, const std::optional<std::filesystem::path>& path) {
    // No path means the folder could not be made; the false travels up through save().
    if (!path)
        return false;
    foundation::ArchiveValue::Array elements;
    for (long code : codes)
        elements.push_back(foundation::ArchiveValue::int64(code));
    return foundation::KeyedArchiver::archiveRootObject(
        foundation::ArchiveValue::set(std::move(elements)), *path);
}

// The words of the older user-defaults keys, by code (1 to 9).
constexpr const char* kLegacyWords[] = {"GOOD",          "POST",    "ACCOUNT",
                                        "FACEBOOK",      "TWITTER", "ADDRESSBOOK",
                                        "INVITE_FRIEND", "FOLLOW",  "COMMENT"};

bool isAction(long code) {
    // The text lookups below index their nine-entry tables with code - 1, so this range is also
    // their bounds check.
    return code >= 1 && code <= 9;
}

// Likes and comments are one incentive.
void unlock(std::set<long>& codes, long code) {
    // Because both codes go in together, a report of 1 that succeeds also confirms 9, and a later
    // repair has no reason to report 9 by itself.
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

// The order matters: the files are read first, migration turns the results into the live sets, and
// only then is the manager registered for account and session callbacks, which change those sets.
// The pointers it registers with refer to this object but share ownership of the anchor alone, so
// they do not keep the manager alive.
IncentiveDataManager::IncentiveDataManager() : observerAnchor_(std::make_shared<int>(0)) {
    loadedOpened_ = loadSet(filePathForOpenedIncentive());
    loadedConfirmation_ = loadSet(filePathForIncentiveConfirmation());
    migrateIfNeeded();
    deleteLegacyUserDefaultsIfNeeded();
    LRVAccountManager::currentAccount().addObserver(
        std::shared_ptr<LRVUserAccountObserver>(observerAnchor_, this));
    LRVAccountManager::holdInMemberSessions(std::shared_ptr<MemberScoped>(observerAnchor_, this));
}

IncentiveDataManager::~IncentiveDataManager() {
    // Checks for the shared account manager first, so that destruction does not reach for one that
    // is not there.
    if (LRVAccountManager::hasSharedInstance())
        LRVAccountManager::currentAccount().removeObserver(this);
}

bool IncentiveDataManager::migrateIfNeeded() {
    // Moves the loaded sets out of the members, so this can run only once: a second call would
    // find neither and replace the live sets with empty ones plus whatever older keys remain.
    auto loadedOpened = std::exchange(loadedOpened_, std::nullopt);
    auto loadedConfirmation = std::exchange(loadedConfirmation_, std::nullopt);
    if (loadedOpened && loadedConfirmation) {
        openedIncentives_ = std::move(*loadedOpened);
        openedIncentivesConfirmation_ = std::move(*loadedConfirmation);
        return true;
    }
    // A set that did load is kept: the legacy keys are long gone on most devices, and a
    // device-only user has no repair to win the unlocks back.
    openedIncentives_ = loadedOpened.value_or(std::set<long>{});
    openedIncentivesConfirmation_ = loadedConfirmation.value_or(std::set<long>{});
    auto& defaults = foundation::UserDefaults::standard();
    // Adds to a set the codes whose older key is true, and removes each key whatever its value.
    // Code 2 with the first prefix reads "UDKEY_INCENTIVE_LOCAL_POST".
    auto moveColumn = [&defaults](const char* prefix, std::set<long>& into) {
        for (long code = 1; code <= static_cast<long>(std::size(kLegacyWords)); ++code) {
            std::string key = std::string(prefix) + kLegacyWords[code - 1];
            if (defaults.boolForKey(key))
                into.insert(code);
            defaults.removeObjectForKey(key);
        }
    };
    // The LOCAL keys hold what was opened on the device, the plain ones what was confirmed. One
    // prefix begins with the other, but the keys are built from whole words, so the two columns do
    // not mix.
    moveColumn("UDKEY_INCENTIVE_LOCAL_", openedIncentives_);
    moveColumn("UDKEY_INCENTIVE_", openedIncentivesConfirmation_);
    // The files are written before the key removals are flushed; false means that one of these
    // steps failed.
    if (!save())
        return false;
    return defaults.synchronize();
}

void IncentiveDataManager::deleteLegacyUserDefaultsIfNeeded() {
    auto& defaults = foundation::UserDefaults::standard();
    for (const char* word : kLegacyWords) {
        defaults.removeObjectForKey(std::string("UDKEY_INCENTIVE_DL_") + word);
        defaults.removeObjectForKey(std::string("UDKEY_INCENTIVE_DATA_") + word);
    }
    // Keys nothing reads any more: their removal reaches the disk after the first frame at
    // launch rather than hold it up with a flush (tens of milliseconds on a busy disk).
    foundation::FirstFrame::afterDrawn([] { foundation::UserDefaults::standard().synchronize(); });
}

void IncentiveDataManager::userAccountDidUpdate(LRVUserAccount& account,
                                                const std::set<std::string>& changedKeys) {
    // Other account changes leave the unlocks alone; only a different identifier or a changed
    // linked account gets past this point.
    if (!changedKeys.count("SNSIdentifier") && !changedKeys.count("facebookID") &&
        !changedKeys.count("twitterID"))
        return;
    foundation::UserDefaults::standard().removeObjectForKey("KEY_INCENTIVE_COMPLETE_REPAIR");
    // For an SNS user the set is not emptied here: the repair merges the service's list into it.
    // For anyone else the opened set is cleared and saved.
    if (account.isSNSUser()) {
        sharedManager().repairIncentive();
        return;
    }
    foundation::NotificationCenter::defaultCenter().post(kIncentiveFiltersRevokedNotification);
    openedIncentives_.clear();
    save();
}

// Drops the opened set only when one member's session follows another's. A next session that
// starts as ContentReset keeps it, and so does a change to or from a device-only user, as far as
// this callback goes.
void IncentiveDataManager::memberSessionDidEnd(const MemberSession& ended,
                                               const MemberSession& next) {
    // What a member unlocked was theirs: the next member's filters open by their own unlocks,
    // which the repair the account's change sets going brings from the service, and the earlier
    // member's are never reported as the next one's. (A device-only user's unlocks go on with
    // the member they become; the device-only user's own are emptied by that change too.)
    if (ended.isMember() && next.isMember() && next.start() != MemberSession::Start::ContentReset) {
        openedIncentives_.clear();
        save();
    }
}

// Makes the folder on each request rather than once, since the system may empty Caches. A failure
// gives nullopt, which the path methods pass on: loading then finds nothing, saving returns false,
// and the sets in memory go on working.
std::optional<std::filesystem::path> IncentiveDataManager::directoryPath() const {
    auto folder = foundation::Sandbox::caches() / "incentive";
    if (!foundation::FileManager::createDirectoryAtPath(folder, true)) {
        kits::CrashReporter::shared().log(
            "IncentiveDataManager: the incentive folder cannot be made; unlocks stay in memory");
        return std::nullopt;
    }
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
    // The opened set goes first, and a failure there skips the second file. Most callers ignore
    // the result, because the sets in memory stay valid either way.
    if (!saveSet(openedIncentives_, filePathForOpenedIncentive()))
        return false;
    return saveSet(openedIncentivesConfirmation_, filePathForIncentiveConfirmation());
}

bool IncentiveDataManager::checkCompleteAction(long code) const {
    return openedIncentives_.count(code) > 0;
}

// Unlocks and saves before any request is sent, so the filter opens without waiting for the
// network. Only the confirmation depends on the answer.
void IncentiveDataManager::permitIncentive(long code, Complete withComplete) {
    auto session = session_.lock();
    const auto token = session ? session->token() : std::nullopt;
    unlock(openedIncentives_, code);
    save();
    if (!token) {
        // A device-only user has nothing to report with; the action stays unlocked here
        // and unconfirmed.
        if (withComplete)
            withComplete(IncentiveRequestResultAddFailed, IncentiveCodeResultTypeUnknownError);
        return;
    }
    Json params = {{"token", *token}, {"incentiveIdentifier", code}};
    // A weak pointer lets the manager go away while the request is under way; the answer then
    // changes no set.
    std::weak_ptr<IncentiveDataManager> weak = foundation::Shared<IncentiveDataManager>::pointer();
    APIManager::apiRequest(
        {.method = APIMethod::POST,
         .urlPath = "/incentive/add/v1",
         .params = params,
         .session = session},
        [weak, session, code, withComplete](const Json&) {
            // A confirmation for a member who has gone is not theirs to keep.
            if (auto self = weak.lock(); self && session->isCurrent())
                unlock(self->openedIncentivesConfirmation_, code);
            // Called even when the manager or the member has gone, since the service did accept
            // the report.
            if (withComplete)
                withComplete(IncentiveRequestResultCompleted, IncentiveCodeResultTypeNone);
        },
        [withComplete](const foundation::Error& error) {
            // The code stays opened but unconfirmed, so the next repair that succeeds reports it
            // again.
            if (withComplete)
                withComplete(IncentiveRequestResultAddFailed, checkErrorCode(error));
        });
}

// Works the other way round from permitIncentive: nothing is unlocked until the service has
// answered, so a failure leaves the opened set as it was.
void IncentiveDataManager::getIncentive(long code, Complete withComplete) {
    auto session = session_.lock();
    if (!session) {
        if (withComplete)
            withComplete(IncentiveRequestResultGetFailed, IncentiveCodeResultTypeUnknownError);
        return;
    }
    const auto token = session->token().value_or("");
    std::weak_ptr<IncentiveDataManager> weak = foundation::Shared<IncentiveDataManager>::pointer();
    APIManager::apiRequest(
        {.method = APIMethod::GET,
         .urlPath = foundation::format("/incentive/get/v1/%@/%ld", token, code),
         .session = session},
        [weak, session, code, withComplete](const Json&) {
            auto self = weak.lock();
            if (!self)
                return;
            // An answer for a session that is no longer current unlocks nothing, so that one
            // member's reward does not open for the next.
            if (session->isCurrent())
                unlock(self->openedIncentives_, code);
            if (withComplete)
                withComplete(IncentiveRequestResultCompleted, IncentiveCodeResultTypeNone);
        },
        [withComplete](const foundation::Error& error) {
            if (withComplete)
                withComplete(IncentiveRequestResultGetFailed, checkErrorCode(error));
        });
}

// Both ends belong to the range: 19999 is a reward filter, 20000 is not. It does not overlap the
// action codes 1 to 9, so a code falls into one group at most.
bool IncentiveDataManager::isRewardFilterIncentive(long code) {
    return code >= 10000 && code <= 19999;
}

std::optional<std::string> IncentiveDataManager::incentiveGetCompleteMessageWithIncentiveIdentifier(
    long code) {
    static constexpr const char* kKeys[] = {
        "INCENTIVE_MESSAGE_01_GOOD",    "INCENTIVE_MESSAGE_02_POST",
        "INCENTIVE_MESSAGE_03_ACCOUNT", "INCENTIVE_MESSAGE_04_FACEBOOK",
        "INCENTIVE_MESSAGE_05_TWITTER", "INCENTIVE_MESSAGE_06_ADDRESSBOOK",
        "INCENTIVE_MESSAGE_07_INVITE",  "INCENTIVE_MESSAGE_08_FOLLOW",
        "INCENTIVE_MESSAGE_09_COMMENT"};
    // Must come before the index: code 0 would read in front of the table. Code 3 takes entry 2,
    // the ACCOUNT message. Reward filters have no text here and give nullopt, unlike in the two
    // methods below.
    if (!isAction(code))
        return std::nullopt;
    return foundation::localizedString(kKeys[code - 1]);
}

std::optional<std::string> IncentiveDataManager::getIncentiveActionString(long code) {
    static constexpr const char* kKeys[] = {
        "INCENTIVE_NOTIFICATION_01_GOOD",    "INCENTIVE_NOTIFICATION_02_POST",
        "INCENTIVE_NOTIFICATION_03_ACCOUNT", "INCENTIVE_NOTIFICATION_04_FACEBOOK",
        "INCENTIVE_NOTIFICATION_05_TWITTER", "INCENTIVE_NOTIFICATION_06_ADDRESSBOOK",
        "INCENTIVE_NOTIFICATION_07_INVITE",  "INCENTIVE_NOTIFICATION_08_FOLLOW",
        "INCENTIVE_NOTIFICATION_09_COMMENT"};
    if (isAction(code))
        return foundation::localizedString(kKeys[code - 1]);
    if (isRewardFilterIncentive(code))
        return std::string("限定ページのポイント消費");
    return std::nullopt;
}

std::optional<std::string> IncentiveDataManager::getIncentiveAlertMessageForEdit(long code) {
    // The last entry repeats the first because codes 1 and 9 unlock together and share one
    // message.
    static constexpr const char* kKeys[] = {
        "INCENTIVE_EDITOR_MESSAGE_01_GOOD_COMMENT", "INCENTIVE_EDITOR_MESSAGE_02_POST",
        "INCENTIVE_EDITOR_MESSAGE_03_ACCOUNT",      "INCENTIVE_EDITOR_MESSAGE_04_FACEBOOK",
        "INCENTIVE_EDITOR_MESSAGE_05_TWITTER",      "INCENTIVE_EDITOR_MESSAGE_06_ADDRESSBOOK",
        "INCENTIVE_EDITOR_MESSAGE_07_INVITE",       "INCENTIVE_EDITOR_MESSAGE_08_FOLLOW",
        "INCENTIVE_EDITOR_MESSAGE_01_GOOD_COMMENT"};
    if (isAction(code)) {
        // The localized message is itself a format string, and the second localized text is its
        // argument. A translation has to keep the placeholder.
        return foundation::format(foundation::localizedString(kKeys[code - 1]),
                                  foundation::localizedString("INCENTIVE_EDITOR_MESSAGE_ADD"));
    }
    if (isRewardFilterIncentive(code))
        return foundation::localizedString("REWARD_FILTER_GET_ALERT_MESSAGE");
    return std::nullopt;
}

std::string IncentiveDataManager::getErrorMessageFromCodeResultType(int type) {
    switch (type) {
        case IncentiveCodeResultTypeInvalidParameter:
            return "pnvalid parameter";
        case IncentiveCodeResultTypeUnknownUser:
            return "unknown user";
        case IncentiveCodeResultTypeNoDataOrExpired:
            return "none data or expired";
        case IncentiveCodeResultTypeAlreadyReceived:
            return "already recived";
        case IncentiveCodeResultTypeUnknownError:
            return "unknown error";
        // Takes in IncentiveCodeResultTypeNone as well as any value outside the list.
        default:
            return "Not Error";
    }
}

// For a signed-in SNS user each launch starts a repair, which also gives reports that failed in an
// earlier run another try.
void IncentiveDataManager::applicationDidFinishLaunching() {
    if (LRVAccountManager::currentAccount().isSNSUser())
        repairIncentive();
}

// Asks for the service's complete list and hands it to applyRepairAnswer. Without a session there
// is nobody to ask for, and nothing happens.
void IncentiveDataManager::repairIncentive() {
    auto session = session_.lock();
    if (!session)
        return;
    const auto token = session->token().value_or("");
    std::weak_ptr<IncentiveDataManager> weak = foundation::Shared<IncentiveDataManager>::pointer();
    APIManager::apiRequest(
        {.method = APIMethod::GET, .urlPath = "/incentive/getAll/v2/" + token, .session = session},
        [weak, session](const Json& JSON) {
            // Another member's list would unlock (and report as theirs) what they never did.
            if (auto self = weak.lock(); self && session->isCurrent())
                self->applyRepairAnswer(JSON);
        },
        [](const foundation::Error& error) {
            // A failed repair is only logged and leaves both sets alone; the next launch or
            // relevant account change tries again.
            kits::CrashReporter::shared().log(
                foundation::format("%s line %d $ IncentiveDataManager: repair failed (%@ %ld)",
                                   __func__, __LINE__, error.domain, error.code));
        });
}

// Turns the answer into pairs of identifier and completeType. An entry with "5" and 1 gives (5,
// 1), one with 5 and no completeType gives (5, 0), and one without an identifier is left out. A
// missing or non-array list gives no pairs, so the sets are not changed by it.
std::vector<std::pair<long, long>> IncentiveDataManager::repairEntries(const Json& answer) {
    namespace json = foundation::json;
    // A number as it is, a text as its decimal value; any other value is absent.
    auto codeOf = [](const Json* value) -> std::optional<long> {
        if (!value || !(value->is_number() || value->is_string()))
            return std::nullopt;
        return static_cast<long>(json::integerFromValue(value));
    };
    std::vector<std::pair<long, long>> entries;
    const Json* list = json::get(answer, "incentiveFiltersInfo");
    if (!list || !list->is_array())
        return entries;
    for (const auto& entry : *list) {
        auto identifier = codeOf(json::get(entry, "incentiveIdentifier"));
        if (identifier)
            entries.emplace_back(*identifier, codeOf(json::get(entry, "completeType")).value_or(0));
    }
    return entries;
}

// Merges the service's view and then reports the difference. With 2 and 4 opened, 4 confirmed and
// an answer of (5, 1) and (4, 0), the opened set becomes 2, 4, 5 and the confirmed set 5 alone, so
// 2 and 4 are reported.
void IncentiveDataManager::applyRepairAnswer(const Json& JSON) {
    for (auto [identifier, completeType] : repairEntries(JSON)) {
        if (completeType == 1) {
            openedIncentives_.insert(identifier);
            openedIncentivesConfirmation_.insert(identifier);
        } else {
            // Only the confirmation is withdrawn. A code opened on this device stays open and is
            // reported below; one never opened here stays closed.
            openedIncentivesConfirmation_.erase(identifier);
        }
    }
    // The reports add to the set they walk: a copy.
    std::set<long> opened = openedIncentives_;
    // Walking the copy also keeps the walk to what was open at the start: if only 1 is open,
    // reporting it adds 9 to the live set, but 9 gets no report of its own.
    for (long code : opened) {
        if (!openedIncentivesConfirmation_.count(code))
            permitIncentive(code, nullptr);
    }
    // Needed even after the loop: permitIncentive saves too, but it does not run when there is
    // nothing to report.
    save();
}

long IncentiveDataManager::getErrorCode(const std::optional<std::string>& text) {
    if (!text)
        return 0;
    std::string rest = *text;
    // Removes every "err." so that the digits can be read as a number: "err.018" becomes "018",
    // then 18, which checkErrorCode maps to already received. No text at all gives 0, which has no
    // case there.
    for (auto at = rest.find("err."); at != std::string::npos; at = rest.find("err."))
        rest.erase(at, 4);
    const Json value = rest;
    return static_cast<long>(foundation::json::integerFromValue(&value));
}

// Reads the service's answer from the error's userInfo, where HTTPAPIClient puts it for a refused
// request. An error without a code there, such as a local one, ends as an unknown error.
int IncentiveDataManager::checkErrorCode(const foundation::Error& error) {
    namespace json = foundation::json;
    const Json* status = json::get(error.userInfo(), "status");
    // A status of 1 marks a successful answer, so it wins over any error code beside it.
    if (status && json::integerFromValue(status) == 1)
        return IncentiveCodeResultTypeNone;
    switch (getErrorCode(json::stringFromValue(json::get(error.userInfo(), {"error", "code"})))) {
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
