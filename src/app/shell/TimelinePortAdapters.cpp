/*
 * Gives the timeline feature's port interfaces their working side, on the shared managers, the
 * hashtag store and the image cache. make() creates one instance of each adapter, puts it in every
 * slot whose interface it implements, adds the shared ports, and then lets the thread and home
 * timeline adapters fill in theirs. A list load passes from the flow through an adapter to its
 * manager, together with a requester built from the member port at that moment. Observers are
 * registered and taken off through one adapter, whose add and remove overloads have to stay
 * matched.
 */
#include "app/shell/TimelinePortAdapters.h"

#include "app/shell/HomeTimelineAdapters.h"
#include "app/shell/PostThreadAdapters.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "app/service/ImageCacheManager.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVApplicationMetadata.h"
#include "app/service/MemberRelations.h"
#include "app/service/Post.h"
#include "app/service/SignedInMember.h"
#include "app/service/SignedInMemberObserver.h"
#include "app/service/User.h"
#include "app/shell/SharedPorts.h"
#include "app/social/LRVHashtag.h"
#include "app/timeline/LRVCelebritiesDataManager.h"
#include "app/timeline/LRVPopularsAlertManager.h"
#include "app/timeline/LRVRemoteAlert.h"
#include "app/timeline/PopularDataManager.h"
#include "app/timeline/TimelineDataManager.h"
#include "app/timeline/TimelinePorts.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Shared.h"
#include "platform/kits/ObjectResults.h"

namespace {

using Done = PublicFlow::Done;
using Failure = PublicFlow::Failure;

// Hashtags written in a comment are remembered with this use.
constexpr std::int32_t kTimelineWrittenHashtagType = 2;

// Works directly on the list held by the popular posts' manager; no copy is kept here that could
// fall out of step.
class PopularPosts final : public PublicFlow::Populars {
  public:
    PublicFlow::Posts populars() override { return PopularDataManager::sharedManager().populars(); }
    void load(Done done, Failure failed) override {
        // Each load passes 0 as the last identifier, whatever the list already holds; the port
        // gives its caller no way to pass another.
        PopularDataManager::sharedManager().loadPopularwithLastIdentifier(
            TimelinePortAdapters::requester(), 0, std::move(done), std::move(failed));
    }
    void remove(const std::shared_ptr<Post>& post) override {
        auto& store = PopularDataManager::sharedManager();
        // Compares pointers, not contents: only entries that are this very Post object go, and
        // another object for the same post would stay. A post that is not in the list changes
        // nothing.
        std::erase(store.populars(), post);
        // Saved after the erase, so that the archive is written from the shortened list.
        store.saveArchive();
    }
};

class OfficialUsers final : public PublicFlow::Officials {
  public:
    PublicFlow::Users shopUsers() override {
        return LRVCelebritiesDataManager::sharedManager().shopUsers();
    }
    PublicFlow::Users rankingUsers() override {
        // Joins two lists into a new one, celebrities first: 2 celebrities and 3 ranking users
        // give 5 entries, with the first ranking user at index 2. Nothing is filtered, so a user
        // found in both lists appears twice.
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
    // A missing identifier is passed on as JSON null and not as 0, so the metadata can tell "no
    // user" from a user numbered 0.
    bool isSeller(const std::optional<std::int64_t>& identifier) override {
        return LRVApplicationMetadata::isSellerUserID(identifier ? Json(*identifier)
                                                                 : Json(nullptr));
    }
    void reload(Done done, Failure failed) override {
        LRVApplicationMetadata::reloadMetadataWithCompletion(std::move(done), std::move(failed));
    }
    // The metadata answers for the device's language itself.
    std::vector<std::string> suggestedHashtags() override {
        // A missing list, or one that is not an array, gives no suggestions. Entries that are not
        // strings are skipped one by one, so ["a", 3, "b"] gives "a" and "b".
        std::vector<std::string> texts;
        auto list = LRVApplicationMetadata::hashtagsWithLanguage();
        if (!list || !list->is_array())
            return texts;
        for (const auto& entry : *list) {
            if (entry.is_string())
                texts.push_back(entry.get<std::string>());
        }
        return texts;
    }
};

// Keeps the query's results and turns a record into its text only when that index is asked for, so
// a long history is not converted up front.
class StoredHashtagList final : public PublicFlow::HashtagList {
  public:
    explicit StoredHashtagList(kits::ObjectResults results) : results_(std::move(results)) {}
    std::size_t count() override { return results_.count(); }
    std::optional<std::string> at(std::size_t index) override {
        // An index the results have no record for gives no text, so callers must be ready for an
        // empty answer even below count().
        auto record = results_.at(index);
        if (!record)
            return std::nullopt;
        return LRVHashtag::fromRecord(*record).hashtag;
    }

