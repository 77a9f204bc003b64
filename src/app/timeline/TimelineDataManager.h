#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/service/TypedCommonDataManager.h"

namespace foundation {
template <class T>
class Shared;
}
class Post;

// The member's home timeline: the posts of followed users, newest first, pages appended
// in the order they were fetched, kept as "timeline.dat" in the member's caches folder.
class TimelineDataManager : public TypedCommonDataManager<std::vector<std::shared_ptr<Post>>> {
  public:
    static TimelineDataManager& sharedManager();

    std::optional<std::string> fileName() const override { return "timeline.dat"; }
    // The list itself (never missing): screens share it and save after changing a post.
    std::vector<std::shared_ptr<Post>>& timeLineItems() { return *managedData(); }

  protected:
    // The archived posts; an empty list when there is no archive or it holds no list.
    Data loadManagedData() override;

  private:
    friend class foundation::Shared<TimelineDataManager>;
    TimelineDataManager() = default;
};
