// The sign-in as an object with a lifetime: which events make a new session, what the earlier one
// answers then, and what hangs off a session when it ends.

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
    void memberSessionDidEnd(const MemberSession& next) override {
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

class MemberSessionTest : public testsupport::Fixture {};

TEST_F(MemberSessionTest, EachSignInResetAndDeviceOnlyStartMakesANewSession) {
    enum class Stored { Member123, DeviceOnly };
    const struct Case {
        const char* name;
        Stored stored;
        std::function<void()> event;
        // The session after the event: whose, how it began; the earlier one's answer.
        std::string after;
        bool earlierCurrent;
        std::string heard;
    } cases[] = {
        {"nothing happens: the launch session stays", Stored::Member123, [] {}, "123 launch", true,
         ""},
        {"a device-only user at launch", Stored::DeviceOnly, [] {}, "none launch", true, ""},
        {"a member signs in", Stored::DeviceOnly, [] { becomeMember(7); }, "7 member change", false,
         "7 member change; "},
        {"the member signs out: the device-only start", Stored::Member123, signOut,
         "none member change", false, "none member change; "},
        {"another member signs in at once", Stored::Member123, [] { becomeMember(456); },
         "456 member change", false, "456 member change; "},
        {"the member's content is reset", Stored::Member123,
         [] { MemberSession::beginAfterContentReset(); }, "123 content reset", false,
         "123 content reset; "},
        {"a change that keeps the member", Stored::Member123,
         [] {
             LRVAccountManager::currentAccount().updateAccountWithTransactionIgnoreErrors(
                 [](LRVMutableUserAccount& copy) { copy.setSNSDisplayName("Renamed"); });
         },
         "123 launch", true, ""},
        // Changed without telling the account's observers: the session looks when asked.
        {"the account changed behind the observers' back", Stored::Member123,
         [] { LRVAccountManager::currentAccount().setValue(9, "SNSIdentifier"); },
         "9 member change", false, "9 member change; "},
    };
    static const char* const starts[] = {"launch", "member change", "content reset"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startNextTest();
        if (c.stored == Stored::Member123)
            storeMember(123);
        else
            storeDeviceOnly();
        const auto earlier = MemberSession::current();
        auto heard = std::make_shared<HeardEnd>();
        earlier->hold(heard);
        c.event();
        EXPECT_EQ(earlier->isCurrent(), c.earlierCurrent);
        const auto now = MemberSession::current();
        EXPECT_EQ(whose(*now) + " " + starts[int(now->start())], c.after);
        EXPECT_TRUE(now->isCurrent());
        EXPECT_EQ(now == earlier, c.earlierCurrent);
        EXPECT_EQ(heard->heard, c.heard);
    }
}

TEST_F(MemberSessionTest, WhatHangsOffASessionGoesOnToTheNextAndIsToldOnceEachEnd) {
    storeMember(123);
    auto heard = std::make_shared<HeardEnd>();
    MemberSession::current()->hold(heard);
    signOut();
    becomeMember(7);
    MemberSession::beginAfterContentReset();
    EXPECT_EQ(heard->heard, "none member change; 7 member change; 7 content reset; ");

    // Ending an ended session again tells nobody.
    auto session = std::make_shared<MemberSession>(std::optional<std::int64_t>(5));
    auto told = std::make_shared<HeardEnd>();
    session->hold(told);
    auto next = std::make_shared<MemberSession>(std::nullopt, Start::MemberChange);
    session->endFor(next);
    session->endFor(next);
    EXPECT_EQ(told->heard, "none member change; ");
    EXPECT_FALSE(session->isCurrent());
    EXPECT_TRUE(next->isCurrent());

    // Held weakly: content that has gone is not kept alive by the session.
    std::weak_ptr<HeardEnd> gone = told;
    told.reset();
    EXPECT_TRUE(gone.expired());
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
                MemberSession::beginAfterContentReset();
                break;
        }
        EXPECT_EQ(
            (std::vector<std::size_t>{timeline.timeLineItems().size(),
                                      followed.notifications().size(), profile.myProfile().size(),
                                      populars.populars().size(), own.notifications().size()}),
            c.left);
    }
}

}  // namespace
