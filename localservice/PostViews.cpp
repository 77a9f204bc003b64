#include "PostViews.h"

#include <algorithm>
#include <iterator>
#include <optional>

#include "ServiceWorld.h"

namespace localservice {

bool PostViews::count(std::int64_t post, std::int64_t member) {
    return world_.db().run(
               "UPDATE posts SET view_count = view_count + 1 "
               "WHERE id = ? AND deleted = 0 AND member_id != ?",
               {post, member}) > 0;
}

void PostViews::remember(std::int64_t post, std::int64_t member, double now) {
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
    visits_[{post, member}] = now;
}

// The visits are looked at and changed under the lock, the count written without it: a fetch
// writes inside its transaction, and a lock held while waiting for the database would wait on
// it.
bool PostViews::countOpening(std::int64_t post, std::int64_t member) {
    if (member <= 0)
        return false;
    const double now = world_.now();
    std::optional<double> before;
    {
        std::lock_guard lock(mutex_);
        if (auto visit = visits_.find({post, member}); visit != visits_.end()) {
            if (now - visit->second < kOneVisitSeconds)
                return false;
            before = visit->second;
        }
        // Taken now, so that the same member's openings arriving together count once.
        remember(post, member, now);
    }
    if (count(post, member))
        return true;
    // The member's own post, or one gone: no visit began.
    std::lock_guard lock(mutex_);
    if (before)
        visits_[{post, member}] = *before;
    else
        visits_.erase({post, member});
    return false;
}

}  // namespace localservice
