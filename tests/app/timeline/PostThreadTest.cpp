/*
 * Drives the logic behind a screen with one post and its comments, using fakes for its ports. The
 * fakes share one ThreadWorld, which holds the settings that decide their answers and collects
 * what the thread asks of them as lines of text, with usage stamps in a list of their own. A test
 * prepares the world, builds a thread on it, calls its methods and compares the lists, so the
 * order of the calls counts too. Answers come inside the call or wait for a flush, which allows a
 * thread to end before its answer. Delayed notices appear once the test moves the time on.
 */
#include "app/timeline/PostThread.h"

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/service/Comment.h"
#include "app/service/Post.h"
#include "app/service/SignedInMember.h"
#include "app/service/User.h"
#include "app/timeline/RatingPrompt.h"
#include "app/usage/UsageLogPort.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Json.h"
#include "support/SharedPortFakes.h"
#include "support/TestFixture.h"

namespace {

using Events = std::vector<std::string>;
using Confirmation = PostThread::Confirmation;

// How an asynchronous answer of a fake ends.
enum class ThreadAnswer { Done, Failed, Pending };

// Three different people, so that a post or comment becomes the member's own only where a case
// names kMember as its author.
constexpr std::int64_t kMember = 42;
constexpr std::int64_t kAuthor = 77;
constexpr std::int64_t kCommenter = 300;

// Type 1 is an ordinary user in these tests; the celebrity cases pass 2.
std::shared_ptr<User> threadUser(std::int64_t identifier, std::int64_t type = 1) {
    auto made = std::make_shared<User>();
    made->setIdentifier(identifier);
    made->setUserType(type);
    return made;
}

std::shared_ptr<Comment> comment(std::int64_t identifier, std::int64_t by = kCommenter) {
    auto made = std::make_shared<Comment>();
    made->setIdentifier(identifier);
    made->setUser(threadUser(by));
    return made;
}

std::shared_ptr<Post> threadPost(std::int64_t by = kAuthor, std::int64_t authorType = 1) {
    auto made = std::make_shared<Post>();
    made->setIdentifier(500);
    made->setUser(threadUser(by, authorType));
    // The counter is set apart from the list of comments, which starts out unset here. Tests
    // expect 13 after a sent comment and 11 after a deleted one, however many comments are loaded.
    made->setCommentsCount(12);
    return made;
}

// A page as the service sends it: newest first, from `newest` down.
PostThread::Comments newestFirst(std::size_t count, std::int64_t newest) {
    PostThread::Comments list;
    // newestFirst(3, 120) gives 120, 119 and 118. The index is cast so that the subtraction stays
    // signed.
    for (std::size_t i = 0; i < count; ++i)
        list.push_back(comment(newest - static_cast<std::int64_t>(i)));
    return list;
}

foundation::Error threadRefused() {
    // This code is what "error 500" shows in the event lists. It has nothing to do with the post,
    // whose identifier also happens to be 500.
    return foundation::Error("test", 500, {});
}

// Gives the comments in the order the post holds them. A missing post or list gives an empty
// result, which is what the failed loads expect.
std::vector<std::int64_t> identifiers(const std::shared_ptr<Post>& shown) {
    std::vector<std::int64_t> ids;
    if (shown && shown->comments())
        for (const auto& each : *shown->comments())
            ids.push_back(each->identifier().value_or(0));
    return ids;
}

// Gives the event's number, followed by the attributes as JSON where there are some. Expected and
// recorded stamps both go through here, so the tests do not depend on the numbers of the events.
std::string threadStamp(UsageEvent event, const Json& attributes = Json()) {
    return std::to_string(static_cast<int>(event)) +
           (attributes.is_null() ? "" : " " + attributes.dump());
}

// Everything the fakes hold, see and do, in order.
struct ThreadWorld {
    Events events;
    Events stamps;
    // Applies to requests made from now on, so a test can let the first load succeed and then
    // switch to a refusal or a wait.
    ThreadAnswer answer = ThreadAnswer::Done;
    std::shared_ptr<Post> loadedPost = threadPost();
    // Answers to loadComments, used up from the front. Once it is empty, further loads get an
    // empty page, not a failure.
    std::deque<PostThread::Comments> pages;
    // Holds only the success side: an answer that was made to wait cannot turn into a failure.
    std::vector<std::function<void()>> pending;
    // Whether somebody is signed in. Signing up on the fake screen overwrites it with `registers`.
    bool member = true;
    bool registers = true;
    // How the fake screen answers a confirmation: true runs the action, false the cancelling.
    bool confirms = true;
    // Its number is the "root" attribute of the stamps, which is why they expect "1" unless a case
    // sets another opener.
    PreviousControllerType opener = PreviousControllerType::PopularTab;
    PreviousActionType action = PreviousActionType::None;
    bool shown = true;

