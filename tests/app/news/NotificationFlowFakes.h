/*
 * The fakes share one World by reference: they read from its switches how to answer and append a
 * short text for what they are asked to do. Because the ports write into the same list, a test can
 * compare the order of calls across news, screen, overlay and badges at once. Answers run inside
 * the call that asks for them, except loads while loadsWait holds, which the test runs itself. The
 * fixture fills both lists, builds the ports, starts the flow and then clears the events, so a
 * test sees just what it caused.
 */
#pragma once

#include <gtest/gtest.h>

#include "app/news/NewsPorts.h"
#include "app/news/Notification.h"
#include "app/news/NotificationDataManager.h"
#include "app/news/NotificationFlow.h"
#include "app/news/NotificationUser.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/MemberRelation.h"
#include "app/service/MemberRelations.h"
#include "app/service/MemberRelationsHub.h"
#include "app/service/SignedInMember.h"
#include "app/uikit/WindowOverlay.h"
#include "app/usage/UsageLogPort.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Json.h"
#include "support/SharedPortFakes.h"
#include "support/TestFixture.h"

// Fakes of the news flow's ports that write down what they see and do, and a fixture with
// the flow on them over two lists of six rows.
namespace newsflowtest {

using Events = std::vector<std::string>;
using NewsFlow = NotificationFlow;
using Kind = NewsFlow::Destination::Kind;

// Everything the fakes see and do, in order; stamps apart, as their event codes.
struct World {
    // The follows the service answered, here or on another screen; first, so that it outlives
    // a flow kept by a waiting answer.
    MemberRelationsHub relations;
    // Compared whole and in order by the tests, so changing a text here means changing the
    // expectations too.
    Events events;
    Events stamps;
    // Held by pointer so that a test can either change the rows in place or swap in another list,
    // as clearing the data does.
    std::shared_ptr<NewsFlow::Notifications> own = std::make_shared<NewsFlow::Notifications>();
    std::shared_ptr<NewsFlow::Notifications> following =
        std::make_shared<NewsFlow::Notifications>();
    // How the fakes answer.
    bool loadsFail = false;
    // Makes load store its answer in waitingLoads instead of running it, which lets a test choose
    // the order in which two loads answer.
    bool loadsWait = false;
    std::vector<std::function<void()>> waitingLoads;
    // The request itself fails: the error callback runs and no relation is published.
    bool followFails = false;
    // The request succeeds but the service confirms the opposite of what was asked.
    bool followRefused = false;
    bool wallpapersFail = false;
    // Turns the signed-in member into a device-only user with no identifier; it can be flipped
    // while the flow runs.
    bool rom = false;
    // When false, opening a wallpaper group reports that it could not be opened.
    bool wallpaperTabThere = true;
    NewsFlow::Questionnaire::Facts questionnaire;

