#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/service/CommonDataManagerObserver.h"
#include "app/service/SignedInMemberObserver.h"
#include "app/social/handover/ProfileHandOvers.h"
#include "app/social/handover/TimelineHandOvers.h"
#include "app/timeline/PostThread.h"

class ConfigurationPort;
class LRVPagedList;
class Post;
class SignedInMember;
class UsageLogPort;
namespace foundation {
struct Error;
}

// What the home timeline does: the pages of the followed users' posts (the first page, a
// refresh, further pages while the member scrolls down, the end of the list, a failed page
// held until the next scroll), what showing the screen again reloads, the photos fetched
// ahead, likes, the post menu with its tweet, deletion and report, the links in a post,
// what each segue hands over and stamps, and a change of member or cleared lists. The
// screen shows the list and carries out what this decides, through `Screen`.
//
// Main thread only. The screen owns the flow; an answer that arrives after both have gone
// changes nothing, except a deletion or a report under way, which ends as it would.
class TimelineFlow : public std::enable_shared_from_this<TimelineFlow>,
                     public SignedInMemberObserver,
                     public CommonDataManagerObserver {
  public:
    using Posts = std::vector<std::shared_ptr<Post>>;
    using Failure = std::function<void(const foundation::Error& error)>;
    // What a segue hands over to its destination; nothing for a segue without a post.
    using HandOver = std::variant<std::monostate, ProfileHandOver, PostHandOver, UsersHandOver>;

    static constexpr long kPageSize = 10;
    // Rows looked at from the first visible one when fetching photos ahead.
    static constexpr std::size_t kPrefetchWalk = 11;
    // Scrolled this far down, the member keeps the place and the list on returning.
    static constexpr double kKeepPlaceOffset = 480;

    // The banner's ad unit unless the configuration names another.
    static constexpr const char* kBannerUnitKey = "ads.timelineBannerUnit";
    static constexpr const char* kDefaultBannerUnit = "e8c1b4d7f2a6093c5d8e1f4a7b2c6d90";

    static constexpr const char* kProfileSegue = "TimelineProfile";
    static constexpr const char* kMentionProfileSegue = "MentionProfile";
    static constexpr const char* kPostDetailSegue = "PostDetail";
    static constexpr const char* kLikeListSegue = "LikeList";
    static constexpr const char* kDirectPostSegue = "DirectOpenPost";
    static constexpr const char* kDirectUserSegue = "DirectOpenUser";
    static constexpr const char* kDirectLikeListSegue = "DirectOpenLikeList";

    // The member's timeline as kept on the device.
    class Store {
      public:
        virtual ~Store() = default;
        // The list itself, shared with the cells and the post screens.
        virtual std::shared_ptr<Posts> posts() = 0;
        // The page after the post `last` (0: the first page); `done` once the list holds it.
        // An answer for which `stillWanted` is false on arrival is dropped.
        virtual void load(std::int64_t last, std::function<void()> done, Failure failed,
                          std::function<bool()> stillWanted) = 0;
        // Drops the post and saves the list.
        virtual void remove(const std::shared_ptr<Post>& post) = 0;
        // Saves the list after a post in it changed.
        virtual void save() = 0;
    };

    // What the screen finds on the device around it.
    class Device {
      public:
        virtual ~Device() = default;
        // Whether a photo was shared since the screen was last shown; asking forgets it.
        virtual bool takeAfterShooting() = 0;
        virtual void prefetch(std::vector<std::string> urls) = 0;
    };

    // Tells the flow of a change of member and of cleared lists.
    class Observed {
      public:
        virtual ~Observed() = default;
        virtual void add(const std::shared_ptr<TimelineFlow>& flow) = 0;
        virtual void remove(TimelineFlow* flow) = 0;
    };

    // What the member sees; everything must work once the screen has gone.
    class Screen {
      public:
        virtual ~Screen() = default;
        virtual void pushReadOnly() = 0;
        // A member who became device-only leaves what the tab had opened.
        virtual void leaveToReadOnly() = 0;
        // The navigation bar as the list's place asks.
        virtual void placeNavigationBar() = 0;
        virtual double scrolledOffset() = 0;
        virtual void scrollToTop() = 0;
        // With `prefetch`, the photos of the rows in sight are fetched ahead.
        virtual void reloadTable(bool prefetch) = 0;
        // The pull-to-refresh header closes and the list looks whether to load more.
        virtual void loadingFinished() = 0;
        virtual void showProgress() = 0;
        virtual void dismissProgress() = 0;
        virtual void showError(const foundation::Error& error) = 0;
        virtual void showNotice(PostThread::Notice notice) = 0;
        // The post menu: tweet, then delete (own post) or report.
        virtual void showMenu(bool ownPost) = 0;
        virtual void confirm(PostThread::Confirmation confirmation, std::function<void()> ok) = 0;
        virtual void tweet(const std::shared_ptr<Post>& post,
                           std::function<void(bool sent)> done) = 0;
        virtual void openProfile(std::int64_t identifier) = 0;
        // The post list of a hashtag (mark included).
        virtual void openHashtag(const std::string& hashtag) = 0;
        virtual void openWebPage(const std::string& url) = 0;
    };

    struct Ports {
        std::shared_ptr<Store> store;
        // A device-only user sees the read-only timeline instead.
        std::shared_ptr<SignedInMember> member;
        // The banner's ad unit.
        std::shared_ptr<ConfigurationPort> configuration;
        std::shared_ptr<Device> device;
        std::shared_ptr<Observed> observed;
        std::shared_ptr<UsageLogPort> log;
        // The deletion and the report of a post.
        std::shared_ptr<PostThread::Service> service;
        std::shared_ptr<Screen> screen;
    };

    explicit TimelineFlow(Ports ports);
    ~TimelineFlow() override;

    // Reads the list and starts observing (once the flow is owned by a shared pointer).
    void start();

    const Posts& posts() const { return *posts_; }
    // The post on `row` of the list, if any.
    std::shared_ptr<Post> postAt(std::optional<long> row) const;
    bool isLoading() const;
    bool isLoadLimited() const;
    bool isPressedImageViewBtn() const { return isPressedImageViewBtn_; }
    std::string bannerUnit() const;

    // The screen is about to show (`ignoreReload`: it returns from a screen that changed
    // nothing) and has shown.
    void appearing(bool ignoreReload);
    void appeared();
    // Pull-to-refresh, or a change of member: the first page again.
    void refresh();
    void loadNext();
    // The list moved; `nearBottom`: its end is in sight.
    void scrolled(bool nearBottom);
    // Fetches the photos of the rows from the first visible one (section 0 is the banner).
    void prefetchFrom(long section, long row);

    // Taps on a post's row. A like returns the post to toggle, if any.
    std::shared_ptr<Post> likeTapped(std::optional<long> row);
    void imageTapped() { isPressedImageViewBtn_ = true; }
    void menuTapped(std::optional<long> row);
    // The menu's buttons after the cancel button: tweet, then delete or report.
    void menuChoice(long index);
    void linkTapped(const std::string& url);

    // What `segue` hands over: `row` is the tapped post's row, `number` an identifier the
    // segue was sent with; `fromCommentButton` when the comment button sent it.
    HandOver handOver(const std::string& segue, std::optional<long> row,
                      std::optional<std::int64_t> number, bool fromCommentButton);
    void removePost(const std::shared_ptr<Post>& post);

    void signedInMemberDidChange(const MemberSession& session) override;
    void commonDataManagerDidClearAllData(CommonDataManager& manager) override;

  private:
    void makePagedList();
    void pageLoaded();
    void pageFailed(const foundation::Error& error);
    bool isOwnPost(const Post& post) const;
    PostHandOver postDetail(const std::shared_ptr<Post>& post, bool fromCommentButton);
    void confirmDelete(const std::shared_ptr<Post>& post);
    void confirmReport(const std::shared_ptr<Post>& post);

    Ports ports_;
    std::shared_ptr<Posts> posts_;
    std::shared_ptr<LRVPagedList> pagedList_;
    // Set while a failed page ends loading: the page is asked again by the member's next
    // scroll, not at once in a loop while the list rests at its bottom.
    bool holdsFailedPage_ = false;
    bool isPressedImageViewBtn_ = false;
    bool observing_ = false;
    // The post the menu was opened for (rows may move while it is shown).
    std::shared_ptr<Post> menuPost_;
};
