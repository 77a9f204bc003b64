#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/service/TypedCommonDataManager.h"

class Post;

namespace foundation {
template <class T>
class Shared;
}

// The member's home timeline: the posts of the users the member follows, newest first,
// archived as "timeline.dat" in the member's caches folder.
class TimelineDataManager : public TypedCommonDataManager<std::vector<std::shared_ptr<Post>>> {
  public:
    static TimelineDataManager& sharedManager();

    std::optional<std::string> fileName() const override { return "timeline.dat"; }
    // The held list, shared with its readers; never null.
    std::vector<std::shared_ptr<Post>>& timeLineItems() { return *managedData(); }

  protected:
    // The archived list; empty when there is none or the archive holds no list.
    Data loadManagedData() override;

  private:
    friend class foundation::Shared<TimelineDataManager>;
    TimelineDataManager() = default;
};
