#include "app/shell/TimelinePortAdapters.h"

#include "app/shell/HomeTimelineAdapters.h"
#include "app/shell/PostThreadAdapters.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "app/service/ImageCacheManager.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVApplicationMetadata.h"
#include "app/service/LRVUserAccount.h"
#include "app/service/MemberRelations.h"
#include "app/service/Post.h"
#include "app/service/User.h"
#include "app/service/UserFollowManager.h"
#include "app/social/LRVHashtag.h"
#include "app/timeline/LRVCelebritiesDataManager.h"
#include "app/timeline/LRVPopularsAlertManager.h"
#include "app/timeline/LRVRemoteAlert.h"
#include "app/timeline/PopularDataManager.h"
#include "app/timeline/TimelinePorts.h"
#include "app/uikit/Rovinel.h"
#include "app/usage/UserLogManager.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Shared.h"
#include "platform/kits/ObjectResults.h"

namespace {

using Done = PublicFlow::Done;
using Failure = PublicFlow::Failure;

class PopularPosts final : public PublicFlow::Populars {
  public:
    PublicFlow::Posts populars() override { return PopularDataManager::sharedManager().populars(); }
    void load(Done done, Failure failed) override {
        PopularDataManager::sharedManager().loadPopularwithLastIdentifier(
            TimelinePortAdapters::requester(), 0, std::move(done), std::move(failed));
    }
    void remove(const std::shared_ptr<Post>& post) override {
        auto& store = PopularDataManager::sharedManager();
        std::erase(store.populars(), post);
        store.saveArchive();
    }
};

class OfficialUsers final : public PublicFlow::Officials {
  public:
    PublicFlow::Users shopUsers() override {
        return LRVCelebritiesDataManager::sharedManager().shopUsers();
    }
    PublicFlow::Users rankingUsers() override {
        auto& store = LRVCelebritiesDataManager::sharedManager();
        PublicFlow::Users users = store.celebrityUsers();
        users.insert(users.end(), store.rankingUsers().begin(), store.rankingUsers().end());
        return users;
    }
    void load(Done done, Failure failed) override {
        LRVCelebritiesDataManager::sharedManager().loadCelebritiesWithCompletion(
            TimelinePortAdapters::requester(), std::move(done), std::move(failed));
    }
};

class ServiceSettings final : public PublicFlow::Settings {
  public:
    bool isSeller(const std::optional<std::int64_t>& identifier) override {
        return LRVApplicationMetadata::isSellerUserID(identifier ? Json(*identifier)
                                                                 : Json(nullptr));
    }
    void reload(Done done, Failure failed) override {
        LRVApplicationMetadata::reloadMetadataWithCompletion(std::move(done), std::move(failed));
    }
    std::vector<std::string> suggestedHashtags() override {
        std::vector<std::string> texts;
        auto list = LRVApplicationMetadata::hashtagsWithLanguage(
            LRVAccountManager::currentAccount().deviceLanguageCode());
        if (!list || !list->is_array())
            return texts;
        for (const auto& entry : *list) {
            if (entry.is_string())
                texts.push_back(entry.get<std::string>());
        }
        return texts;
    }
};

class StoredHashtagList final : public PublicFlow::HashtagList {
  public:
    explicit StoredHashtagList(kits::ObjectResults results) : results_(std::move(results)) {}
    std::size_t count() override { return results_.count(); }
    std::optional<std::string> at(std::size_t index) override {
        auto record = results_.at(index);
        if (!record)
            return std::nullopt;
        return LRVHashtag::fromRecord(*record).hashtag;
    }

