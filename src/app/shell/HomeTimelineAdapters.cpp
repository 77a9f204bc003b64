/*
 * Serves the home timeline to the timeline flow through the Store interface, with KeptTimeline
 * passing each call to the shared TimelineDataManager and holding no posts of its own.
 */
#include "app/shell/HomeTimelineAdapters.h"

#include <memory>
#include <utility>

#include "app/service/Post.h"
#include "app/shell/TimelinePortAdapters.h"
#include "app/timeline/TimelineDataManager.h"
#include "app/timeline/TimelinePorts.h"

namespace {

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
        // Pointers are compared, so the caller must pass the very object the list holds, not an
        // equal copy. A post that is not listed changes nothing, though the archive is still
        // written.
        std::erase(store.timeLineItems(), post);
        store.saveArchive();
    }
    void save() override { TimelineDataManager::sharedManager().saveArchive(); }
};

}  // namespace

void HomeTimelineAdapters::add(TimelinePorts& ports) {
    ports.home = std::make_shared<KeptTimeline>();
}