  private:
    kits::ObjectResults results_;
};

// The hashtags the member searched for and wrote in comments.
class StoredHashtags final : public PublicFlow::Hashtags, public PostThread::Hashtags {
  public:
    std::shared_ptr<PublicFlow::HashtagList> history() override {
        return std::make_shared<StoredHashtagList>(LRVHashtag::searchHistory());
    }
    std::shared_ptr<PublicFlow::HashtagList> search(const std::string& hashtag) override {
        return std::make_shared<StoredHashtagList>(LRVHashtag::search(hashtag));
    }
    // Searched and written hashtags go through the same createOrUpdate call and differ only in the
    // use passed with them.
    void rememberSearched(const std::string& hashtag) override {
        LRVHashtag::createOrUpdate(hashtag, LRVHashtag::kTypeSearched);
    }
    void rememberWritten(const std::string& hashtag) override {
        LRVHashtag::createOrUpdate(hashtag, kTimelineWrittenHashtagType);
    }
};

// The pictures of the image cache (the rows' icons, the popular screen's alert) and the shop
// badges of the official rows.
class TimelinePicturesAdapter final : public OfficialCellSources, public PublicFlow::Alerts {
  public:
    // The picture can arrive in two ways: as the return value, when the cache hands one back at
    // once, or later through `fetched`. A failed or empty fetch is not reported, so the row simply
    // keeps what it shows.
    Picture icon(const std::string& url, std::function<void(Picture)> fetched) override {
        return ImageCacheManager::sharedInstance().imageWithURL(
            url, [fetched = std::move(fetched)](auto image, const auto& error) {
                if (!error && image)
                    fetched(image);
            });
    }
    long badgeCount(std::optional<std::int64_t> identifier) override {
        if (!identifier)
            return 0;
        return LRVCelebritiesDataManager::badgeCountForUserID(*identifier);
    }
    // Does nothing without a current alert or without a picture address. `show` and the alert are
    // copied into the callback, because the picture may come after this method has returned; one
    // handed back at once is shown directly below.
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

// Tells the popular tab's flow and the home timeline's of a change of member, of cleared
// lists, of new settings and of the member's follows.
class TimelineObserved final : public PublicFlow::Observed, public TimelineFlow::Observed {
  public:
    // Each source registered here needs its counterpart in remove(PublicFlow*), or it would keep
    // an observer whose flow has gone.
    void add(const std::shared_ptr<PublicFlow>& flow) override {
        SharedPorts::member()->addObserver(flow);
        LRVCelebritiesDataManager::sharedManager().addObserver(flow);
        PopularDataManager::sharedManager().addObserver(flow);
        LRVApplicationMetadata::addObserver(flow);
        SharedPorts::relations()->addObserver(flow);
    }
    void add(const std::shared_ptr<TimelineFlow>& flow) override {
        TimelineDataManager::sharedManager().addObserver(flow);
        SharedPorts::member()->addObserver(flow);
    }
    // What has gone at the end of a test or of the program is not asked again.
    void remove(PublicFlow* flow) override {
        // Undoes the five registrations of add(PublicFlow); the member's comes last, through the
        // helper both flows share.
        SharedPorts::relations()->removeObserver(flow);
        if (foundation::Shared<LRVApplicationMetadata>::exists())
            LRVApplicationMetadata::removeObserver(flow);
        if (foundation::Shared<LRVCelebritiesDataManager>::exists())
            LRVCelebritiesDataManager::sharedManager().removeObserver(flow);
        if (foundation::Shared<PopularDataManager>::exists())
            PopularDataManager::sharedManager().removeObserver(flow);
        stopObservingAccount(flow);
    }
    void remove(TimelineFlow* flow) override {
        if (foundation::Shared<TimelineDataManager>::exists())
            TimelineDataManager::sharedManager().removeObserver(flow);
        stopObservingAccount(flow);
    }

  private:
    // Takes the observer base class, to which both flows convert, so one helper serves both remove
    // overloads. The account manager is checked before the member port is asked for.
    static void stopObservingAccount(const SignedInMemberObserver* flow) {
        if (LRVAccountManager::hasSharedInstance())
            SharedPorts::member()->removeObserver(flow);
    }
};

}  // namespace

TimelineRequester TimelinePortAdapters::requester() {
    return TimelineRequester::of(SharedPorts::member());
}

TimelinePorts TimelinePortAdapters::make() {
    TimelinePorts ports;
    ports.populars = std::make_shared<PopularPosts>();
    ports.officials = std::make_shared<OfficialUsers>();
    ports.settings = std::make_shared<ServiceSettings>();
    // One object fills both slots, since the class implements the popular flow's hashtag interface
    // and the comment thread's.
    auto hashtags = std::make_shared<StoredHashtags>();
    ports.hashtags = hashtags;
    ports.threadHashtags = hashtags;
    // The official rows, the picture slot and the popular alert share this one adapter.
    auto pictures = std::make_shared<TimelinePicturesAdapter>();
    ports.officialCells = pictures;
    ports.pictures = pictures;
    ports.alerts = pictures;
    auto observed = std::make_shared<TimelineObserved>();
    ports.observed = observed;
    ports.homeObserved = observed;
    ports.member = SharedPorts::member();
    ports.relations = SharedPorts::relations();
    ports.usageLog = SharedPorts::usageLog();
    ports.configuration = SharedPorts::configuration();
    // These run last, on ports whose lists, observers and shared ports are already set, so
    // whatever they read from there is in place.
    PostThreadAdapters::add(ports);
    HomeTimelineAdapters::add(ports);
    return ports;
}
