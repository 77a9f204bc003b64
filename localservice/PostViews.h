#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <utility>

namespace localservice {

class ServiceWorld;

// How often signed-in members other than its author opened a post. A post is opened in more
// than one way: its screen reached from a list loads the newest page of its comments, and one
// reached by the post's identifier alone (the news, a lirvane: link) fetches the post first and
// then loads that page; the screen loads the page again when it comes back or after its reader
// sends a comment. Each of these is an opening, and a member's openings within
// kOneVisitSeconds of the last one counted for them are one visit, whichever way each came.
// Only a member's openings count: a reader without an account is known by nothing but a device
// identifier it makes up itself, and could add a view with every request.
class PostViews {
  public:
    static constexpr double kOneVisitSeconds = 30 * 60;
    // Visits remembered at most (the oldest are forgotten first).
    static constexpr std::size_t kVisitsRemembered = 4096;

    explicit PostViews(ServiceWorld& world) : world_(world) {}

    // Counts the opening of `post` by `member` (0: no member signed in, which counts nothing)
    // unless the member wrote it or it goes on a visit of theirs; true when it counted. Runs
    // inside the caller's transaction, if any.
    bool countOpening(std::int64_t post, std::int64_t member);

  private:
    bool count(std::int64_t post, std::int64_t member);
    void remember(std::int64_t post, std::int64_t member, double now);

    ServiceWorld& world_;
    std::mutex mutex_;
    // (post, member) → when the member's last view of it counted.
    std::map<std::pair<std::int64_t, std::int64_t>, double> visits_;
};

}  // namespace localservice
