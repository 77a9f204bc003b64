// A member signs out and another signs in while a request of the first is on its way: whatever
// kind of request it was, its answer leaves what the later member's screens show as it was.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/friends/FriendsPorts.h"
#include "app/friends/IDSearchFlow.h"
#include "app/news/FollowerNotificationManager.h"
#include "app/profile/ProfilePorts.h"
#include "app/service/FollowDataManager.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVAccountRequestTestSupport.h"
#include "app/service/LRVUserAccount.h"
#include "app/service/MemberRelation.h"
#include "app/service/MemberRelations.h"
#include "app/service/MemberRelationsHub.h"
#include "app/service/MemberRelationsObserver.h"
#include "app/service/MemberSession.h"
#include "app/service/MyProfileDataManager.h"
#include "app/service/Post.h"
#include "app/service/SignedInMember.h"
#include "app/service/User.h"
#include "app/shell/FriendsPortAdapters.h"
#include "app/shell/ProfilePortAdapters.h"
#include "app/shell/SharedPorts.h"
#include "app/social/LikeManager.h"
#include "app/social/ReportManager.h"
#include "app/timeline/CommentsDataManager.h"
#include "app/timeline/LRVLikePostAPIManager.h"
#include "app/timeline/TimelineDataManager.h"
#include "app/timeline/TimelineRequester.h"
#include "app/usage/FakeUserLog.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Json.h"

namespace signinbetween {

// What the later member's screens are told of follows.
class RelationsTold final : public MemberRelationsObserver {
  public:
    // Stays empty as long as no relation is published, which is what the follow and block cases
    // expect.
    std::string heard;
    void memberRelationDidChange(const MemberRelation& relation) override {
        heard +=
            std::to_string(relation.identifier) + (relation.follow ? " follows" : " unfollows");
    }
};

// The ID search screen, as far as the flow drives it.
class SearchScreen final : public IDSearchFlow::Screen {
  public:
    // Records the calls in order. The ID search case uses its size to tell when the flow has
    // finished, so each method the flow can call must leave an entry.
    std::vector<std::string> events;
    void reloadRows() override { events.push_back("reload"); }
    void showProgress() override { events.push_back("progress"); }
    void dismissProgress() override { events.push_back("dismiss"); }
    void showNobodyFound() override { events.push_back("nobody found"); }
    void showError(const foundation::Error&) override { events.push_back("error"); }
    // The same text the ID search case passes to search(), so the screen and the running search
    // agree.
    std::string searchedText() override { return "Ka"; }
    // Drops the continuation it is given, so a flow that asked for registration would stop here
    // and leave its entry in the events.
    void askRegistration(std::function<void()>) override { events.push_back("registration"); }
    void openProfile(const std::shared_ptr<User>&) override { events.push_back("profile"); }
};

// What one case keeps until its answer has come.
struct Probe {
    // Set by success and by failure alike: the test waits for an answer of either kind and judges
    // the outcome by what the screens show.
    bool done = false;
    std::shared_ptr<RelationsTold> heard = std::make_shared<RelationsTold>();
    std::shared_ptr<SearchScreen> screen = std::make_shared<SearchScreen>();
    // Empty except in the ID search case, where the loop takes its presence as the sign to wait
    // for screen events instead of done.
    std::shared_ptr<IDSearchFlow> search;
    std::shared_ptr<usagetest::FakeUserLog> log;
    // Every path sent to the service, once the answer has come.
    std::vector<std::string> sent;

