#include "PostViews.h"

#include <algorithm>
#include <iterator>
#include <optional>

#include "ServiceRequest.h"
#include "ServiceWorld.h"

namespace localservice {

std::string PostViews::readerOf(ServiceWorld& world, const ServiceRequest& request) {
    if (const std::int64_t member = world.viewer(request))
        return "member " + std::to_string(member);
    auto device = request.header("uuid");
    if (!device || device->empty())
        device = request.parameter("uuid");
    return "device " + device.value_or("");
}

bool PostViews::count(std::int64_t post, std::int64_t member) {
    return world_.db().run(
               "UPDATE posts SET view_count = view_count + 1 "
               "WHERE id = ? AND deleted = 0 AND member_id != ?",
               {post, member}) > 0;
}

void PostViews::remember(std::int64_t post, const std::string& reader, double now) {
    if (visits_.size() >= kVisitsRemembered) {
        std::erase_if(visits_,
                      [now](const auto& visit) { return now - visit.second >= kOneVisitSeconds; });
    }
    if (visits_.size() >= kVisitsRemembered) {
        // Every one of them is a visit under way: the oldest goes.
        visits_.erase(
            std::min_element(visits_.begin(), visits_.end(),
                             [](const auto& a, const auto& b) { return a.second < b.second; }));
    }
    visits_[{post, reader}] = now;
}

// The visits are looked at and changed under the lock, the count written without it: a
// fetch writes inside its transaction, and a lock held while waiting for the database
// would wait on it.
bool PostViews::countFetch(std::int64_t post, std::int64_t member, const std::string& reader) {
    if (!count(post, member))
        return false;
    std::lock_guard lock(mutex_);
    remember(post, reader, world_.now());
    return true;
}

bool PostViews::countOpening(std::int64_t post, std::int64_t member, const std::string& reader) {
    const double now = world_.now();
    std::optional<double> before;
    {
        std::lock_guard lock(mutex_);
        if (auto visit = visits_.find({post, reader}); visit != visits_.end()) {
            if (now - visit->second < kOneVisitSeconds)
                return false;
            before = visit->second;
        }
        // Taken now, so that the same reader's loads arriving together count once.
        remember(post, reader, now);
    }
    if (count(post, member))
        return true;
    // The reader's own post, or one gone: no visit began.
    std::lock_guard lock(mutex_);
    if (before)
        visits_[{post, reader}] = *before;
    else
        visits_.erase({post, reader});
    return false;
}

}  // namespace localservice
