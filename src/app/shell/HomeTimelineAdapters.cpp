#include "app/shell/HomeTimelineAdapters.h"

#include <memory>
#include <utility>

#include "app/service/LRVAccountManager.h"
#include "app/service/LRVUserAccount.h"
#include "app/service/Post.h"
#include "app/shell/SharedUsageLogPort.h"
#include "app/shell/TimelinePortAdapters.h"
#include "app/timeline/TimelineDataManager.h"
#include "app/timeline/TimelinePorts.h"
#include "app/timeline/TimelineViewController.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Shared.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/WebImagePrefetcher.h"

namespace {

// The banner's ad unit; a setting so that builds can point elsewhere.
constexpr const char* kHomeDefaultAdUnit = "e8c1b4d7f2a6093c5d8e1f4a7b2c6d90";

class KeptTimeline final : public TimelineFlow::Store {
  public:
    std::shared_ptr<TimelineFlow::Posts> posts() override {
        return TimelineDataManager::sharedManager().managedData();
    }
    void load(std::int64_t last, std::function<void()> done, TimelineFlow::Failure failed,
              std::function<bool()> stillWanted) override {
        TimelineDataManager::sharedManager().loadTimelineWithIdentifier(
            TimelinePortAdapters::requester(), last, std::move(done), std::move(failed),
            std::move(stillWanted));
    }
    void remove(const std::shared_ptr<Post>& post) override {
        auto& store = TimelineDataManager::sharedManager();
        std::erase(store.timeLineItems(), post);
        store.saveArchive();
    }
    void save() override { TimelineDataManager::sharedManager().saveArchive(); }
};

class HomeDevice final : public TimelineFlow::Device {
  public:
    std::string bannerUnit() override {
        return foundation::Config::shared().string("ads.timelineBannerUnit", kHomeDefaultAdUnit);
    }
    bool takeAfterShooting() override {
        auto& defaults = foundation::UserDefaults::standard();
        if (!defaults.boolForKey(TimelineViewController::kAfterShootingKey))
            return false;
        defaults.setBool(false, TimelineViewController::kAfterShootingKey);
        return true;
    }
    void prefetch(std::vector<std::string> urls) override {
        auto& prefetcher = net::WebImagePrefetcher::sharedImagePrefetcher();
        prefetcher.setOptions(net::WebImageRetryFailed);
        prefetcher.prefetchURLs(std::move(urls));
    }
};

class HomeObserved final : public TimelineFlow::Observed {
  public:
    void add(const std::shared_ptr<TimelineFlow>& flow) override {
        TimelineDataManager::sharedManager().addObserver(flow);
        LRVAccountManager::currentAccount().addObserver(flow);
    }
    // What has gone at the end of a test or of the program is not asked again.
    void remove(TimelineFlow* flow) override {
        if (foundation::Shared<TimelineDataManager>::exists())
            TimelineDataManager::sharedManager().removeObserver(flow);
        if (LRVAccountManager::hasSharedInstance()) {
            if (const auto& account = LRVAccountManager::sharedInstance().currentAccountPointer())
                account->removeObserver(flow);
        }
    }
};

}  // namespace

void HomeTimelineAdapters::add(TimelinePorts& ports) {
    ports.home = std::make_shared<KeptTimeline>();
    ports.homeDevice = std::make_shared<HomeDevice>();
    ports.homeObserved = std::make_shared<HomeObserved>();
    ports.usageLog = std::make_shared<SharedUsageLogPort<UsageLogPort>>();
}
