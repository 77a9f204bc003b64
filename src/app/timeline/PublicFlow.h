#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/service/CommonDataManagerObserver.h"
#include "app/service/LRVApplicationMetadataObserver.h"
#include "app/service/MemberRelationsObserver.h"
#include "app/service/SignedInMemberObserver.h"
#include "app/uikit/SNSPreviousTypes.h"
#include "platform/foundation/JsonFwd.h"

class LRVRemoteAlert;
class MemberRelations;
class Post;
class RatingPrompt;
class SignedInMember;
class UsageLogPort;
class User;
namespace foundation {
struct Error;
}
namespace graphics {
class Image;
}

// What the popular tab does: which inner tab shows which list (official users, popular
// posts, hashtags), loading their first pages and what an answer or a failure changes, the
// swipes between the tabs, the hashtag search (what the bar shows, what is looked up and
// remembered), what a tap on a row or button opens and stamps, and following an official
// user. The screen shows the lists and carries out what this decides, through `Screen`.
//
// Main thread only. The screen owns the flow; an answer that arrives after both have gone
// changes nothing.
class PublicFlow : public std::enable_shared_from_this<PublicFlow>,
                   public SignedInMemberObserver,
                   public CommonDataManagerObserver,
                   public LRVApplicationMetadataObserver,
                   public MemberRelationsObserver {
  public:
    using Posts = std::vector<std::shared_ptr<Post>>;
    using Users = std::vector<std::shared_ptr<User>>;
    using Done = std::function<void()>;
    using Failure = std::function<void(const foundation::Error& error)>;

    static constexpr long kOfficialTab = 0;
    static constexpr long kPopularTab = 1;
    static constexpr long kLatestTab = 2;
    // The sections of the official tab that list users.
    static constexpr long kShopSection = 1;
    static constexpr long kRankingSection = 3;
    static constexpr double kFirstLoadDelay = 0.1;

    // The scenes a tap opens, as the screen's segues name them.
    static constexpr const char* kPostDetailSegue = "PublicPostDetail";
    static constexpr const char* kProfileSegue = "PublicPostProfile";
    static constexpr const char* kFollowerSegue = "PublicFollower";
    static constexpr const char* kFollowSegue = "PublicFollow";

    // The popular posts the service ranks.
    class Populars {
      public:
        virtual ~Populars() = default;
        virtual Posts populars() = 0;
        // The first page; exactly one handler runs, on the main thread.
        virtual void load(Done done, Failure failed) = 0;
        // Drops a post deleted elsewhere and keeps the list.
        virtual void remove(const std::shared_ptr<Post>& post) = 0;
    };

    // The official users: the shop users, then the celebrities and the ranking users.
    class Officials {
      public:
        virtual ~Officials() = default;
        virtual Users shopUsers() = 0;
        // The celebrities followed by the ranking users.
        virtual Users rankingUsers() = 0;
        virtual void load(Done done, Failure failed) = 0;
    };

    // The application's settings from the service.
    class Settings {
      public:
        virtual ~Settings() = default;
        virtual bool isSeller(const std::optional<std::int64_t>& identifier) = 0;
        virtual void reload(Done done, Failure failed) = 0;
        // The suggested hashtags for the member's language.
        virtual std::vector<std::string> suggestedHashtags() = 0;
    };

    // A list of remembered hashtags that follows later writes.
    class HashtagList {
      public:
        virtual ~HashtagList() = default;
        virtual std::size_t count() = 0;
        virtual std::optional<std::string> at(std::size_t index) = 0;
    };

    // The hashtags the member searched.
    class Hashtags {
      public:
        virtual ~Hashtags() = default;
        virtual std::shared_ptr<HashtagList> history() = 0;
        // The remembered hashtags that begin with `hashtag`.
        virtual std::shared_ptr<HashtagList> search(const std::string& hashtag) = 0;
        virtual void rememberSearched(const std::string& hashtag) = 0;
    };

    // The popular screen's alert from the service, with its picture.
    class Alerts {
      public:
        using Show = std::function<void(const std::shared_ptr<LRVRemoteAlert>& alert,
                                        const std::shared_ptr<const graphics::Image>& image)>;
        virtual ~Alerts() = default;
        // The alert to show now, if any: asking marks it as shown, whether or not it can be
        // shown. `show` runs once the picture is there (at once when it is at hand); without
        // a picture to fetch, or one that cannot be fetched, there is none or no picture.
        virtual void popularAlert(Show show) = 0;
    };

    // Tells the flow of a change of member, of cleared lists, of new settings and of every
    // follow the service answered, wherever it was made.
    class Observed {
      public:
        virtual ~Observed() = default;
        virtual void add(const std::shared_ptr<PublicFlow>& flow) = 0;
        virtual void remove(PublicFlow* flow) = 0;
    };

    // What the member sees; everything must work once the screen has gone.
    class Screen {
      public:
        virtual ~Screen() = default;
        // The tab's buttons, search bar and pull-to-refresh header.
        virtual void showTab(long index) = 0;
        virtual void reloadTable() = 0;
        // The pull-to-refresh header closes and the table's insets return.
        virtual void loadingFinished() = 0;
        virtual void showErrorStatus(const std::string& message) = 0;
        // The posts of a hashtag, or the newest posts for the latest title.
        virtual void openPostList(const std::string& text) = 0;
        // `holdTaps`: the screen takes no touch for a moment.
        virtual void performSegue(const char* identifier, bool holdTaps) = 0;
        // The sign-up flow; `then` once it has closed.
        virtual void askRegistration(Done then) = 0;
        // A member who signed out leaves what the tab had opened.
        virtual void memberSignedOut() = 0;
        virtual void settingsUpdated() = 0;
        virtual void showAlert(const std::shared_ptr<LRVRemoteAlert>& alert,
                               const std::shared_ptr<const graphics::Image>& image) = 0;
    };

    struct Ports {
        std::shared_ptr<Populars> populars;
        std::shared_ptr<Officials> officials;
        std::shared_ptr<Settings> settings;
        std::shared_ptr<Hashtags> hashtags;
        std::shared_ptr<SignedInMember> member;
        // Follows are sent through it; the flow observes it through `observed`.
        std::shared_ptr<MemberRelations> relations;
        std::shared_ptr<UsageLogPort> log;
        std::shared_ptr<RatingPrompt> ratingPrompt;
        std::shared_ptr<Alerts> alerts;
        std::shared_ptr<Observed> observed;
        std::shared_ptr<Screen> screen;
    };

    explicit PublicFlow(Ports ports);
    ~PublicFlow() override;

    // Starts observing (once the flow is owned by a shared pointer).
    void start();

    long selectedIndex() const { return selectedIndex_; }
    bool isLoading() const { return isLoading_; }
    const Posts& popularPosts() const { return popularPosts_; }
    const Users& shopUsers() const { return shopUsers_; }
    const Users& rankingUsers() const { return rankingUsers_; }
    std::size_t numberOfAllCelebrities() const { return shopUsers_.size() + rankingUsers_.size(); }
    // Whether the official or the popular tab had an answer (or a failure): until then an
    // empty tab's loading row turns, after it the row says the tab has nothing to show (or,
    // after a failure, why it shows nothing).
    bool answered(long tab) const;
    // Why an answered tab that holds nothing shows nothing: the message its last load failed
    // with (the one the error status showed); none when that load was answered, the tab then
    // being empty indeed.
    std::optional<std::string> failure(long tab) const;
    // The latest tab's first section: the history, or what the search finds.
    std::size_t hashtagCount() const;
    std::optional<std::string> hashtagAt(std::size_t row) const;
    std::vector<std::string> suggestedHashtags() const;
    // The search bar's placeholder: one of the suggested hashtags, none without them.
    std::optional<std::string> searchPlaceholder() const;
    // The user of an official row (shop or ranking section); none else.
    std::shared_ptr<User> userForCelebrity(long section, long row) const;

    bool isFromNotificationView() const { return isFromNotificationView_; }
    void setIsFromNotificationView(bool on) { isFromNotificationView_ = on; }
    void countSignificantEventIfFromNews();

    // The screen has appeared: the popular screen's alert.
    void appeared();
    // Switches the inner tab; before the view has loaded only the index is kept.
    void select(long index, bool viewLoaded);
    // A swipe to the left moves to the next tab, to the right to the previous; false at the
    // ends.
    bool swipe(bool left);
    void loadFirstPage();
    // The pull-to-refresh header has closed.
    void loadingDone();

    // The search bar's text changed: what the bar shows now (the text as a hashtag; none for
    // an empty text, which shows the history).
    std::optional<std::string> searchTextChanged(const std::string& text);
    void searchButtonClicked(const std::string& text);
    void hashtagTapped(const std::optional<std::string>& text);

    // Taps. `position` counts the popular posts from 0.
    void photoTapped(const std::shared_ptr<Post>& post, std::size_t position);
    // From the icon or name (with `holdTaps`) or the row.
    void profileTapped(const std::shared_ptr<User>& user, bool holdTaps);
    void countTapped(const std::shared_ptr<User>& user, bool followers);
    void officialRowSelected(long section, long row);
    // The follow button of an official row; a non-member signs up first.
    void followTapped(const std::shared_ptr<User>& user, long section);

    // What the segue being performed opens, handed over once.
    std::shared_ptr<Post> takeSeguePost();
    std::shared_ptr<User> takeSegueUser();
    // The previous-screen code of segues.
    PreviousControllerType previousScreenType() const;
    void postDeleted(const std::shared_ptr<Post>& post);

    // Observed.
    void signedInMemberDidChange(const MemberSession& session) override;
    void commonDataManagerDidClearAllData(CommonDataManager& manager) override;
    void applicationDidUpdateMetadata() override;
    // The official rows of the user show the relation.
    void memberRelationDidChange(const MemberRelation& relation) override;

  private:
    void loadFirstPageSoon();
    void takeOfficialUsers();
    void officialLoadDidComplete();
    void tabAnswered(long tab);
    // The load of `tab` failed: the person is told why, once, and the empty tab keeps saying it.
    void tabFailed(long tab, const std::string& message);
    void sendFollow(const std::shared_ptr<User>& user, long section, Done completion,
                    Failure failure);
    void stampFollow(const User& user, long section);

    Ports ports_;
    long selectedIndex_ = 0;
    bool isFromNotificationView_ = false;
    bool isLoading_ = false;
    bool observing_ = false;
    Posts popularPosts_;
    Users shopUsers_;
    Users rankingUsers_;
    std::shared_ptr<HashtagList> hashtags_;
    std::shared_ptr<Post> seguePost_;
    std::shared_ptr<User> segueUser_;
    std::array<bool, 2> answered_{};
    std::array<std::optional<std::string>, 2> failures_{};
};
