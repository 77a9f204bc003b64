#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/service/LRVUserAccountObserver.h"
#include "app/service/MemberScoped.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/JsonFwd.h"

namespace foundation {
template <class T>
class Shared;
}

// Results of a report to the service.
enum IncentiveRequestResult : int {
    IncentiveRequestResultAddFailed = 0,
    IncentiveRequestResultGetFailed = 1,
    IncentiveRequestResultCompleted = 2,
};
// What a refused report means.
enum IncentiveCodeResultType : int {
    IncentiveCodeResultTypeNone = 0,
    IncentiveCodeResultTypeInvalidParameter = 1,
    IncentiveCodeResultTypeUnknownUser = 2,
    IncentiveCodeResultTypeNoDataOrExpired = 3,
    IncentiveCodeResultTypeAlreadyReceived = 4,
    IncentiveCodeResultTypeUnknownError = 5,
};

// The registry of action incentives: actions the user has done once (liked, posted,
// followed, …) unlock filters. An action is unlocked on the device at once and saved
// ("incentive/incentive.dat" in the caches folder), then reported to the service, whose
// acknowledgement is kept apart ("incentive_confirmation.dat"). It hangs off the member's
// session: a member's unlocks end with their session, so that a later member's are rebuilt from
// the service alone; what the service answers for a session that has ended is not applied. Main
// thread only.
class IncentiveDataManager : public LRVUserAccountObserver, public MemberScoped {
  public:
    // Posted (object: nullptr) when the account has left the membership: the filters
    // unlocked by incentives lose their downloaded pictures.
    static constexpr const char* kIncentiveFiltersRevokedNotification =
        "IncentiveDataManagerIncentiveFiltersRevokedNotification";

    using Complete = std::function<void(int result, int codeResultType)>;

    static IncentiveDataManager& sharedManager();
    ~IncentiveDataManager() override;

    // The action is unlocked on this device.
    bool checkCompleteAction(long code) const;
    // Codes 10000 to 19999: filters bought with points.
    static bool isRewardFilterIncentive(long code);
    // Unlocks the action (1 and 9 always together), saves, and POSTs "/incentive/add/v1"
    // with "token" and "incentiveIdentifier"; the completion gets Completed and 0 once the
    // service took it, else AddFailed and the mapped error. Without a member token nothing
    // is sent and the completion gets AddFailed and UnknownError.
    void permitIncentive(long code, Complete withComplete);
    // GET "/incentive/get/v1/<token>/<code>": a granted code is unlocked in memory.
    void getIncentive(long code, Complete withComplete);
    // Launch hook: a member's registry is reconciled with the service.
    void applicationDidFinishLaunching();
    // GET "/incentive/getAll/v2/<token>": codes the service lists as complete are unlocked
    // and confirmed, the others unconfirmed; every unlocked code still unconfirmed is
    // reported again, then both sets are saved. A failed request changes nothing.
    void repairIncentive();
    // Writes both sets; YES only when both were written.
    bool save();
    // Start-up: the two files, else the legacy user-defaults keys.
    bool migrateIfNeeded();
    void deleteLegacyUserDefaultsIfNeeded();

    // A change of the member or of the linked Facebook or Twitter identity: the member's
    // registry is reconciled with the service, the device-only user's unlocks emptied.
    void userAccountDidUpdate(LRVUserAccount& account,
                              const std::set<std::string>& changedKeys) override;
    // Another member is signed in: the earlier member's unlocks do not pass on to them. (The
    // session ends before the account's observers hear of the change.)
    // The session of the moment, told by the account manager: the one its requests are sent in.
    void memberSessionDidBegin(const std::shared_ptr<const MemberSession>& session) override {
        session_ = session;
    }
    void memberSessionDidEnd(const MemberSession& ended, const MemberSession& next) override;

    // Texts of an incentive: the unlock message, the notice phrase, the editor's alert for
    // a locked filter (nullopt for codes without one).
    static std::optional<std::string> incentiveGetCompleteMessageWithIncentiveIdentifier(long code);
    static std::optional<std::string> getIncentiveActionString(long code);
    static std::optional<std::string> getIncentiveAlertMessageForEdit(long code);
    // The fixed English log text of a result type.
    static std::string getErrorMessageFromCodeResultType(int type);

    // The entries of a repair answer ("incentiveFiltersInfo"): each present identifier with
    // its "completeType" (0 when absent), in order; numbers may come as decimal texts.
    static std::vector<std::pair<long, long>> repairEntries(const Json& answer);

    // The number after "err." of a service error code ("err.018" gives 18).
    static long getErrorCode(const std::optional<std::string>& text);
    // The meaning of a failed request's answer (its user info).
    static int checkErrorCode(const foundation::Error& error);

    std::optional<std::filesystem::path> directoryPath() const;
    std::optional<std::filesystem::path> filePathForOpenedIncentive() const;
    std::optional<std::filesystem::path> filePathForIncentiveConfirmation() const;

    const std::set<long>& openedIncentives() const { return openedIncentives_; }
    const std::set<long>& openedIncentivesConfirmation() const {
        return openedIncentivesConfirmation_;
    }

  private:
    friend class foundation::Shared<IncentiveDataManager>;
    IncentiveDataManager();

    void applyRepairAnswer(const Json& JSON);

    std::optional<std::set<long>> loadedOpened_;
    std::optional<std::set<long>> loadedConfirmation_;
    std::set<long> openedIncentives_;
    std::set<long> openedIncentivesConfirmation_;
    // Lends this registry's lifetime to the account's and the session's weak tables.
    std::shared_ptr<int> observerAnchor_;
    std::weak_ptr<const MemberSession> session_;
};
