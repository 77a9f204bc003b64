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

// The popular posts, in the order the service sent them, kept in the member's
// "populars.dat". A load changes the list in memory only; the archive is written when
// the popular screen saves after removing a deleted post.
class PopularDataManager : public TypedCommonDataManager<std::vector<std::shared_ptr<Post>>> {
  public:
    using Posts = std::vector<std::shared_ptr<Post>>;
    using CompleteHandler = std::function<void()>;
    using FailedHandler = std::function<void(const foundation::Error& error)>;

    static PopularDataManager& sharedManager();

    std::optional<std::string> fileName() const override { return "populars.dat"; }
    // The list itself (never missing).
    Posts& populars() { return *managedData(); }

    // GET of the popular posts after `lastIdentifier` (0: the first page). For the member
    // who asked (`requester`), the first page replaces the list and a further page is appended; an
    // answer for another member is dropped. The completion runs either way; failures
    // reach `failed` unchanged.
    void loadPopularwithLastIdentifier(const TimelineRequester& requester,
                                       const Json& lastIdentifier, CompleteHandler complete,
                                       FailedHandler failed);
    // The posts of "popularPosts"; a post already held keeps its object.
    Posts parseTimeLineItems(const Json& JSON);
    // The same against a given list of held posts (the first with the same identifier).
    static Posts parseTimeLineItems(const Json& JSON, const Posts& held);

  protected:
    // The archived posts; an empty list when there is no archive or it holds no list.
    Data loadManagedData() override;

  private:
    friend class foundation::Shared<PopularDataManager>;
    PopularDataManager() = default;
};
