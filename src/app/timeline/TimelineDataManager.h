#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/service/TypedCommonDataManager.h"
#include "app/timeline/TimelineRequester.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/JsonFwd.h"

namespace foundation {
template <class T>
class Shared;
}
class Post;

// The member's home timeline: the posts of followed users, newest first, pages appended
// in the order they were fetched, kept as "timeline.dat" in the member's caches folder.
class TimelineDataManager : public TypedCommonDataManager<std::vector<std::shared_ptr<Post>>> {
  public:
    using Posts = std::vector<std::shared_ptr<Post>>;
    using CompleteHandler = std::function<void()>;
    using FailedHandler = std::function<void(const foundation::Error& error)>;

    static TimelineDataManager& sharedManager();

    std::optional<std::string> fileName() const override { return "timeline.dat"; }
    // The list itself (never missing): screens share it and save after changing a post.
    Posts& timeLineItems() { return *managedData(); }

    // GET of the page after the post `identifier` (0: the first page). For the member who
    // asked (`requester`), the first page replaces the list, a further page is appended, and the
    // archive is saved; an answer that arrives for another member is dropped. The
    // completion runs either way, at once for a device-only user (nothing is sent);
    // failures reach `failed` unchanged and leave the list alone. When `stillWanted` is
    // given and answers false on arrival (the screen asked again since), the answer is
    // dropped as for another member.
    void loadTimelineWithIdentifier(const TimelineRequester& requester, std::int64_t identifier,
                                    CompleteHandler complete, FailedHandler failed,
                                    std::function<bool()> stillWanted = nullptr);
    // The posts of "posts"; entries that are not posts are skipped.
    static Posts parseTimeLineItems(const Json& JSON);

  protected:
    bool holdsMemberContent() const override { return true; }
    // The archived posts; an empty list when there is no archive or it holds no list.
    Data loadManagedData() override;

  private:
    friend class foundation::Shared<TimelineDataManager>;
    TimelineDataManager() = default;
};