    // The returned function keeps a pointer to this probe, so the probe must neither move nor go
    // away before the request has been answered. The loop ensures this by waiting for quiet while
    // the probe is still in scope.
    std::function<void()> finished() {
        return [this] { done = true; };
    }
    std::function<void(const foundation::Error&)> failed() {
        return [this](const foundation::Error&) { done = true; };
    }
    // Adds up the comparisons, each counting as 0 or 1. A stamp without a code matches no event
    // and adds nothing.
    std::size_t stamps(UsageEvent event) const {
        std::size_t count = 0;
        for (const auto& stamp : log->stamps())
            count += stamp.code == usageEventCode(event);
        return count;
    }
};

std::string shownText(const std::optional<std::string>& value) {
    return value ? *value : "none";
}

class SignInBetweenRequestAndAnswerTest : public accounttest::AccountRequestFixture {};

// Each row names a request, the answer it gets, how to send it and how to read what the later
// member sees. The answers carry content that would be visible if it were taken over, so the
// expected texts describe empty screens.
TEST_F(SignInBetweenRequestAndAnswerTest, TheEarlierMembersAnswerLeavesTheLaterMembersScreens) {
    const struct Case {
        const char* kind;
        const char* method;
        const char* path;
        Json answer;
        // Sends the request for member 123.
        std::function<void(Probe&)> send;
        // What member 456's screens show once the answer has come.
        std::function<std::string(Probe&)> seen;
        std::string expected;
    } cases[] = {
        {"follow", "POST", "/follows/follow/v2",
         Json{{"status", 1}, {"follows", {{"result", 1}, {"count", 6}}}},
         [](Probe& p) {
             // The observer is registered before sending, so it is still listening when the answer
             // arrives under member 456. The answer reports a successful follow; "5 follows" or a
             // follow stamp would mean it had been passed on to the wrong member.
             SharedPorts::relations()->addObserver(p.heard);
             const auto user = User::initWithDictionary({{"identifier", 5}});
             SharedPorts::relations()->sendFollow(
                 true, *user, [&p](bool, std::int64_t) { p.done = true; }, p.failed());
         },
         [](Probe& p) {
             return "told '" + p.heard->heard + "', follow stamps " +
                    std::to_string(p.stamps(UsageEvent::FollowAction));
         },
         "told '', follow stamps 0"},
        {"block", "POST", "/blocks/add/v1",
         Json{{"status", 1}, {"user", {{"identifier", 5}, {"block", 1}, {"followersCount", 3}}}},
         [](Probe& p) {
             // The same watch as for a follow, as an answered block could also be published as a
             // changed relation of user 5.
             SharedPorts::relations()->addObserver(p.heard);
             ProfilePortAdapters::make().blocks->add(
                 5, [&p](bool, std::int64_t) { p.done = true; }, p.failed());
         },
         [](Probe& p) { return "told '" + p.heard->heard + "'"; }, "told ''"},
        {"like", "POST", "/likes/add/v1",
         Json{{"status", 1}, {"likes", {{"result", 1}, {"count", 3}}}},
         [](Probe& p) {
             const auto post =
                 Post::initWithDictionary({{"identifier", 11}, {"user", {{"identifier", 5}}}});
             // The session is handed over explicitly here, taken while member 123 is signed in;
             // this ties the like to that member and not to whoever is signed in when the answer
             // comes.
             LikeManager::sendLike(
                 SharedPorts::member()->session(), true, post, std::nullopt,
                 [&p](bool, std::optional<std::int64_t>) { p.done = true; }, p.failed());
         },
         // The points a like earns are asked for the member who liked, and counted for them.
         [](Probe& p) {
             // Both kinds of like stamp go into one number, so either of them would turn the 0
             // into something else. Listing the paths shows follow-up requests as well: the
             // expected text has the like alone, so a request for points would add a second path.
             std::string shown = "like stamps " +
                                 std::to_string(p.stamps(UsageEvent::LikeAction) +
                                                p.stamps(UsageEvent::LikeRewardGranted)) +
                                 ", sent";
             for (const auto& path : p.sent)
                 shown += " " + path;
             return shown;
         },
         "like stamps 0, sent /likes/add/v1"},
        {"profile", "GET", "/accounts/get/v3/service-token/123",
         Json{{"status", 1}, {"account", {{"identifier", 123}, {"displayName", "Earlier"}}}},
         [](Probe& p) {
             MyProfileDataManager::sharedManager().loadMyProfileCompleteHandler(p.finished(),
                                                                                p.failed());
         },
         [](Probe&) {
             // Looks in two places, since a profile answer could reach both the manager's entries
             // and the account's name. If it were taken over, the name would read "Earlier".
             return "profile entries " +
                    std::to_string(MyProfileDataManager::sharedManager().myProfile().size()) +
                    ", name " + shownText(LRVAccountManager::currentAccount().SNSDisplayName());
         },
         "profile entries 0, name none"},
        {"timeline", "GET", "/timelines/feeds/v2/service-token/0",
         Json{{"status", 1}, {"posts", {{{"identifier", 1}}, {{"identifier", 2}}}}},
         [](Probe& p) {
             // The requester is built from the member port at the moment of sending. The answer
             // holds two posts, so "posts 2" would show that the earlier member's timeline had
             // been taken over.
             TimelineDataManager::sharedManager().loadTimelineWithIdentifier(
                 TimelineRequester::of(SharedPorts::member()), 0, p.finished(), p.failed());
         },
         [](Probe&) {
             return "posts " +
                    std::to_string(TimelineDataManager::sharedManager().timeLineItems().size());
         },
         "posts 0"},
        {"news", "GET", "/news/getNotifications/v4/service-token/1",
         Json{{"status", 1}, {"notifications", {{{"action", 0}}}}},
         [](Probe& p) {
             FollowerNotificationManager::sharedManager().loadNotificationCompleteHandler(
                 p.finished(), p.failed());
         },
         [](Probe&) {
             // The answer holds one notification, so a count of 1 would mean that the earlier
             // member's news had landed in the later member's list.
             return "news " +
                    std::to_string(
                        FollowerNotificationManager::sharedManager().notifications().size());
         },
         "news 0"},
        {"ID search", "POST", "/friends/findByDisplayName/v1",
         Json{{"status", 1}, {"friends", {{{"identifier", 5}, {"displayName", "P"}}}}},
         [](Probe& p) {
             // The flow is kept in the probe so that it outlives this lambda and is still there
             // when the answer arrives. It needs its screen from start() before search() is
             // called.
             p.search = std::make_shared<IDSearchFlow>(FriendsPortAdapters::make());
             p.search->start(p.screen);
             p.search->search("Ka");
         },
         [](Probe& p) {
             // The answer names one person, so a row would mean it was shown. The events are
             // listed in full to catch the other outcomes too: the progress display must go away,
             // but with neither an error nor "nobody found" for the later member.
             std::string shown = p.search->personAt(0) ? "a row" : "no rows";
             for (const auto& event : p.screen->events)
                 shown += ", " + event;
             return shown;
         },
         "no rows, reload, progress, dismiss"},
        {"settings", "GET", "/settings/get/v1/service-token",
         Json{{"status", 1}, {"settings", {{"displayName", "Earlier"}, {"lirvaneId", "earlier"}}}},
         [](Probe& p) {
             LRVAccountManager::reloadSNSAccountSettingsWithCompletion(p.finished(), p.failed());
         },
         [](Probe&) {
             // The answer sets both the display name and the ID. Both must stay unset in the
             // account that is current after the change of member.
             const auto& account = LRVAccountManager::currentAccount();
             return "name " + shownText(account.SNSDisplayName()) + ", ID " +
                    shownText(account.SNSUserName());
         },
         "name none, ID none"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        startOver();
        // Member 123 must be signed in and the answer registered before the request is sent,
        // because the request is made with what the account holds at that moment.
        accounttest::storeMember(123);
        answer(c.method, c.path, c.answer);
        // A new probe for each case, so flags, events and heard relations cannot carry over from
        // the row before.
        Probe probe;
        probe.log = usagetest::FakeUserLog::install();
        // The likes stamp into the log the shell installs at start.
        LikeManager::installUsageLog(SharedPorts::usageLog());
        c.send(probe);
        // Before the answer: the member signs out, another signs in.
        ASSERT_TRUE(LRVAccountManager::setLevelToROMForced());
        // Comes after the sign-out and before the first wait, so the change of member is complete
        // by the time the test runs on to the answer.
        accounttest::becomeMember(456);
        // The search flow reports to its screen and never calls the probe's callbacks, so done
        // would stay false. Its third event, the dismissed progress, marks the end instead.
        if (probe.search) {
            ASSERT_TRUE(runUntil([&] { return probe.screen->events.size() >= 3; }));
        } else {
            ASSERT_TRUE(runUntil([&] { return probe.done; }));
        }
        // And whatever the answer set going has come to rest.
        ASSERT_TRUE(runUntilQuiet());
        // Read only after everything is quiet: a follow-up request would leave after the answer,
        // possibly later than the callback that set done. The like case depends on this list being
        // complete.
        probe.sent = paths();
        EXPECT_EQ(c.seen(probe), c.expected);
        // The late answer must not touch the sign-in either: member 456 is still the current one.
        EXPECT_EQ(LRVAccountManager::currentAccount().SNSIdentifier(),
                  std::optional<std::int64_t>(456));
    }
}

// A request is made in the sign-in of the person's action and takes its token from it: made while
// one member was signed in, it carries that member's token even when it leaves after another
// member has signed in, never the later member's.
TEST_F(SignInBetweenRequestAndAnswerTest, ARequestMadeInAnEarlierSignInCarriesItsToken) {
    using Session = std::shared_ptr<const MemberSession>;
    // The rows check only what goes out, so one bare answer serves them all and done runs on
    // success and on failure. GET requests show the token in their path, POST requests in their
    // form, which is why only the latter have a token in the expected text.
    const struct Case {
        const char* kind;
        const char* method;
        const char* path;
        // Sends the request in `session`; `done` runs with its answer.
        std::function<void(const Session& session, std::function<void()> done)> send;
        // The request as it went out: its path, and the token its form carried.
        std::string expected;
    } cases[] = {
        {"likers", "GET", "/likes/get/v1/service-token/11/0",
         [](const Session& session, std::function<void()> done) {
             // done is copied into both callbacks, so it remains callable after this lambda has
             // returned. The post 11 and the 0 come back as the end of the expected path.
             LikeManager::getListWithPostIdentifier(
                 session, 11, 0, [done](auto) { done(); }, [done](auto&) { done(); });
         },
         "GET /likes/get/v1/service-token/11/0"},
        {"follows", "GET", "/follows/getUsers/v1/service-token/5/0/0",
         [](const Session& session, std::function<void()> done) {
             FollowDataManager::loadUsersWithFollower(
                 session, false, 5, 0, [done](auto&) { done(); }, [done](auto&) { done(); });
         },
         "GET /follows/getUsers/v1/service-token/5/0/0"},
        {"comments", "GET", "/comments/get/v2/service-token/11/0",
         [](const Session& session, std::function<void()> done) {
             CommentsDataManager::loadCommentsWithIdentifier(
                 session, 11, 0, [done](auto) { done(); }, [done](auto&) { done(); });
         },
         "GET /comments/get/v2/service-token/11/0"},
        {"liked posts", "GET", "/likes/getLikePosts/v2/service-token/0",
         [](const Session& session, std::function<void()> done) {
             LRVLikePostAPIManager::getLikePhotoList(
                 session, 0, [done](auto, bool) { done(); }, [done](auto&) { done(); });
         },
         "GET /likes/getLikePosts/v2/service-token/0"},
        {"report", "POST", "/report/v1",
         [](const Session& session, std::function<void()> done) {
             // The path of this request names neither the token nor the post, so the form is the
             // only place where the token can be checked.
             ReportManager::sendReportWithPostIdentifier(
                 session, 11, [done] { done(); }, [done](auto&) { done(); });
         },
         "POST /report/v1 token service-token"},
        {"like", "POST", "/likes/add/v1",
         [](const Session& session, std::function<void()> done) {
             // The post has just an identifier here, as only the outgoing request matters to this
             // test.
             const auto post = Post::initWithDictionary({{"identifier", 11}});
             LikeManager::sendLike(
                 session, true, post, std::nullopt, [done](bool, auto) { done(); },
                 [done](auto&) { done(); });
         },
         "POST /likes/add/v1 token service-token"},
        {"follow", "POST", "/follows/follow/v2",
         [](const Session& session, std::function<void()> done) {
             // Goes to the hub directly, because sendFollow on the shared port takes no session
             // and so could not be given the earlier one.
             const auto user = User::initWithDictionary({{"identifier", 5}});
             MemberRelationsHub::sharedHub().sendFollow(
                 session, true, *user, [done](bool, std::int64_t) { done(); },
                 [done](auto&) { done(); });
         },
         "POST /follows/follow/v2 token service-token"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        startOver();
        accounttest::storeMember(123);
        // The person acts now; what they asked for leaves once another member has signed in.
        const Session earlier = SharedPorts::member()->session();
        // The earlier session is already in hand when the sign-out happens. Taken any later, it
        // would belong to member 456 and the test would no longer check anything.
        ASSERT_TRUE(LRVAccountManager::setLevelToROMForced());
        accounttest::becomeMember(456);
        // The answer is registered after the change of member and before sending, so the request
        // both leaves and is answered while member 456 is signed in.
        answer(c.method, c.path, Json{{"status", 1}});
        bool done = false;
        // The callback writes to a local of this iteration, so the waits below must be over before
        // the iteration ends.
        c.send(earlier, [&done] { done = true; });
        ASSERT_TRUE(runUntil([&] { return done; }));
        ASSERT_TRUE(runUntilQuiet());
        // Describes all requests the service received, joined by "; ", so an additional request
        // would make the text differ from the single one expected.
        std::string sent;
        for (const auto& request : service.requests()) {
            sent += (sent.empty() ? "" : "; ") + request.method + " " +
                    request.path.substr(std::string("/service").size());
            // Added only when the form has a token; the GET rows therefore end with their path.
            if (auto token = request.formValue("token"))
                sent += " token " + *token;
        }
        EXPECT_EQ(sent, c.expected);
    }
}

}  // namespace signinbetween
