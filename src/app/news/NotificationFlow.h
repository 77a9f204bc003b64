#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/service/CommonDataManagerObserver.h"
#include "app/service/MemberRelationsObserver.h"
#include "app/service/SignedInMemberObserver.h"
#include "app/usage/UsageEvent.h"
#include "platform/foundation/JsonFwd.h"

class LRVPagedList;
class MemberRelations;
class Notification;
class NotificationStamps;
class NotificationUser;
class SignedInMember;
class UsageLogPort;
class WindowOverlay;
struct NewsPorts;
namespace foundation {
struct Error;
}

// What the member's news list does with a tap, a pull, a segment and a push: which list is
// shown and loaded, which stamp a tap sends and what it opens, the follow buttons of
// follow-type rows, the badges a fresh list clears and the one pending push action. The
// screen only shows the lists and carries out what this decides, through `Screen`.
//
// Main thread only. The screen owns the flow; the flow holds the screen weakly.
class NotificationFlow : public std::enable_shared_from_this<NotificationFlow>,
                         public SignedInMemberObserver,
                         public CommonDataManagerObserver,
                         public MemberRelationsObserver {
  public:
    using Notifications = std::vector<std::shared_ptr<Notification>>;
    // The segments: the following news (0) and the member's own news (1).
    static constexpr long kFollowingNews = 0;
    static constexpr long kOwnNews = 1;
    // The seconds between the screen's appearance and the pending push action.
    static constexpr double kPushDelay = 0.5;

    // The two lists' managers: each list comes whole from its manager in one request.
    class News {
      public:
        virtual ~News() = default;
        // The list as the manager holds it now (none before the first answer).
        virtual std::shared_ptr<Notifications> managedNews(long segment) = 0;
        // Exactly one of the handlers runs, on the main thread.
        virtual void load(long segment, std::function<void()> done,
                          std::function<void(const foundation::Error& error)> failed) = 0;
        // The own list's items carry the follow state; it is kept after a follow.
        virtual void saveArchive() = 0;
        // Told when the managers' data is cleared.
        virtual void addObserver(const std::shared_ptr<CommonDataManagerObserver>& observer) = 0;
        virtual void removeObserver(const CommonDataManagerObserver* observer) = 0;
    };

    // The reward wallpapers, fetched before a wallpaper group is opened.
    class Wallpapers {
      public:
        virtual ~Wallpapers() = default;
        virtual void fetch(std::function<void()> done,
                           std::function<void(const foundation::Error& error)> failed) = 0;
    };

    // The questionnaire's invitation, shown once to Japanese-speaking members.
    class Questionnaire {
      public:
        // What decides whether the invitation is shown, and what it says.
        struct Facts {
            bool visible = false;
            bool member = false;
            bool celebrity = false;
            std::string languageCode;
            std::optional<std::string> message;
            std::optional<std::string> url;
        };
        virtual ~Questionnaire() = default;
        virtual Facts facts() = 0;
        // The invitation, with "no" and "yes" (which opens `url`).
        virtual void invite(const std::optional<std::string>& message,
                            const std::optional<std::string>& url) = 0;
        // Not shown again.
        virtual void shown() = 0;
    };

    // The application icon's badge.
    class Badges {
      public:
        virtual ~Badges() = default;
        virtual void clearApplicationBadge() = 0;
    };

    // Where a tap or a push leads.
    struct Destination {
        enum class Kind { Profile, Post, Likes, Comments, CommentLikes, PopularTab, Wallpapers };
        Kind kind = Kind::Profile;
        // The member, post or wallpaper group.
        std::int64_t identifier = 0;
        // A popular tab opened from a tap in the news (not from a push).
        bool fromNews = false;
        bool operator==(const Destination&) const = default;
    };

    // What the list shows after a change.
    struct ListUpdate {
        bool reloadRows = false;
        bool scrollToTop = false;
        // The pull-to-refresh ends.
        bool endRefresh = false;
        // The news tab's count goes to zero.
        bool clearTabBadge = false;
    };

    // The follow button of one row, as the member tapped it.
    class FollowButton {
      public:
        virtual ~FollowButton() = default;
        virtual void show(bool followed) = 0;
        virtual void setEnabled(bool enabled) = 0;
    };

    // What the screen carries out.
    class Screen {
      public:
        virtual ~Screen() = default;
        // False when the destination's place (a tab, its root screen) is not there.
        virtual bool open(const Destination& destination) = 0;
        virtual void showSegment(long segment) = 0;
        virtual void updateList(const ListUpdate& update) = 0;
        // The follow button of a row on screen now, if any.
        virtual void showFollowAt(long row, bool followed) = 0;
        // Back to the navigation's first screen (when this is it).
        virtual void popToRoot() = 0;
    };

    explicit NotificationFlow(const NewsPorts& ports);
    ~NotificationFlow() override;

    // Once, when the screen's view has loaded: observes the account and the managers.
    void start(std::weak_ptr<Screen> screen);

    // The lists as last taken from the managers, and the shown one's item at a row
    // (nullptr beyond it).
    const Notifications& notifications() const;
    const Notifications& followNotifications() const;
    const Notifications& currentList() const;
    std::shared_ptr<Notification> itemAt(long row) const;
    long selectedIndex() const { return selectedIndex_; }
    bool isLoading() const;

    // Appearance: false when the member is a device-only user (the screen shows the
    // read-only news instead). `ignoreReload`: the appearance does not load the list.
    bool viewWillAppear(bool ignoreReload);
    void viewDidAppear();
    bool isROMUser() const;

    void selectSegment(long index);
    void reloadDataManagers();
    // Loads the own news (with its stamp) or the following news.
    void reloadTableViewDataSource();
    void reloadTableViewDataSourceWithFollow();
    // The pull-to-refresh loads the shown list.
    void refresh();

    // Taps inside a row.
    void pressUser(long row);
    void pressTargetPost(long row);
    void pressPostButton(long row, long index);
    void followLink(long row, const std::string& url);
    void pressFollowButton(long row, const std::shared_ptr<FollowButton>& button);

    // The pending push action: its kind and one or two identifiers.
    void pushHandling(const std::string& type, std::optional<std::int64_t> identifier);
    void pushHandling(const std::string& type, std::optional<std::int64_t> postIdentifier,
                      std::optional<std::int64_t> commentIdentifier);
    const std::optional<std::string>& pushHandlingStr() const { return pushHandlingStr_; }
    const std::optional<std::int64_t>& pushParam_identifier() const {
        return pushParam_identifier_;
    }
    const std::optional<std::int64_t>& pushParam_identifier2() const {
        return pushParam_identifier2_;
    }
    void performPushHandling();

    // A link component read as a 64-bit integer; none when it is not one.
    static std::optional<std::int64_t> linkNumber(const std::string& text);

    void signedInMemberDidChange(const MemberSession& session) override;
    void commonDataManagerDidClearAllData(CommonDataManager& manager) override;
    // Every follow-type row of the member, in both lists, shows the relation.
    void memberRelationDidChange(const MemberRelation& relation) override;

  private:
    void makePagedLists();
    void listLoaded(long segment);
    void listFailed(const foundation::Error& error);
    void showQuestionnaireIfNeeded();
    void openWallpaper(std::int64_t group, bool stamped);
    void open(const Destination& destination);
    std::shared_ptr<Screen> screen() const { return screen_.lock(); }

    std::shared_ptr<News> news_;
    std::shared_ptr<MemberRelations> relations_;
    std::shared_ptr<Wallpapers> wallpapers_;
    std::shared_ptr<SignedInMember> member_;
    std::shared_ptr<WindowOverlay> overlay_;
    std::shared_ptr<Badges> badges_;
    std::shared_ptr<UsageLogPort> log_;
    std::shared_ptr<Questionnaire> questionnaire_;
    std::unique_ptr<NotificationStamps> stamps_;
    std::weak_ptr<Screen> screen_;
    std::shared_ptr<Notifications> notifications_;
    std::shared_ptr<Notifications> followNotifications_;
    long selectedIndex_ = kOwnNews;
    std::shared_ptr<LRVPagedList> ownNews_;
    std::shared_ptr<LRVPagedList> followingNews_;
    std::optional<std::string> pushHandlingStr_;
    std::optional<std::int64_t> pushParam_identifier_;
    std::optional<std::int64_t> pushParam_identifier2_;
};
