#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace localservice {

class ServiceRequest;
class ServiceWorld;

// How often people other than its author opened a post. The post's screen shows a post
// whichever way it was reached (from a list, a profile, the news) and loads the newest page
// of its comments each time it shows it: that load is the opening. The screen loads that
// page again when it comes back or after its reader sends a comment, so a reader's loads
// within kOneVisitSeconds of the last view counted for them are the same visit. A fetch of
// the post by its identifier (the news opens a post that way) is a view of its own, which
// also starts a visit.
class PostViews {
  public:
    static constexpr double kOneVisitSeconds = 30 * 60;
    // Readers remembered at most (the oldest visits are forgotten first).
    static constexpr std::size_t kVisitsRemembered = 4096;

    explicit PostViews(ServiceWorld& world) : world_(world) {}

    // The reader of a request: the member of its token, else its device.
    static std::string readerOf(ServiceWorld& world, const ServiceRequest& request);

    // Counts a view of `post` by `reader` (readerOf; `member` is its member, 0 for a
    // device-only reader) unless the reader wrote the post; true when it counted. Runs inside
    // the caller's transaction, if any.
    bool countFetch(std::int64_t post, std::int64_t member, const std::string& reader);
    // Counts the opening of the post's screen, unless it goes on a visit of the reader's.
    bool countOpening(std::int64_t post, std::int64_t member, const std::string& reader);

  private:
    bool count(std::int64_t post, std::int64_t member);
    void remember(std::int64_t post, const std::string& reader, double now);

    ServiceWorld& world_;
    std::mutex mutex_;
    // (post, reader) → when the reader's last view of it counted.
    std::map<std::pair<std::int64_t, std::string>, double> visits_;
};

}  // namespace localservice
