// The sign-in as an object with a lifetime: which events make a new session, what the earlier one
// answers then (whether it is current, whether its member is still the one signed in, which token
// its member holds), and what hangs off a session when it ends.

#include "app/service/MemberSession.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/news/FollowerNotificationManager.h"
#include "app/news/Notification.h"
#include "app/news/NotificationDataManager.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVAccountTestSupport.h"
#include "app/service/LRVMutableUserAccount.h"
#include "app/service/LRVUserAccount.h"
#include "app/service/MemberScoped.h"
#include "app/service/MemberSessions.h"
#include "app/service/MyProfileDataManager.h"
#include "app/service/Post.h"
#include "app/timeline/PopularDataManager.h"
#include "app/timeline/TimelineDataManager.h"
#include "support/TestFixture.h"

namespace {

using accounttest::becomeMember;
using accounttest::storeDeviceOnly;
using accounttest::storeMember;
using Start = MemberSession::Start;

// What a piece of content hanging off the sessions heard, as "<member|none> <start>; …".
class HeardEnd final : public MemberScoped {
  public:
    std::string heard;
    void memberSessionDidEnd(const MemberSession&, const MemberSession& next) override {
        static const char* const starts[] = {"launch", "member change", "content reset"};
        heard += (next.identifier() ? std::to_string(*next.identifier()) : std::string("none")) +
                 " " + starts[int(next.start())] + "; ";
    }
};

std::string whose(const MemberSession& session) {
    return session.identifier() ? std::to_string(*session.identifier()) : "none";
}

void signOut() {
    ASSERT_TRUE(LRVAccountManager::setLevelToROMForced());
}

void resetContent() {
    LRVAccountManager::sharedInstance().beginMemberSessionAfterContentReset();
}

std::shared_ptr<MemberSession> currentSession() {
    return LRVAccountManager::currentSession();
}

// A renewal of the member's token, as the token server's answer is kept.
void renewToken(const std::string& token) {
    LRVAccountManager::currentAccount().updateAccountWithTransactionIgnoreErrors(
        [&](LRVMutableUserAccount& copy) { copy.setRenewedSNSToken(token); });
}

class MemberSessionTest : public testsupport::Fixture {};

TEST_F(MemberSessionTest, EachSignInResetAndDeviceOnlyStartMakesANewSession) {
    enum class Stored { Member123, DeviceOnly };
    const struct Case {
        const char* name;
        Stored stored;
        std::function<void()> event;
        // The session after the event: whose, how it began, its token; the earlier one's answer.
        std::string after;
        bool earlierCurrent;
        std::string heard;
    } cases[] = {
        {"nothing happens: the launch session stays", Stored::Member123, [] {},
         "123 launch service-token", true, ""},
        {"a device-only user at launch", Stored::DeviceOnly, [] {}, "none launch none", true, ""},
        {"a member signs in", Stored::DeviceOnly, [] { becomeMember(7); },
         "7 member change token-7", false, "7 member change; "},
        {"the member signs out: the device-only start", Stored::Member123, signOut,
         "none member change none", false, "none member change; "},
        {"another member signs in at once", Stored::Member123, [] { becomeMember(456); },
         "456 member change token-456", false, "456 member change; "},
        {"the member's content is reset", Stored::Member123, resetContent,
         "123 content reset service-token", false, "123 content reset; "},
        {"a change that keeps the member", Stored::Member123,
         [] {
             LRVAccountManager::currentAccount().updateAccountWithTransactionIgnoreErrors(
                 [](LRVMutableUserAccount& copy) { copy.setSNSDisplayName("Renamed"); });
         },
         "123 launch service-token", true, ""},
        // The same sign-in goes on: its requests carry the renewed token from now on.
        {"the member's token is renewed", Stored::Member123, [] { renewToken("renewed"); },
         "123 launch renewed", true, ""},
    };
    static const char* const starts[] = {"launch", "member change", "content reset"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startNextTest();
        if (c.stored == Stored::Member123)
            storeMember(123);
        else
            storeDeviceOnly();
        const auto earlier = currentSession();
        auto heard = std::make_shared<HeardEnd>();
        earlier->hold(heard);
        c.event();
        EXPECT_EQ(earlier->isCurrent(), c.earlierCurrent);
        const auto now = currentSession();
        EXPECT_EQ(
            whose(*now) + " " + starts[int(now->start())] + " " + now->token().value_or("none"),
            c.after);
        EXPECT_TRUE(now->isCurrent());
        EXPECT_EQ(now == earlier, c.earlierCurrent);
        EXPECT_EQ(heard->heard, c.heard);
    }
}

// Whoever hangs off a session and is told of its end finds the new session already the device's,
// and what it takes then is the new one: it ends with the next change, as every session does.
// The ended session, asked then, answers of the new one too: whether another member is signed in,
// and which token its member holds now.
TEST_F(MemberSessionTest, TheNewSessionIsTheDevicesBeforeTheOldOnesContentHearsOfItsEnd) {
    // What the content saw while it was told.
    struct Seen final : MemberScoped {
        std::string seen;
        std::string endedAnswered;
        std::shared_ptr<MemberSession> taken;
        void memberSessionDidEnd(const MemberSession& ended, const MemberSession& next) override {
            // The first end only: the content goes on to the next session and hears of its end.
            if (taken)
                return;
            taken = currentSession();
            seen = std::string(taken.get() == &next ? "the new one is the device's"
                                                    : "another one is the device's") +
                   (ended.isCurrent() ? ", the old one is current" : "") +
                   (next.isCurrent() ? "" : ", the new one is not current");
            endedAnswered = std::string(ended.isAnotherMemberSignedIn() ? "another member"
                                                                        : "no other member") +
                            ", token " + ended.memberToken().value_or("none");
        }
    };
    const struct Case {
        const char* name;
        std::function<void()> event;
        std::string endedAnswered;
    } cases[] = {
        {"a sign-in", [] { becomeMember(456); }, "another member, token none"},
        {"a sign-out", signOut, "no other member, token none"},
        {"a reset of the member's content", resetContent, "no other member, token service-token"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startNextTest();
        storeMember(123);
        const auto old = currentSession();
        auto content = std::make_shared<Seen>();
        old->hold(content);
        c.event();
        EXPECT_EQ(content->seen, "the new one is the device's");
        EXPECT_EQ(content->endedAnswered, c.endedAnswered);
        ASSERT_TRUE(content->taken);
        EXPECT_TRUE(content->taken->isCurrent());
        EXPECT_EQ(content->taken, currentSession());
        becomeMember(789);
        EXPECT_FALSE(content->taken->isCurrent());
        EXPECT_EQ(currentSession()->identifier(), std::optional<std::int64_t>(789));
    }
}

// The question some answers ask instead of "the same sign-in?": is the member who made the
// request still the one signed in? Yes after their content was reset and after they signed out
// and in again, in a later session; never for another member or the device-only user.
TEST_F(MemberSessionTest, TheSameMemberIsAskedOfTheSessionTheRequestWasMadeIn) {
    const struct Case {
        const char* name;
        bool deviceOnlyAtFirst;
        std::function<void()> event;
        // The first session's answers: current, same member signed in, another member signed
        // in, the token its member holds now.
        std::string expected;
    } cases[] = {
        {"nothing happens", false, [] {}, "current, same member, token service-token"},
        {"the member's content is reset", false, resetContent,
         "ended, same member, token service-token"},
        {"reset, then the token renewed in the new session", false,
         [] {
             resetContent();
             renewToken("renewed");
         },
         "ended, same member, token renewed"},
        {"signed out and in again", false,
         [] {
             signOut();
             becomeMember(123);
         },
         "ended, same member, token token-123"},
        {"signed out", false, signOut, "ended, token none"},
        {"another member signs in", false, [] { becomeMember(456); },
         "ended, another member, token none"},
        {"a device-only user's session", true, [] {}, "current, token none"},
        {"a device-only user's session, once a member signs in", true, [] { becomeMember(7); },
         "ended, another member, token none"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startNextTest();
        if (c.deviceOnlyAtFirst)
            storeDeviceOnly();
        else
            storeMember(123);
        const auto first = currentSession();
        c.event();
        std::string answers = first->isCurrent() ? "current" : "ended";
        if (first->isSameMemberSignedIn())
            answers += ", same member";
        if (first->isAnotherMemberSignedIn())
            answers += ", another member";
        answers += ", token " + first->memberToken().value_or("none");
        EXPECT_EQ(answers, c.expected);
        // The session's own token stays the one it was made with, whatever came after.
        EXPECT_EQ(first->token(),
                  c.deviceOnlyAtFirst ? std::nullopt : std::optional<std::string>("service-token"));
    }
}

TEST_F(MemberSessionTest, WhatHangsOffASessionGoesOnToTheNextAndIsToldOnceEachEnd) {
    storeMember(123);
    auto heard = std::make_shared<HeardEnd>();
    currentSession()->hold(heard);
    signOut();
    becomeMember(7);
    resetContent();
    EXPECT_EQ(heard->heard, "none member change; 7 member change; 7 content reset; ");

    // Held weakly: content that has gone is not kept alive by the session.
    MemberSessions line;
    auto session = line.begin(5, "five", Start::Launch);
    auto told = std::make_shared<HeardEnd>();
    session->hold(told);
    line.begin(std::nullopt, std::nullopt, Start::MemberChange);
    EXPECT_EQ(told->heard, "none member change; ");
    EXPECT_FALSE(session->isCurrent());
    std::weak_ptr<HeardEnd> gone = told;
    told.reset();
    EXPECT_TRUE(gone.expired());

    // The last session ends with the line that made it, telling nobody.
    std::shared_ptr<MemberSession> kept;
    auto quiet = std::make_shared<HeardEnd>();
    {
        MemberSessions other;
        kept = other.begin(9, "nine", Start::Launch);
        kept->hold(quiet);
        EXPECT_TRUE(kept->isCurrent());
    }
    EXPECT_FALSE(kept->isCurrent());
    EXPECT_FALSE(kept->isSameMemberSignedIn());
    EXPECT_EQ(quiet->heard, "");
}

// The member's lists hang off the session: another member's sign-in replaces them with that
// member's own; a reset empties the member's content (timeline, news of the followed, profile)
// and leaves the lists of other users' content (the popular posts, the member's own news).
TEST_F(MemberSessionTest, TheMembersListsAreEmptiedAtTheSessionsEnd) {
    enum class Event { SignOut, OtherMember, ContentReset };
    const struct Case {
        const char* name;
        Event event;
        // Entries left in timeline, followed news, profile, populars, own news.
        std::vector<std::size_t> left;
    } cases[] = {
        {"sign-out", Event::SignOut, {0, 0, 0, 0, 0}},
        {"another member signs in", Event::OtherMember, {0, 0, 0, 0, 0}},
        {"content reset", Event::ContentReset, {0, 0, 0, 1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startNextTest();
        storeMember(123);
        auto& timeline = TimelineDataManager::sharedManager();
        timeline.timeLineItems().push_back(Post::initWithDictionary(Json{{"identifier", 1}}));
        ASSERT_TRUE(timeline.saveArchive());
        auto& followed = FollowerNotificationManager::sharedManager();
        followed.notifications().push_back(Notification::initWithDictionary(Json{{"action", 0}}));
        ASSERT_TRUE(followed.saveArchive());
        auto& profile = MyProfileDataManager::sharedManager();
        profile.myProfile()["user"] = foundation::ArchiveValue("someone");
        ASSERT_TRUE(profile.saveArchive());
        auto& populars = PopularDataManager::sharedManager();
        populars.populars().push_back(Post::initWithDictionary(Json{{"identifier", 2}}));
        ASSERT_TRUE(populars.saveArchive());
        auto& own = NotificationDataManager::sharedManager();
        own.notifications().push_back(Notification::initWithDictionary(Json{{"action", 1}}));
        ASSERT_TRUE(own.saveArchive());

        switch (c.event) {
            case Event::SignOut:
                signOut();
                break;
            case Event::OtherMember:
                becomeMember(456);
                break;
            case Event::ContentReset:
                resetContent();
                break;
        }
        EXPECT_EQ(
            (std::vector<std::size_t>{timeline.timeLineItems().size(),
                                      followed.notifications().size(), profile.myProfile().size(),
                                      populars.populars().size(), own.notifications().size()}),
            c.left);
    }
}

// Content that keeps its session for its requests learns it when it is hung on one, and learns the
// next one before any content hears of the end: what one piece sends through another while it is
// told goes out in the new session, with its token.
TEST_F(MemberSessionTest, EveryPieceKnowsTheNewSessionBeforeAnyHearsOfTheEnd) {
    struct Keeper final : MemberScoped {
        std::weak_ptr<const MemberSession> session;
        std::function<void()> toldOfEnd;
        void memberSessionDidBegin(const std::shared_ptr<const MemberSession>& begun) override {
            session = begun;
        }
        void memberSessionDidEnd(const MemberSession&, const MemberSession&) override {
            if (toldOfEnd)
                toldOfEnd();
        }
    };
    MemberSessions line;
    const auto first = line.begin(123, "token-123", Start::Launch);
    auto reloading = std::make_shared<Keeper>();
    auto sending = std::make_shared<Keeper>();
    first->hold(reloading);
    first->hold(sending);
    EXPECT_EQ(reloading->session.lock(), first);
    EXPECT_EQ(sending->session.lock(), first);

    // The first piece, told of the end, has the second send for the member.
    std::string sentWith = "nothing";
    reloading->toldOfEnd = [&] {
        auto session = sending->session.lock();
        sentWith = session ? session->token().value_or("no token") : "no session";
    };
    const auto next = line.begin(456, "token-456", Start::MemberChange);
    EXPECT_EQ(sentWith, "token-456");
    EXPECT_EQ(reloading->session.lock(), next);
    EXPECT_EQ(sending->session.lock(), next);

    // Content hung on later learns the session of that moment.
    auto late = std::make_shared<Keeper>();
    next->hold(late);
    EXPECT_EQ(late->session.lock(), next);
}

}  // namespace