  private:
    kits::ObjectResults results_;
};

class StoredHashtags final : public PublicFlow::Hashtags {
  public:
    std::shared_ptr<PublicFlow::HashtagList> history() override {
        return std::make_shared<StoredHashtagList>(LRVHashtag::searchHistory());
    }
    std::shared_ptr<PublicFlow::HashtagList> search(const std::string& hashtag) override {
        return std::make_shared<StoredHashtagList>(LRVHashtag::search(hashtag));
    }
    void rememberSearched(const std::string& hashtag) override {
        LRVHashtag::createOrUpdate(hashtag, LRVHashtag::kTypeSearched);
    }
};

class TimelineMemberAdapter final : public PublicFlow::Member {
  public:
    bool isMember() override { return LRVAccountManager::currentAccount().isSNSUser(); }
    std::optional<std::int64_t> identifier() override {
        return LRVAccountManager::currentAccount().SNSIdentifier();
    }
    void sendFollow(bool follow, const User& user, std::function<void(bool, std::int64_t)> done,
                    Failure failed) override {
        UserFollowManager::sendFollow(follow, user, std::move(done), std::move(failed));
    }
};

class TimelineLog final : public PublicFlow::Log {
  public:
    void stamp(UsageEvent event, const Json& attributes) override {
        UserLogManager::sharedManager().stamp(event, attributes);
    }
    void significantEvent() override { Rovinel::userDidSignificantEvent(true); }
};

class PopularAlerts final : public PublicFlow::Alerts {
  public:
    void popularAlert(Show show) override {
        auto alert = LRVPopularsAlertManager::currentPopularAlert();
        if (!alert || !alert->imageurl())
            return;
        auto cached = ImageCacheManager::sharedInstance().imageWithURL(
            alert->imageurl(), [show, alert](auto image, const auto&) { show(alert, image); });
        if (cached)
            show(alert, cached);
    }
};

class OfficialRowSources final : public OfficialCellSources {
  public:
    bool isMember(std::optional<std::int64_t> identifier) override {
        return LRVAccountManager::currentAccount().hasSNSIdentifier(identifier ? Json(*identifier)
                                                                               : Json(nullptr));
    }
    long badgeCount(std::optional<std::int64_t> identifier) override {
        if (!identifier)
            return 0;
        const Json badges = LRVApplicationMetadata::sharedInstance().userDefaults().badges();
        const Json* entry = foundation::json::get(badges, std::to_string(*identifier));
        return entry ? static_cast<long>(foundation::json::integerFromValue(entry)) : 0;
    }
    Picture icon(const std::string& url, std::function<void(Picture)> fetched) override {
        return ImageCacheManager::sharedInstance().imageWithURL(
            url, [fetched = std::move(fetched)](auto image, const auto& error) {
                if (!error && image)
                    fetched(image);
            });
    }
};

class SignedInRequesters final : public TimelineRequesters {
  public:
    TimelineRequester current() override { return TimelinePortAdapters::requester(); }
};

class TimelineObserved final : public PublicFlow::Observed {
  public:
    void add(const std::shared_ptr<PublicFlow>& flow) override {
        LRVAccountManager::currentAccount().addObserver(flow);
        LRVCelebritiesDataManager::sharedManager().addObserver(flow);
        PopularDataManager::sharedManager().addObserver(flow);
        LRVApplicationMetadata::addObserver(flow);
        MemberRelations::sharedRelations().addObserver(flow);
    }
    // What has gone at the end of a test or of the program is not asked again.
    void remove(PublicFlow* flow) override {
        MemberRelations::sharedRelations().removeObserver(flow);
        if (foundation::Shared<LRVApplicationMetadata>::exists())
            LRVApplicationMetadata::removeObserver(flow);
        if (foundation::Shared<LRVCelebritiesDataManager>::exists())
            LRVCelebritiesDataManager::sharedManager().removeObserver(flow);
        if (foundation::Shared<PopularDataManager>::exists())
            PopularDataManager::sharedManager().removeObserver(flow);
        if (LRVAccountManager::hasSharedInstance()) {
            if (const auto& account = LRVAccountManager::sharedInstance().currentAccountPointer())
                account->removeObserver(flow);
        }
    }
};

}  // namespace

TimelineRequester TimelinePortAdapters::requester() {
    const auto& account = LRVAccountManager::currentAccount();
    const auto identifier = account.SNSIdentifier();
    return {
        .readOnly = account.isROMUser(),
        .identifier = identifier,
        .token = account.SNSToken(),
        .stillSignedIn = [captured = identifier ? Json(*identifier) : Json(nullptr)] {
            return LRVAccountManager::currentAccount().hasSameIdentityWithSNSIdentifier(captured);
        }};
}

TimelinePorts TimelinePortAdapters::make() {
    TimelinePorts ports;
    ports.populars = std::make_shared<PopularPosts>();
    ports.officials = std::make_shared<OfficialUsers>();
    ports.settings = std::make_shared<ServiceSettings>();
    ports.hashtags = std::make_shared<StoredHashtags>();
    ports.member = std::make_shared<TimelineMemberAdapter>();
    ports.log = std::make_shared<TimelineLog>();
    ports.alerts = std::make_shared<PopularAlerts>();
    ports.observed = std::make_shared<TimelineObserved>();
    auto rows = std::make_shared<OfficialRowSources>();
    ports.officialCells = rows;
    ports.pictures = rows;
    ports.requesters = std::make_shared<SignedInRequesters>();
    PostThreadAdapters::add(ports);
    HomeTimelineAdapters::add(ports);
    return ports;
}