    void record(std::string event) { events.push_back(std::move(event)); }
};

// Whatever is not the own news is named as the following news.
inline std::string segmentName(long segment) {
    return segment == NewsFlow::kOwnNews ? "own" : "following";
}

struct FakeNews final : NewsFlow::News {
    World& world;
    explicit FakeNews(World& w) : world(w) {}
    std::shared_ptr<NewsFlow::Notifications> managedNews(long segment) override {
        return segment == NewsFlow::kOwnNews ? world.own : world.following;
    }
    void load(long segment, std::function<void()> done,
              std::function<void(const foundation::Error&)> failed) override {
        world.record("load " + segmentName(segment));
        // Copies both callbacks but reaches the fake by pointer, so a stored answer may run only
        // while the fake lives. loadsFail is read when the answer runs, not when load was called.
        auto answer = [this, done, failed] {
            if (world.loadsFail)
                failed(foundation::Error("test", 500, {}));
            else
                done();
        };
        if (world.loadsWait)
            world.waitingLoads.push_back(answer);
        else
            answer();
    }
    void saveArchive() override { world.record("save"); }
    // The observer is not kept: a test calls the flow's observer method directly to report cleared
    // data.
    void addObserver(const std::shared_ptr<CommonDataManagerObserver>&) override {
        world.record("observe news");
    }
    void removeObserver(const CommonDataManagerObserver*) override {}
};

struct FakeFollows final : MemberRelations {
    World& world;
    explicit FakeFollows(World& w) : world(w) {}
    // Answers before it returns. Success publishes the confirmed state to the hub and then calls
    // done with it; failure does neither.
    void sendFollow(bool follow, const LRVSNSUserIdentityProtocol& user, Sent done,
                    Failed failed) override {
        world.record((follow ? "follow " : "unfollow ") +
                     std::to_string(user.identifier().value_or(0)));
        if (world.followFails) {
            failed(foundation::Error("test", 500, {}));
            return;
        }
        // With followRefused, a follow is confirmed as false and an unfollow as true.
        const bool confirmed = world.followRefused ? !follow : follow;
        // Published before done, so observers of the hub hear of the change ahead of the caller.
        // Block and the followers' count stay unset because this answer says nothing about them.
        world.relations.publish({.identifier = user.identifier().value_or(0),
                                 .follow = confirmed,
                                 .block = std::nullopt,
                                 .followersCount = std::nullopt});
        done(confirmed, 0);
    }
    // Unlike the news and account fakes, this one really registers the observer, so a publish on
    // world.relations reaches the flow.
    void addObserver(const std::shared_ptr<MemberRelationsObserver>& observer) override {
        world.record("observe follows");
        world.relations.addObserver(observer);
    }
    void removeObserver(const MemberRelationsObserver* observer) override {
        world.relations.removeObserver(observer);
    }
};

struct FakeWallpapers final : NewsFlow::Wallpapers {
    World& world;
    explicit FakeWallpapers(World& w) : world(w) {}
    void fetch(std::function<void()> done,
               std::function<void(const foundation::Error&)> failed) override {
        world.record("wallpapers");
        if (world.wallpapersFail)
            failed(foundation::Error("test", 500, {}));
        else
            done();
    }
};

// A member, or a device-only user while `world.rom` holds.
struct FakeMember final : SignedInMember {
    World& world;
    explicit FakeMember(World& w) : world(w) {}
    // Read from the World at each call, so setting rom in the middle of a test takes effect at
    // once.
    bool isMember() override { return !world.rom; }
    std::optional<std::int64_t> identifier() override {
        return world.rom ? std::nullopt : std::optional<std::int64_t>(1);
    }
    std::optional<std::string> token() override { return std::nullopt; }
    bool isSelf(const Json&) override { return false; }
    std::shared_ptr<const MemberSession> session() override { return sessions.current(); }
    // Recorded but not kept; a test reports an identity change by calling signedInMemberDidChange
    // on the flow.
    void addObserver(const std::shared_ptr<SignedInMemberObserver>&) override {
        world.record("observe account");
    }
    void removeObserver(const SignedInMemberObserver*) override {}
    // The lambda asks identifier() anew whenever it is called, so its answer agrees with world.rom
    // as it stands then.
    sharedfakes::SessionsFake sessions{[this] { return identifier(); }};
};

struct FakeQuestionnaire final : NewsFlow::Questionnaire {
    World& world;
    explicit FakeQuestionnaire(World& w) : world(w) {}
    Facts facts() override { return world.questionnaire; }
    // A missing message is written as empty quotes and a missing address as none, so both can be
    // seen in the event.
    void invite(const std::optional<std::string>& message,
                const std::optional<std::string>& url) override {
        world.record("questionnaire '" + message.value_or("") + "' " + url.value_or("none"));
    }
    // Clears the visible flag as well, so the facts read at the next appearance no longer ask for
    // an invitation.
    void shown() override {
        world.questionnaire.visible = false;
        world.record("questionnaire shown");
    }
};

struct FakeOverlay final : WindowOverlay {
    World& world;
    explicit FakeOverlay(World& w) : world(w) {}
    void showProgress(Mask) override { world.record("progress"); }
    void dismiss() override { world.record("dismiss"); }
    void showError(const std::string& message) override { world.record("error " + message); }
    // Writes the code alone, so the failing loads, built with 500, appear as "error 500".
    void showError(const foundation::Error& error) override {
        world.record("error " + std::to_string(error.code));
    }
    void showSuccess(const std::string& message) override { world.record("success " + message); }
};

struct FakeBadges final : NewsFlow::Badges {
    World& world;
    explicit FakeBadges(World& w) : world(w) {}
    void clearApplicationBadge() override { world.record("icon badge 0"); }
};

struct FakeLog final : UsageLogPort {
    World& world;
    explicit FakeLog(World& w) : world(w) {}
    // Attributes follow the code after one space, and null attributes add nothing; stampCodes
    // relies on that space to cut them off.
    void stamp(UsageEvent event, const Json& attributes) override {
        world.stamps.push_back(usageEventCode(event) +
                               (attributes.is_null() ? "" : " " + attributes.dump()));
    }
};

inline std::string kindName(Kind kind) {
    switch (kind) {
        case Kind::Profile:
            return "profile";
        case Kind::Post:
            return "post";
        case Kind::Likes:
            return "likes";
        case Kind::Comments:
            return "comments";
        case Kind::CommentLikes:
            return "comment likes";
        case Kind::PopularTab:
            return "popular";
        case Kind::Wallpapers:
            return "wallpaper group";
    }
    // Reached only by a value outside the enumerators. Without a default case, compilers can warn
    // when a new kind has no name here.
    return "?";
}

struct FakeScreen final : NewsFlow::Screen {
    World& world;
    explicit FakeScreen(World& w) : world(w) {}
    // The popular tab has no identifier to write, so the event tells whether a row or a push led
    // there. The result is false only for wallpapers while their tab is missing.
    bool open(const NewsFlow::Destination& destination) override {
        std::string event = "open " + kindName(destination.kind);
        if (destination.kind == Kind::PopularTab)
            event += destination.fromNews ? " from news" : " from push";
        else
            event += " " + std::to_string(destination.identifier);
        world.record(event);
        return destination.kind != Kind::Wallpapers || world.wallpaperTabThere;
    }
    void showSegment(long segment) override { world.record("segment " + segmentName(segment)); }
    // Adds a word for each part that is asked for, in a fixed order: rows, top, end, tab badge. An
    // update with rows, endRefresh and clearTabBadge set reads "list rows end tab badge 0".
    void updateList(const NewsFlow::ListUpdate& update) override {
        std::string event = "list";
        if (update.reloadRows)
            event += " rows";
        if (update.scrollToTop)
            event += " top";
        if (update.endRefresh)
            event += " end";
        if (update.clearTabBadge)
            event += " tab badge 0";
        world.record(event);
    }
    void showFollowAt(long row, bool followed) override {
        world.record("row " + std::to_string(row) + (followed ? " following" : " not following"));
    }
    void popToRoot() override { world.record("pop to root"); }
};

// Not among the ports the fixture builds; a test that needs a button makes one over the same
// World.
struct FakeFollowButton final : NewsFlow::FollowButton {
    World& world;
    explicit FakeFollowButton(World& w) : world(w) {}
    void show(bool followed) override {
        world.record(followed ? "button following" : "button not following");
    }
    void setEnabled(bool enabled) override { world.record(enabled ? "button on" : "button off"); }
};

// The follow value is 0 or 1 in the rows below, 1 being a member already followed.
inline Json member(int identifier, int follow) {
    return {{"identifier", identifier}, {"displayName", "M"}, {"follow", follow}};
}

// Posts and comments count from different bases, so one taken for the other shows: posts(5) holds
// posts 500 to 504 with comments 900 to 904.
inline Json posts(int count) {
    Json list = Json::array();
    for (int i = 0; i < count; ++i)
        list.push_back({{"identifier", 500 + i}, {"commentIdentifier", 900 + i}});
    return list;
}

// The rows both lists hold: a follow (0) and another follow of the same member, a like of
// five posts (12), a comment by three members (13), a post made popular (8), a granted
// incentive without posts (6).
inline NewsFlow::Notifications rows() {
    // The order matters, because events name rows by index: rows 0 and 5 are the two follows of
    // member 7, so a change to that member concerns both.
    const Json items[] = {
        {{"action", 0}, {"user", member(7, 0)}, {"targetUser", member(42, 0)}},
        {{"action", 12},
         {"otherUsersCount", 0},
         {"postsCount", 5},
         {"user", member(8, 1)},
         {"targetUser", member(11, 0)},
         {"targetPosts", posts(5)}},
        {{"action", 13},
         {"otherUsersCount", 2},
         {"postsCount", 1},
         {"user", member(9, 1)},
         {"targetPosts", posts(1)}},
        {{"action", 8}, {"targetPosts", posts(1)}},
        {{"action", 6}, {"incentive", {{"identifier", 8}, {"incentiveType", 0}}}},
        {{"action", 4}, {"user", member(7, 0)}},
    };
    // Built anew at each call, so the own and the following list do not share their notification
    // objects.
    NewsFlow::Notifications list;
    for (const auto& item : items)
        list.push_back(Notification::initWithDictionary(item));
    return list;
}

inline std::string code(UsageEvent event) {
    return usageEventCode(event);
}

class NotificationFlowTest : public testsupport::Fixture {
  protected:
    // Declared before the screen and the flow and so destroyed after them, since the fakes hold
    // references to it.
    World world;
    std::shared_ptr<FakeScreen> screen = std::make_shared<FakeScreen>(world);
    std::shared_ptr<NewsFlow> flow;

