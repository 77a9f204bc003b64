/*
 * Joins the lower layers to the features above them by handing over a client, callbacks and
 * observers while one object is being constructed. The constructor installs the service client and
 * the usage log's sources, registers the relations observer with the hub, and then collects its
 * notification observations in one list that it owns. The usage log's callbacks capture nothing
 * and ask the shared managers when they are called, so they depend on no instance of this class.
 * Follow changes take a path of their own: the hub calls the observer, which edits the stored
 * users and saves them.
 */
#include "app/shell/LRVStartUpConnections.h"

#include <vector>

#include "app/filters/DownloadManager.h"
#include "app/filters/FiltersManager.h"
#include "app/news/LRVRomNoticeCelebrityManager.h"
#include "app/service/APIManager.h"
#include "app/service/APIRequest.h"
#include "app/service/HTTPAPIClient.h"
#include "app/service/IncentiveDataManager.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVApplicationMetadata.h"
#include "app/service/LRVUserAccount+LRVUserLog.h"
#include "app/service/LRVUserAccount.h"
#include "app/service/MemberRelation.h"
#include "app/service/MemberRelationsHub.h"
#include "app/service/MemberRelationsObserver.h"
#include "app/service/MemberSession.h"
#include "app/service/SignedInMember.h"
#include "app/service/User.h"
#include "app/shell/LRVRootScenesManager.h"
#include "app/shell/SharedPorts.h"
#include "app/social/LRVFBManager.h"
#include "app/social/LRVTWManager.h"
#include "app/social/LikeManager.h"
#include "app/timeline/LRVCelebritiesDataManager.h"
#include "app/timeline/LRVPopularsAlertManager.h"
#include "app/usage/LRVUserLogSources.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"

namespace {

// The official users the popular tab keeps, and shows again without asking, take every
// follow, unfollow and block the member makes, wherever it was made.
struct OfficialUsersRelations : MemberRelationsObserver {
    void memberRelationDidChange(const MemberRelation& relation) override {
        auto& store = LRVCelebritiesDataManager::sharedManager();
        bool changed = false;
        // Goes through the three lists to the end, so a user held in more than one of them is
        // updated in each. Empty pointers are skipped. The call to applyTo must stay left of `||
        // changed`: the other way round, the short circuit would leave every user after the first
        // changed one untouched.
        for (auto* list : {&store.shopUsers(), &store.celebrityUsers(), &store.rankingUsers()})
            for (const auto& user : *list)
                changed = (user && relation.applyTo(*user)) || changed;
        // One save covers the three lists, and a relation that changed no stored user writes no
        // archive.
        if (changed)
            store.saveArchive();
    }
};

}  // namespace

struct LRVStartUpConnections::Observations {
    std::vector<foundation::NotificationCenter::Observation> list;
    // The hub is given this same pointer; the reference kept here holds the observer for as long
    // as the connections live.
    std::shared_ptr<MemberRelationsObserver> officialUsers =
        std::make_shared<OfficialUsersRelations>();
};

LRVStartUpConnections::LRVStartUpConnections() : observations_(std::make_unique<Observations>()) {
    APIManager::installClient(std::make_shared<HTTPAPIClient>());
    installUsageLogSources();
    LikeManager::installUsageLog(SharedPorts::usageLog());
    MemberRelationsHub::sharedHub().addObserver(observations_->officialUsers);
    auto& center = foundation::NotificationCenter::defaultCenter();
    auto& list = observations_->list;
    list.push_back(
        center.observe(LRVAccountManager::kAccountNeedsRecoveryNotification, nullptr,
                       [](const foundation::Notification&) {
                           LRVRootScenesManager::switchLRVRootSceneTypeAccountRecoveryScene();
                       }));
    list.push_back(center.observe(
        LRVApplicationMetadata::kDidLoadSettingsNotification, nullptr,
        [](const foundation::Notification& notification) {
            // Both features read the same settings from the one notification's userInfo.
            LRVPopularsAlertManager::makePopularAlerts(notification.userInfo);
            LRVRomNoticeCelebrityManager::makeRomNoticeCelebrities(notification.userInfo);
        }));
    list.push_back(center.observe(IncentiveDataManager::kIncentiveFiltersRevokedNotification,
                                  nullptr, [](const foundation::Notification&) {
                                      FiltersManager::sharedManager()
                                          .downloadManager()
                                          ->deleteFilterImageDataAllIncentiveFilter();
                                  }));
}

// Defaulted here, where Observations is complete: std::unique_ptr needs the full type to delete
// it, so a default in the header would not compile.
LRVStartUpConnections::~LRVStartUpConnections() = default;

void LRVStartUpConnections::installUsageLogSources() {
    // The record is built anew at each call, so a sign-in or a new device token shows in the next
    // one without installing the source again. The token comes from the member port, the other
    // values from the current account.
    LRVUserLogSources::setMember([] {
        const auto& account = LRVAccountManager::currentAccount();
        LRVUserLogMember member;
        member.SNSIdentifier = account.SNSIdentifier();
        member.SNSToken = SharedPorts::member()->token();
        member.deviceToken = account.deviceToken();
        member.twitterID = account.twitterID();
        member.facebookID = account.facebookID();
        member.isSNSUser = account.isSNSUser();
        member.accountLevel = LRVUserLog::accountLevelForUserLog(account);
        return member;
    });
    LRVUserLogSources::setNetworkIDs([] {
        return LRVUserLogNetworkIDs{LRVTWManager::sharedManager().twitterID(),
                                    LRVFBManager::sharedManager().facebookID()};
    });
    // The handlers are moved on into the request, so its outcome goes straight back to the caller
    // that sent the log; nothing is kept here.
    LRVUserLogSources::setSender([](const std::string& URL, const Json& parameters,
                                    LRVUserLogSources::Success success,
                                    LRVUserLogSources::Failure failure) {
        // The log goes out in the sign-in of the moment it is sent.
        APIManager::apiRequest({.method = APIMethod::POST,
                                .urlPath = URL,
                                .params = parameters,
                                .session = SharedPorts::member()->session()},
                               std::move(success), std::move(failure));
    });
}
