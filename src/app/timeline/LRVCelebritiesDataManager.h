#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/service/TypedCommonDataManager.h"
#include "app/timeline/TimelineRequester.h"
#include "platform/foundation/ArchiveValue.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/JsonFwd.h"

namespace foundation {
template <class T>
class Shared;
}
class User;

// The three lists of official users, fetched together and kept in the member's
// "celebrities.dat": shop (seller) users, celebrities and ranking users.
struct LRVCelebrityLists {
    using Users = std::vector<std::shared_ptr<User>>;
    Users shops;
    Users celebrities;
    Users ranking;

    // The archived form: a dictionary of "shops", "celebrities" and "ranking".
    operator foundation::ArchiveValue() const;
};

class LRVCelebritiesDataManager : public TypedCommonDataManager<LRVCelebrityLists> {
  public:
    using Users = LRVCelebrityLists::Users;
    using Completion = std::function<void()>;
    using Failure = std::function<void(const foundation::Error& error)>;

    static LRVCelebritiesDataManager& sharedManager();

    std::optional<std::string> fileName() const override { return "celebrities.dat"; }
    // The stored lists themselves (always present); a load refills them in place.
    Users& shopUsers() { return managedData()->shops; }
    Users& celebrityUsers() { return managedData()->celebrities; }
    Users& rankingUsers() { return managedData()->ranking; }

    // GET of the official lists. For the member who asked (`requester`), each list is replaced by
    // its answer value and the archive is written; for another member nothing changes. The
    // completion runs either way; a failure reaches `failure` described by the message
    // of its code.
    void loadCelebritiesWithCompletion(const TimelineRequester& requester, Completion completion,
                                       Failure failure);
    // The users of an answer value: each entry's "user" that gives one, in order.
    static Users parseCelebrityUsers(const Json* value);
    // The shop badge's count of the shop user `identifier`, as the settings last gave it; 0
    // without one.
    static long badgeCountForUserID(std::int64_t identifier);

  protected:
    Data loadManagedData() override;

  private:
    friend class foundation::Shared<LRVCelebritiesDataManager>;
    LRVCelebritiesDataManager() = default;
};