    // Fills the lists before the flow starts. A test that changes a switch does so afterwards, and
    // the fakes pick it up at their next call.
    void SetUp() override {
        Fixture::SetUp();
        *world.own = rows();
        *world.following = rows();
        NewsPorts ports;
        ports.news = std::make_shared<FakeNews>(world);
        ports.relations = std::make_shared<FakeFollows>(world);
        ports.wallpapers = std::make_shared<FakeWallpapers>(world);
        ports.member = std::make_shared<FakeMember>(world);
        ports.questionnaire = std::make_shared<FakeQuestionnaire>(world);
        ports.overlay = std::make_shared<FakeOverlay>(world);
        ports.badges = std::make_shared<FakeBadges>(world);
        ports.log = std::make_shared<FakeLog>(world);
        flow = std::make_shared<NewsFlow>(ports);
        flow->start(screen);
        flow->reloadDataManagers();
        // Drops what starting recorded, such as the observers' registrations. The stamps are not
        // cleared here, so a test that compares them clears them itself.
        world.events.clear();
    }
    void TearDown() override {
        // The fixture's hold on the flow ends before the base fixture is taken down.
        flow.reset();
        Fixture::TearDown();
    }
    // The stamps' codes alone.
    Events stampCodes() const {
        // A stamp without attributes has no space, so find gives npos and substr keeps the whole
        // text.
        Events codes;
        for (const auto& stamp : world.stamps)
            codes.push_back(stamp.substr(0, stamp.find(' ')));
        return codes;
    }
};

}  // namespace newsflowtest