    void record(std::string event) { events.push_back(std::move(event)); }
    // Answers now, or later (`flush`) when the answer is pending.
    void answerWith(std::function<void()> done, std::function<void()> failed) {
        // The setting is read when the request is made. Changing it afterwards does not affect an
        // answer that already waits.
        if (answer == ThreadAnswer::Done)
            done();
        else if (answer == ThreadAnswer::Failed)
            failed();
        else
            pending.push_back(std::move(done));
    }
    void flush() {
        // The list is taken out before its callbacks run, because a callback may make a new
        // request and add to `pending`, which would upset a loop over the same vector. What is
        // added meanwhile waits for the next flush.
        auto waiting = std::exchange(pending, {});
        for (auto& answer : waiting)
            answer();
    }
};

// The fakes keep a reference to the world, so a test must declare its world before the thread and
// let it live longer.
struct FakeService final : PostThread::Service {
    ThreadWorld& world;
    explicit FakeService(ThreadWorld& w) : world(w) {}
    void loadPost(std::int64_t identifier, std::function<void(std::shared_ptr<Post>)> done,
                  PostThread::Failure failed) override {
        world.record("load post " + std::to_string(identifier));
        // The answer captures the world and not this fake. A waiting answer may be flushed after
        // the thread, and the fake with it, has gone, while the world is still there.
        ThreadWorld& w = world;
        world.answerWith([&w, done] { done(w.loadedPost); }, [failed] { failed(threadRefused()); });
    }
    void loadComments(std::int64_t post, std::int64_t last,
                      std::function<void(std::optional<PostThread::Comments>)> done,
                      PostThread::Failure failed) override {
        world.record("load comments " + std::to_string(post) + " " + std::to_string(last));
        ThreadWorld& w = world;
        world.answerWith(
            [&w, done] {
                // The page is taken when the answer is given, not when it is asked for, so a
                // waiting request uses up its page only at the flush.
                PostThread::Comments next;
                if (!w.pages.empty()) {
                    next = std::move(w.pages.front());
                    w.pages.pop_front();
                }
                done(std::move(next));
            },
            [failed] { failed(threadRefused()); });
    }
    void deletePost(std::int64_t post, std::function<void()> done,
                    PostThread::Failure failed) override {
        world.record("delete post " + std::to_string(post));
        world.answerWith(done, [failed] { failed(threadRefused()); });
    }
    void reportPost(std::int64_t post, std::function<void()> done,
                    PostThread::Failure failed) override {
        world.record("report post " + std::to_string(post));
        world.answerWith(done, [failed] { failed(threadRefused()); });
    }
    // Success and failure share one callback: null means deleted, otherwise it points to the
    // error. That error is a local of the answer, so the pointer holds only during the call.
    void deleteComment(std::int64_t comment,
                       std::function<void(const foundation::Error*)> done) override {
        world.record("delete comment " + std::to_string(comment));
        world.answerWith([done] { done(nullptr); },
                         [done] {
                             const auto error = threadRefused();
                             done(&error);
                         });
    }
    void reportComment(std::int64_t post, std::int64_t comment, std::function<void()> done,
                       PostThread::Failure failed) override {
        world.record("report comment " + std::to_string(comment) + " of " + std::to_string(post));
        world.answerWith(done, [failed] { failed(threadRefused()); });
    }
    void sendComment(const std::string& wire, const std::string& mentions,
                     const std::shared_ptr<Post>&,
                     std::function<void(const foundation::Error*)> done) override {
        // Records the wire text and the mention JSON, not the text as typed, so the lists show
        // what would go to the service.
        world.record("send " + wire + " " + mentions);
        world.answerWith([done] { done(nullptr); },
                         [done] {
                             const auto error = threadRefused();
                             done(&error);
                         });
    }
    void likeComment(bool like, const std::shared_ptr<Post>&, std::int64_t comment,
                     std::function<void(bool, std::optional<std::int64_t>)> done,
                     PostThread::Failure failed) override {
        world.record(std::string(like ? "like comment " : "unlike comment ") +
                     std::to_string(comment));
        // Confirms the state that was asked for, with a count of 3 after a like and 2 after an
        // unlike.
        world.answerWith([done, like] { done(like, like ? 3 : 2); },
                         [failed] { failed(threadRefused()); });
    }
};

struct FakeThreadMember final : SignedInMember {
    ThreadWorld& world;
    explicit FakeThreadMember(ThreadWorld& w) : world(w) {}
    bool isMember() override { return world.member; }
    // Follows the world, so a guest who signs up during a test counts as member 42 from then on.
    std::optional<std::int64_t> identifier() override {
        return world.member ? std::optional<std::int64_t>(kMember) : std::nullopt;
    }
    std::optional<std::string> token() override { return std::nullopt; }
    bool isSelf(const Json& identifier) override { return world.member && identifier == kMember; }
    std::shared_ptr<const MemberSession> session() override { return sessions.current(); }
    void addObserver(const std::shared_ptr<SignedInMemberObserver>&) override {}
    void removeObserver(const SignedInMemberObserver*) override {}
    // Gets the member through identifier(), so it needs no copy of its own that could differ from
    // the world.
    sharedfakes::SessionsFake sessions{[this] { return identifier(); }};
};

// The usage log, the rating prompt, the member's status and the hashtag memory in one list.
struct FakeThreadLog final : UsageLogPort,
                             RatingPrompt,
                             PostThread::UserStatus,
                             PostThread::Hashtags {
    ThreadWorld& world;
    explicit FakeThreadLog(ThreadWorld& w) : world(w) {}
    // Stamps are kept apart from the events. A test therefore checks the order within either list,
    // but not whether a stamp came before or after an event.
    void stamp(UsageEvent event, const Json& attributes) override {
        world.stamps.push_back(threadStamp(event, attributes));
    }
    void significantEvent() override { world.record("significant event"); }
    // Supplies the author as "target_id", which the loading test expects next to "root" in its
    // stamp. The post must have a user.
    Json shownAttributes(const Post& shown) override {
        return {{"target_id", shown.user()->identifier().value_or(0)}};
    }
    void commenting(const std::optional<std::int64_t>& author) override {
        world.record("commenting on " + std::to_string(author.value_or(0)));
    }
    void rememberWritten(const std::string& hashtag) override {
        world.record("remember " + hashtag);
    }
};

struct FakeScreen final : PostThread::Screen {
    ThreadWorld& world;
    explicit FakeScreen(ThreadWorld& w) : world(w) {}
    PreviousControllerType previousControllerType() override { return world.opener; }
    PreviousActionType previousActionType() override { return world.action; }
    bool isShown() override { return world.shown; }
    void showProgress() override { world.record("progress"); }
    void dismissProgress() override { world.record("dismiss"); }
    void showError(const foundation::Error& error) override {
        // Only the code is recorded, which is enough to tell the refusal of the fakes.
        world.record("error " + std::to_string(error.code));
    }
    void showNotice(PostThread::Notice notice) override {
        world.record("notice " + std::to_string(static_cast<int>(notice)));
    }
    void reload() override { world.record("reload"); }
    void showOlder(std::size_t count, bool limited) override {
        // `count` is the number of older comments just added; "limited" is appended when no more
        // are left to load.
        world.record("older " + std::to_string(count) + (limited ? " limited" : ""));
    }
    void openKeyboard() override { world.record("keyboard"); }
    void removeCommentRow(long row) override { world.record("remove row " + std::to_string(row)); }
    void leave() override { world.record("leave"); }
    // Registration ends within the call, and the continuation runs whether it worked or not. The
    // thread therefore has to look again for a member before it goes on, which the guest cases of
    // the like test rely on.
    void signUp(long viewType, std::function<void()> then) override {
        world.record("sign up " + std::to_string(viewType));
        world.member = world.registers;
        then();
    }
    void confirm(Confirmation confirmation, std::function<void()> ok,
                 std::function<void()> cancel) override {
        world.record("confirm " + std::to_string(static_cast<int>(confirmation)));
        if (world.confirms)
            ok();
        else if (cancel)
            cancel();
    }
    void showCommentLimit() override { world.record("limit"); }
    void restoreComment(const std::string& typed) override { world.record("restore " + typed); }
    void clearComment() override { world.record("clear"); }
    void setSendingEnabled(bool enabled) override {
        // Sending is switched both ways during a comment, so the two states get separate words.
        world.record(enabled ? "sending on" : "sending off");
    }
    void tweet() override { world.record("tweet"); }
};

std::shared_ptr<PostThread> threadIn(ThreadWorld& world) {
    auto log = std::make_shared<FakeThreadLog>(world);
    // One log object fills four of the ports. The values are matched by position: service, member,
    // the four roles of the log, then the screen.
    return std::make_shared<PostThread>(PostThread::Ports{
        std::make_shared<FakeService>(world), std::make_shared<FakeThreadMember>(world), log, log,
        log, log, std::make_shared<FakeScreen>(world)});
}

class PostThreadTest : public testsupport::Fixture {};

TEST_F(PostThreadTest, Loading) {
    struct Case {
        const char* name;
        // False leaves the thread with only an identifier, so it has to fetch the post before the
        // comments.
        bool withPost;
        ThreadAnswer answer;
        // Comments on the served page. The cases with 1 to 3 mark the list as complete, while the
        // one with 10 leaves older comments to load.
        std::size_t pageSize;
        bool scrollToBottom;
        Events events;
        std::vector<std::int64_t> comments;
        // Whether the thread should know that nothing older is left. A failed load proves nothing
        // about that, so it stays false.
        bool limited;
    };
    const Case cases[] = {
        {"a short first page: oldest first, nothing older",
         true,
         ThreadAnswer::Done,
         3,
         false,
         {"load comments 500 0", "dismiss", "reload"},
         {118, 119, 120},
         true},
        {"a full first page leaves the older ones to load",
         true,
         ThreadAnswer::Done,
         10,
         false,
         {"load comments 500 0", "dismiss", "reload"},
         {111, 112, 113, 114, 115, 116, 117, 118, 119, 120},
         false},
        {"scrolled to the newest comment, under the progress",
         true,
         ThreadAnswer::Done,
         2,
         true,
         {"progress", "load comments 500 0", "dismiss", "reload", "keyboard"},
         {119, 120},
         true},
        {"the comments cannot be loaded",
         true,
         ThreadAnswer::Failed,
         3,
         false,
         {"load comments 500 0", "error 500"},
         {},
         false},
        {"only the identifier: the post first",
         false,
         ThreadAnswer::Done,
         1,
         false,
         {"progress", "load post 500", "dismiss", "load comments 500 0", "dismiss", "reload"},
         {120},
         true},
        {"the post cannot be loaded: the screen goes, the message follows",
         false,
         ThreadAnswer::Failed,
         1,
         false,
         {"progress", "load post 500", "leave"},
         {},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ThreadWorld world;
        world.answer = c.answer;
        // Served from 120 downwards but shown the other way round: three comments arrive as 120,
        // 119, 118 and stand as 118, 119, 120.
        world.pages.push_back(newestFirst(c.pageSize, 120));
        auto thread = threadIn(world);
        auto shown = c.withPost ? threadPost() : nullptr;
        thread->setPost(shown);
        thread->setIdentifier(500);
        thread->setIsScrollToBottom(c.scrollToBottom);
        // The fakes answer inside the call, so the whole chain of loading has run when this
        // returns.
        thread->appeared();
        EXPECT_EQ(world.events, c.events);
        EXPECT_EQ(identifiers(thread->post()), c.comments);
        EXPECT_EQ(thread->isLoadLimited(), c.limited);
        EXPECT_FALSE(thread->isLoading());
        if (c.withPost) {
            EXPECT_EQ(thread->post(), shown) << "the opener's post holds the comments";
            // Joins the opener's number, as "root", with the attributes that the log supplied for
            // the post.
            EXPECT_EQ(world.stamps, Events{threadStamp(UsageEvent::PostShown,
                                                       {{"root", "1"}, {"target_id", kAuthor}})});
        }
        world.events.clear();
        // When the post itself fails to load, the screen leaves first and the error follows only
        // after this delay, so it is missing from the first list. In the other cases nothing may
        // come late.
        advance(PostThread::kNoticeDelay);
        EXPECT_EQ(world.events,
                  c.answer == ThreadAnswer::Failed && !c.withPost ? Events{"error 500"} : Events{});
    }
}

TEST_F(PostThreadTest, OlderPagesGoBeforeTheShownOnesAndOneAtATime) {
    ThreadWorld world;
    // A full page of 120 to 111, then a short one of 110 to 108. The second request has to ask
    // after 111, the oldest shown, and its three comments go in front, so the list starts at 108
    // and holds 10 + 3 = 13.
    world.pages = {newestFirst(10, 120), newestFirst(3, 110)};
    auto thread = threadIn(world);
    thread->setPost(threadPost());
    thread->loadFirstComments();
    world.events.clear();
    // Set after the first load, which had to be answered at once. From here the request stays out,
    // so the second call meets a load in progress.
    world.answer = ThreadAnswer::Pending;
    thread->loadNextComments();
    thread->loadNextComments();
    EXPECT_EQ(world.events, Events{"load comments 500 111"}) << "one request while one is out";
    EXPECT_TRUE(thread->isLoading());
    // Delivers the older page. The list of events then shows that the second call was dropped and
    // not merely put off.
    world.flush();
    EXPECT_EQ(world.events, (Events{"load comments 500 111", "older 3 limited"}));
    EXPECT_EQ(identifiers(thread->post()).front(), 108);
    EXPECT_EQ(thread->commentCount(), 13u);
    EXPECT_TRUE(thread->isLoadLimited());
}

TEST_F(PostThreadTest, LikesNeedAMember) {
    struct Case {
        const char* name;
        bool member;
        bool registers;
        bool fromNews;
        Events events;
        // Whether the thread ran the caller's block. The thread itself asks the service for
        // nothing here; it only decides if the like may go ahead.
        bool toggled;
    };
    const Case cases[] = {
        {"a member likes at once", true, true, false, {}, true},
        {"a member's like from the news counts twice",
         true,
         true,
         true,
         {"significant event", "significant event"},
         true},
        {"a guest who signs up likes then", false, true, false, {"sign up 7"}, true},
        {"a guest who does not sign up likes nothing", false, false, true, {"sign up 7"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ThreadWorld world;
        world.member = c.member;
        world.registers = c.registers;
        auto thread = threadIn(world);
        thread->setPost(threadPost());
        thread->setIsFromNotificationView(c.fromNews && c.member);
        bool toggled = false;
        // A guest is sent to sign up first, and the block runs only if there is a member
        // afterwards.
        thread->likePost([&] { toggled = true; });
        EXPECT_EQ(world.events, c.events);
        EXPECT_EQ(toggled, c.toggled);
        // The tap is stamped only when the like goes ahead, so a guest who turns back leaves no
        // stamp.
        EXPECT_EQ(world.stamps,
                  c.toggled ? Events{threadStamp(UsageEvent::PostLikeTapped, {{"root", "1"}})}
                            : Events{});
    }
}

TEST_F(PostThreadTest, ACommentLikeShowsAtOnceAndFallsBackWhenRefused) {
    struct Case {
        const char* name;
        ThreadAnswer answer;
        Events events;
        bool liked;
    };
    const Case cases[] = {
        {"confirmed",
         ThreadAnswer::Done,
         {"heart on", "like comment 120", "heart on, free", "reload"},
         true},
        {"refused",
         ThreadAnswer::Failed,
         {"heart on", "like comment 120", "heart off, free", "error 500"},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ThreadWorld world;
        world.pages = {newestFirst(1, 120)};
        auto thread = threadIn(world);
        thread->setPost(threadPost());
        thread->loadFirstComments();
        world.events.clear();
        // The comment had to load first; only the like itself is refused.
        world.answer = c.answer;
        // The block is called twice. The first call shows the new state while the request is out,
        // recorded as "heart on"; the second gives the final state and frees the heart. After a
        // refusal that state is the old one, and the error follows.
        thread->likeComment(0, [&](bool liked, bool busy) {
            world.record(std::string(liked ? "heart on" : "heart off") + (busy ? "" : ", free"));
        });
        // A row past the list likes nothing.
        thread->likeComment(5, [&](bool, bool) { world.record("wrong heart"); });
        EXPECT_EQ(world.events, c.events);
        // The comment must agree with the heart: a like left on it after a refusal would show
        // again at the next reload of the list.
        EXPECT_EQ(thread->commentAt(0)->liked(), c.liked);
    }
}

TEST_F(PostThreadTest, PostMenu) {
    struct Case {
        const char* name;
        std::int64_t author;
        // The row of the menu: 0 tweets, 1 deletes an own post or reports another's, 2 cancels.
        long choice;
        bool confirms;
        ThreadAnswer answer;
        // The numbers are those of the enums: "confirm 0" stands before a deletion and "confirm 1"
        // before a report, while "notice 0" tells of the deletion and "notice 1" of the report.
        Events events;
        Events stamps;
        // What follows only after the notice delay. The notice of a deletion is late because the
        // screen leaves first, whereas that of a report comes at once.
        Events later;
        // Only a deletion that was confirmed and carried out reaches the opener.
        bool openerHears;
    };
    const Case cases[] = {
        {"tweet",
         kAuthor,
         0,
         true,
         ThreadAnswer::Done,
         {"tweet"},
         {threadStamp(UsageEvent::PostMenuTweetTapped, {{"snsId", "1"}})},
         {},
         false},
        {"the own post is deleted and the screen goes",
         kMember,
         1,
         true,
         ThreadAnswer::Done,
         {"confirm 0", "progress", "delete post 500", "dismiss", "leave"},
         {},
         {"notice 0"},
         true},
        {"the own post stays when the deletion is refused",
         kMember,
         1,
         true,
         ThreadAnswer::Failed,
         {"confirm 0", "progress", "delete post 500", "dismiss", "error 500"},
         {},
         {},
         false},
        {"the deletion not confirmed",
         kMember,
         1,
         false,
         ThreadAnswer::Done,
         {"confirm 0"},
         {},
         {},
         false},
        {"another's post is reported",
         kAuthor,
         1,
         true,
         ThreadAnswer::Done,
         {"confirm 1", "progress", "report post 500", "notice 1"},
         {threadStamp(UsageEvent::PostMenuReportTapped, {{"root", "1"}})},
         {},
         false},
        {"cancelled",
         kAuthor,
         2,
         true,
         ThreadAnswer::Done,
         {},
         {threadStamp(UsageEvent::PostMenuCancelled, {{"root", "1"}})},
         {},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ThreadWorld world;
        world.confirms = c.confirms;
        world.answer = c.answer;
        auto thread = threadIn(world);
        auto shown = threadPost(c.author);
        thread->setPost(shown);
        std::shared_ptr<Post> heard;
        thread->setDeleteCompleteHandler([&](const std::shared_ptr<Post>& gone) { heard = gone; });
        thread->postMenuChoice(c.choice);
        EXPECT_EQ(world.events, c.events);
        EXPECT_EQ(world.stamps, c.stamps);
        // The handler must get the very post that was shown, so that the opener can find it in its
        // own list.
        EXPECT_EQ(heard, c.openerHears ? shown : nullptr);
        // Cleared so that the next comparison sees only what the delay brings.
        world.events.clear();
        advance(PostThread::kNoticeDelay);
        EXPECT_EQ(world.events, c.later);
    }
}

TEST_F(PostThreadTest, TheOpenerHearsOfADeletionAnsweredAfterTheScreenWent) {
    ThreadWorld world;
    world.answer = ThreadAnswer::Pending;
    auto thread = threadIn(world);
    auto shown = threadPost(kMember);
    thread->setPost(shown);
    std::shared_ptr<Post> heard;
    thread->setDeleteCompleteHandler([&](const std::shared_ptr<Post>& gone) { heard = gone; });
    thread->postMenuChoice(1);
    // The screen goes while the deletion is still out. The waiting answer must reach the handler
    // and the post without the thread; if it depended on the thread, the opener would go on
    // showing a deleted post.
    thread.reset();
    world.flush();
    EXPECT_EQ(heard, shown);
}

TEST_F(PostThreadTest, CommentMenu) {
    struct Case {
        const char* name;
        std::int64_t commenter;
        // The author of the post, not of the comment. It decides between the stamps for comments
        // on the own post and those for another's.
        std::int64_t author;
        // The row depends on whose comment it is. On the member's own, 0 deletes and 1 cancels; on
        // another's, 0 replies, 1 reports and 2 cancels.
        long choice;
        bool confirms;
        ThreadAnswer answer;
        Events events;
        // A deletion is stamped once it is confirmed, even if the service then refuses it.
        // Declining the confirmation of an own comment gives the same stamp as cancelling its
        // menu.
        Events stamps;
        std::size_t commentsLeft;
    };
    // Names the comment first and then the post it belongs to, as the stamps for deleting and
    // reporting do.
    const Json ids = {{"com_id", 120}, {"photo_id", 500}};
    const Case cases[] = {
        {"the own comment is deleted",
         kMember,
         kAuthor,
         0,
         true,
         ThreadAnswer::Done,
         {"confirm 2", "progress", "delete comment 120", "dismiss", "remove row 1"},
         {threadStamp(UsageEvent::OwnCommentDeleted, ids)},
         1},
        {"the own comment stays when the deletion is refused",
         kMember,
         kAuthor,
         0,
         true,
         ThreadAnswer::Failed,
         {"confirm 2", "progress", "delete comment 120", "dismiss", "error 500"},
         {threadStamp(UsageEvent::OwnCommentDeleted, ids)},
         2},
        {"the deletion not confirmed",
         kMember,
         kAuthor,
         0,
         false,
         ThreadAnswer::Done,
         {"confirm 2"},
         {threadStamp(UsageEvent::OwnCommentMenuCancelled)},
         2},
        {"the own comment's menu cancelled",
         kMember,
         kAuthor,
         1,
         true,
         ThreadAnswer::Done,
         {},
         {threadStamp(UsageEvent::OwnCommentMenuCancelled)},
         2},
        {"a reply to another's comment",
         kCommenter,
         kAuthor,
         0,
         true,
         ThreadAnswer::Done,
         {"reply", "sending on"},
         {threadStamp(UsageEvent::PostCommentReplyTapped, {{"root", "1"}})},
         2},
        {"another's comment on the own post reported",
         kCommenter,
         kMember,
         1,
         true,
         ThreadAnswer::Done,
         {"confirm 3", "progress", "report comment 120 of 500", "notice 2"},
         {threadStamp(UsageEvent::PostCommentReported, {{"root", "1"}}),
          threadStamp(UsageEvent::CommentOnOwnPostReported, ids)},
         2},
        {"another's comment's report not confirmed",
         kCommenter,
         kAuthor,
         1,
         false,
         ThreadAnswer::Done,
         {"confirm 3"},
         {threadStamp(UsageEvent::OthersCommentMenuCancelled)},
         2},
        {"another's comment's menu cancelled",
         kCommenter,
         kMember,
         2,
         true,
         ThreadAnswer::Done,
         {},
         {threadStamp(UsageEvent::CommentOnOwnPostMenuCancelled)},
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ThreadWorld world;
        // Served newest first and shown oldest first, so comment 120 stands in row 1, below 119.
        // That is the row the deletion has to remove.
        world.pages = {{comment(120, c.commenter), comment(119)}};
        world.confirms = c.confirms;
        auto thread = threadIn(world);
        auto shown = threadPost(c.author);
        thread->setPost(shown);
        thread->loadFirstComments();
        world.events.clear();
        // Switched only now, because the first load must succeed for there to be a comment to
        // choose.
        world.answer = c.answer;
        auto chosen = thread->commentAt(1);
        thread->commentMenuChoice(chosen, c.choice, [&] { world.record("reply"); });
        EXPECT_EQ(world.events, c.events);
        EXPECT_EQ(world.stamps, c.stamps);
        EXPECT_EQ(thread->commentCount(), c.commentsLeft);
        // The post's counter falls from 12 to 11 with the removed comment, while the loaded list
        // goes from 2 to 1. A refused or cancelled deletion touches neither.
        EXPECT_EQ(shown->commentsCount(), c.commentsLeft == 1 ? 11 : 12);
    }
}

TEST_F(PostThreadTest, AReplyRaisesTheKeyboardOnTheNewestComment) {
    struct Case {
        const char* name;
        std::int64_t authorType;
        PreviousControllerType opener;
        PreviousActionType action;
        // Only the stamps that depend on the place of the reply. The loop adds the general one,
        // which comes last in each case.
        Events stamps;
    };
    // The special stamps name the person replied to, here the author of comment 120.
    const Json replyTo = {{"reply_user_id", kCommenter}};
    const Case cases[] = {
        {"on a celebrity's post",
         2,
         PreviousControllerType::Timeline,
         PreviousActionType::None,
         {threadStamp(UsageEvent::CelebrityPostReplyTapped, replyTo)}},
        {"from the new posts",
         1,
         PreviousControllerType::Timeline,
         PreviousActionType::LatestTab,
         {threadStamp(UsageEvent::NewPostsReplyTapped, replyTo)}},
        {"from the own profile",
         1,
         PreviousControllerType::OwnProfile,
         PreviousActionType::None,
         {threadStamp(UsageEvent::OwnPostReplyTapped, replyTo)}},
        {"elsewhere", 1, PreviousControllerType::Timeline, PreviousActionType::None, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ThreadWorld world;
        world.opener = c.opener;
        world.action = c.action;
        auto thread = threadIn(world);
        thread->setPost(threadPost(kAuthor, c.authorType));
        thread->replyTo(comment(120), [&] { world.record("reply"); });
        Events stamps = c.stamps;
        // "root" follows the opener of the case, so the own profile gives a different number from
        // the timeline.
        stamps.push_back(threadStamp(UsageEvent::PostCommentReplyTapped,
                                     {{"root", std::to_string(static_cast<int>(c.opener))}}));
        EXPECT_EQ(world.stamps, stamps);
        EXPECT_EQ(world.events, (Events{"reply", "sending on"}));
        // The thread counts the keyboard as open at once, although the screen is asked to raise it
        // only after the delay.
        EXPECT_TRUE(thread->keyboardIsOpen());
        advance(PostThread::kNoticeDelay);
        EXPECT_EQ(world.events.back(), "keyboard");
    }
}

TEST_F(PostThreadTest, SendingAComment) {
    // The limit itself is still allowed and one character more is not. The same bound holds for
    // the wire text and, separately, for the mention JSON.
    const std::string atLimit(PostThread::kCommentLimit, 'a');
    const std::string overLimit(PostThread::kCommentLimit + 1, 'a');
    // A sent comment: the comments load again down to the newest, under the progress.
    const Events sent = {
        "remember #sea", "sending off",         "commenting on 77", "progress", "send hi []",
        "progress",      "load comments 500 0", "dismiss",          "reload",   "keyboard",
        "clear",         "sending off",         "dismiss"};
    struct Case {
        const char* name;
        std::string wire;
        std::string mentions;
        std::int64_t authorType;
        ThreadAnswer answer;
        // The hashtag is remembered before the limit is checked, so it stands first in these
        // lists, even where nothing is sent.
        Events events;
        Events stamps;
        // The post starts with 12. Only a confirmed comment makes it 13; one that waits for its
        // answer is not counted yet.
        std::int64_t count;
    };
    const Case cases[] = {
        {"sent: the comments load again down to the newest",
         "hi",
         "[]",
         1,
         ThreadAnswer::Done,
         sent,
         {threadStamp(UsageEvent::PostCommentSent, {{"root", "1"}})},
         13},
        {"sent on a celebrity's post",
         "hi",
         "[]",
         2,
         ThreadAnswer::Done,
         sent,
         {threadStamp(UsageEvent::PostCommentSent, {{"root", "1"}}),
          threadStamp(UsageEvent::CelebrityPostCommentSent, {{"reply_photo_id", 500}})},
         13},
        {"refused: the text comes back",
         "hi",
         "[]",
         1,
         ThreadAnswer::Failed,
         {"remember #sea", "sending off", "commenting on 77", "progress", "send hi []", "error 500",
          "restore hi #sea", "sending on"},
         {},
         12},
        {"the wire text at the limit is sent",
         atLimit,
         "[]",
         1,
         ThreadAnswer::Pending,
         {"remember #sea", "sending off", "commenting on 77", "progress",
          "send " + atLimit + " []"},
         {},
         12},
        {"the wire text past the limit is not",
         overLimit,
         "[]",
         1,
         ThreadAnswer::Done,
         {"remember #sea", "limit"},
         {},
         12},
        {"the mention JSON past the limit is not",
         "hi",
         overLimit,
         1,
         ThreadAnswer::Done,
         {"remember #sea", "limit"},
         {},
         12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ThreadWorld world;
        world.answer = c.answer;
        // Serves the load that follows a sent comment. The other cases leave it unused.
        world.pages = {newestFirst(1, 121)};
        auto thread = threadIn(world);
        thread->setPost(threadPost(kAuthor, c.authorType));
        // The typed text and the wire text are passed separately. A refusal restores "hi #sea", as
        // typed, and not the "hi" that was sent.
        thread->sendComment("hi #sea", c.wire, c.mentions, {"#sea"});
        EXPECT_EQ(world.events, c.events);
        EXPECT_EQ(world.stamps, c.stamps);
        EXPECT_EQ(thread->post()->commentsCount(), c.count);
    }
}

TEST_F(PostThreadTest, NothingIsSentWithoutTextOrPost) {
    ThreadWorld world;
    auto thread = threadIn(world);
    // No post is set yet, so there is nothing to comment on. The second call has the post but no
    // text. Neither may even switch sending off, since no answer would come to switch it on again.
    thread->sendComment("hi", "hi", "[]", {});
    thread->setPost(threadPost());
    thread->sendComment("", "", "[]", {});
    EXPECT_EQ(world.events, Events{});
}

TEST_F(PostThreadTest, ASentCommentAnsweredAfterTheScreenWentChangesNothing) {
    ThreadWorld world;
    world.answer = ThreadAnswer::Pending;
    auto thread = threadIn(world);
    auto shown = threadPost();
    thread->setPost(shown);
    thread->sendComment("hi", "hi", "[]", {});
    thread.reset();
    // The sending itself was recorded before this point. Clearing it leaves only what the late
    // answer might cause.
    world.events.clear();
    world.flush();
    EXPECT_EQ(world.events, Events{});
    // The test still holds the post, so it can see that the counter stayed at 12. The late answer
    // does not count the comment, in contrast to a deletion, which the opener hears of even then.
    EXPECT_EQ(shown->commentsCount(), 12);
}

TEST_F(PostThreadTest, TheListOfLikersKnowsWhereThePostWasOpened) {
    struct Case {
        PreviousControllerType opener;
        std::int64_t author;
        // The opener as passed on to the list of likers, in its variant for a post. UserProfile
        // appears twice because there the author decides: the member's own post gives OwnPost,
        // another's UserPost. Other has no such variant and stays as it is.
        PreviousControllerType list;
    };
    const Case cases[] = {
        {PreviousControllerType::Timeline, kAuthor, PreviousControllerType::TimelinePost},
        {PreviousControllerType::PopularTab, kAuthor, PreviousControllerType::PopularTabPost},
        {PreviousControllerType::OwnProfile, kAuthor, PreviousControllerType::OwnPost},
        {PreviousControllerType::UserProfile, kMember, PreviousControllerType::OwnPost},
        {PreviousControllerType::UserProfile, kAuthor, PreviousControllerType::UserPost},
        {PreviousControllerType::LatestTab, kAuthor, PreviousControllerType::LatestTabPost},
        {PreviousControllerType::Other, kAuthor, PreviousControllerType::Other},
    };
    for (const auto& c : cases) {
        ThreadWorld world;
        world.opener = c.opener;
        auto thread = threadIn(world);
        thread->setPost(threadPost(c.author));
        // These cases have no name, so the message gives the opener's number and the author
        // instead.
        EXPECT_EQ(thread->usersPreviousControllerType(), c.list)
            << static_cast<int>(c.opener) << " " << c.author;
    }
}

TEST_F(PostThreadTest, ClosingCountsFromTheNewsAndStampsTheOwnPost) {
    struct Case {
        const char* name;
        std::int64_t author;
        // Whether the post was opened from the news, which makes closing it count as a significant
        // event.
        bool fromNews;
        Events events;
        // Closing gives one stamp for any author here, and a second one when the post is the
        // member's own.
        Events stamps;
    };
    const Case cases[] = {
        {"another's post",
         kAuthor,
         false,
         {},
         {threadStamp(UsageEvent::PostCloseTapped, {{"root", "1"}})}},
        {"the own post from the news",
         kMember,
         true,
         {"significant event"},
         {threadStamp(UsageEvent::PostCloseTapped, {{"root", "1"}}),
          threadStamp(UsageEvent::OwnPostCloseTapped)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ThreadWorld world;
        auto thread = threadIn(world);
        thread->setPost(threadPost(c.author));
        thread->setIsFromNotificationView(c.fromNews);
        thread->closing();
        EXPECT_EQ(world.events, c.events);
        EXPECT_EQ(world.stamps, c.stamps);
        // The mark of the news must be off after the screen has gone, so that it does not count
        // again for a later visit.
        thread->disappearing();
        EXPECT_FALSE(thread->isFromNotificationView());
    }
}

}  // namespace
