/*
 * These tests drive the shared IncentiveWallpaperManager against a fake API client and the user
 * defaults store. A download puts a list of wallpaper groups in the manager and in the store, and
 * the lookups then read that list by group identifier. Opened counts are stored under a key of
 * their own and subtracted from the complete counts to give badges. Both belong to the signed-in
 * member, so tests sign a member in before downloading and then change the account to see what is
 * dropped. Most assertions on begun wallpapers depend on the fixture's manual clock.
 */
#include <gtest/gtest.h>

#include "app/service/IncentiveWallpaperManager.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVAccountTestSupport.h"
#include "app/service/LRVMutableUserAccount.h"
#include "app/service/LRVUserAccount.h"
#include "app/support/UserDefaultManager.h"
#include "platform/foundation/ArchiveValue.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Shared.h"
#include "support/FakeAPIClient.h"
#include "support/TestFixture.h"

namespace {

// The default range has already begun at the test clock's start, so a wallpaper is pending only
// when a test passes a later start. The description holds a backslash followed by the letter n,
// two characters, not a line break.
Json wallpaper(long identifier, int completeType, const char* from = "2025-01-01",
               const char* to = "2027-01-01") {
    return {{"widentifier", identifier},
            {"wcompleteType", completeType},
            {"wdescription", "Follow\\nsomeone"},
            {"wimageUrlSmall", "http://example.com/s" + std::to_string(identifier) + ".jpg"},
            {"wimageUrl", "http://example.com/l" + std::to_string(identifier) + ".jpg"},
            {"wlimitDateFrom", from},
            {"wlimitDateTo", to}};
}

// The three texts carry the same two-character escape, so a lookup that converts it to a line
// break can be told from one that leaves it alone.
Json group(long identifier, Json wallpapers) {
    return {{"wgIdentifier", identifier},
            {"wgDisplayTitle", "Title\\nkept"},
            {"wgDescription", "One\\ntwo"},
            {"wgDisplayName", "Name\\nhere"},
            {"wallpaperDataDto", std::move(wallpapers)}};
}

class IncentiveWallpaperManagerTest : public testsupport::Fixture {
  protected:
    void SetUp() override {
        testsupport::Fixture::SetUp();
        service = testsupport::FakeAPIClient::install();
        // Start days have no time or zone in them. With UTC a day begins exactly at the clock's
        // starting second, which the midnight case below relies on.
        foundation::Config::shared().set("timeZone", "UTC");
    }

    // Asks for the shared instance on each call instead of keeping a reference, so a test that
    // resets the shared object goes on with the new one.
    static IncentiveWallpaperManager& manager() {
        return IncentiveWallpaperManager::sharedManager();
    }

    // Downloads `groups`; whether the download succeeded.
    bool download(const Json& groups,
                  const std::string& path = "/incentiveWallpapers/getAll/v1/token-5") {
        service->answer(APIMethod::GET, path, {{"status", "1"}, {"wallpaperGroupDtoList", groups}});
        return fetch();
    }
    // Starts a download and runs the loop until one of the two callbacks has answered. The
    // optional separates "no answer yet" from a failure: a download that never answers fails the
    // expectation here and is returned as false.
    bool fetch() {
        std::optional<bool> succeeded;
        IncentiveWallpaperManager::getIncentiveWallpaperWithComplete(
            [&](const std::optional<Json>&) { succeeded = true; },
            [&](const foundation::Error&) { succeeded = false; });
        EXPECT_TRUE(runUntil([&] { return succeeded.has_value(); }));
        return succeeded.value_or(false);
    }
    // Reads the list as the manager holds it, without asking for the dates to be applied again. An
    // absent list and an empty one both give an empty vector, so tests that must tell them apart
    // look at wallpaperList() itself.
    static std::vector<long> groupIdentifiers() {
        std::vector<long> identifiers;
        if (manager().wallpaperList()) {
            for (const Json& g : *manager().wallpaperList())
                identifiers.push_back(g["wgIdentifier"].get<long>());
        }
        return identifiers;
    }
    // Turns the stored opened counts back into JSON so that a whole array can be compared at once;
    // a missing entry gives JSON null.
    static Json openedStore() {
        auto stored = UserDefaultManager::sharedManager().getArrayForKey(
            IncentiveWallpaperManager::kCompleteCountKey);
        return stored ? foundation::ArchiveValue(*stored).toJson() : Json();
    }

    std::shared_ptr<testsupport::FakeAPIClient> service;
};

// The requested path is what is being tested: the answer is registered under the expected path,
// and the download has to succeed with it. Before sign-in the path ends in a language code, where
// both zh-Hant and zh-Hans become zh while zh-HK stays whole.
TEST_F(IncentiveWallpaperManagerTest, ThePathFollowsTheLevelAndTheLanguage) {
    const std::pair<const char*, const char*> cases[] = {
        {"zh-Hant", "zh"}, {"zh-Hans", "zh"}, {"zh-HK", "zh-HK"}, {"ja", "ja"}};
    for (auto [language, sent] : cases) {
        // The first language is the one that counts; "en" stands second in each case and must not
        // reach the path.
        foundation::Config::shared().set("languages", Json::array({language, "en"}));
        EXPECT_TRUE(download(Json::array(), std::string("/incentiveWallpapers/getAll/v1r/") + sent))
            << language;
    }
    // For a member the path changes to v1 and ends in the member's token instead of a language,
    // although the language setting is still in place.
    accounttest::becomeMember(5);
    EXPECT_TRUE(download(Json::array()));
}

TEST_F(IncentiveWallpaperManagerTest, PendingGroupsAreLeftOutButStored) {
    accounttest::becomeMember(5);
    // Each group is one case of the start rule. Group 3 stays because one of its two wallpapers
    // has begun, group 5 because an unreadable start does not hold it back, and group 6 goes
    // because it has no wallpaper at all.
    Json groups = Json::array({
        group(1, {wallpaper(10, 1)}),
        group(2, {wallpaper(20, 0, "2026-01-02", "2026-02-01")}),  // tomorrow: pending
        group(3, {wallpaper(30, 1), wallpaper(31, 0, "2026-01-02", "2026-02-01")}),
        group(4, {wallpaper(40, 0, "2026-01-01", "2026-02-01")}),  // today, at midnight
        group(5, {wallpaper(50, 0, "2026/01/02", "2026-02-01")}),  // no readable date
        group(6, Json::array()),
    });
    ASSERT_TRUE(download(groups));
    EXPECT_EQ(groupIdentifiers(), (std::vector<long>{1, 3, 5}))
        << "a day that begins now has not begun before now";
    EXPECT_EQ(manager().getWallpaperDataWithWGidentifier(3)->size(), 2u) << "kept whole";

    // One second later today's wallpaper has begun.
    clock().set(foundation::Clock::kManualStart + 1);
    ASSERT_TRUE(download(groups));
    EXPECT_EQ(groupIdentifiers(), (std::vector<long>{1, 3, 4, 5}));

    // A failed download restores the stored copy as it was sent.
    service->fail(APIMethod::GET, "/incentiveWallpapers/getAll/v1/token-5",
                  foundation::Error("Lirvane", 400, {{"HTTPStatusCode", "503"}}));
    // Dropping the shared instance loses the list in memory, so what the next manager shows after
    // the failed download can come only from the store.
    foundation::Shared<IncentiveWallpaperManager>::reset();
    EXPECT_FALSE(fetch());
    // The restored list has all six groups, pending ones included. getWallpaperList() then filters
    // by the current clock and leaves four: 1, 3, 4 and 5.
    EXPECT_EQ(manager().wallpaperList(), std::optional<Json>(groups));
    // Asking for the list applies the dates.
    EXPECT_EQ(manager().getWallpaperList()->size(), 4u);
}

// Two groups share identifier 7 to show which lookups stop at the first match and which go on. The
// title keeps its escape, while the group description, display name and wallpaper description turn
// it into a line break.
TEST_F(IncentiveWallpaperManagerTest, LookupsAndEscapes) {
    accounttest::becomeMember(5);
    ASSERT_TRUE(download(Json::array({group(7, {wallpaper(1, 1), wallpaper(2, 2), wallpaper(3, 0)}),
                                      group(7, {wallpaper(4, 1)}),
                                      {{"wgIdentifier", "8"}, {"wallpaperDataDto", "junk"}}})));
    EXPECT_EQ(manager().getWGdisplayTitleWithWGidentifier(7), "Title\\nkept");
    EXPECT_EQ(manager().getWGdescriptionWithWGidentifier(7), "One\ntwo");
    EXPECT_EQ(manager().getWGdisplayNameWithWGidentifier(7), "Name\nhere");
    EXPECT_FALSE(manager().getWGdescriptionWithWGidentifier(9));
    EXPECT_EQ(manager().getWallpaperDataWithWGidentifier(7)->size(), 3u) << "the first group";
    // The first group has complete types 1, 2 and 0, and only type 1 passes this filter, which
    // leaves wallpaper 1.
    auto complete = *manager().getWallpaperDataOnlyCompleteWithWGidentifier(7);
    ASSERT_EQ(complete.size(), 1u);
    EXPECT_EQ(complete[0]["widentifier"], 1);
    EXPECT_EQ(manager().getWdataWithWGidentifier(7, 4).value_or(Json())["widentifier"], 4)
        << "searched in every group of the identifier";
    EXPECT_EQ(manager().getWdescriptionWithWGidentifier(7, 3), "Follow\nsomeone");
    EXPECT_FALSE(manager().getWdescriptionWithWGidentifier(7, 99));
    EXPECT_EQ(manager().getCompleteCountWithWGidentifier(7), 2);
    EXPECT_EQ(manager().getCompleteCountWithWGidentifier(8), 0);
    EXPECT_FALSE(manager().getWallpaperDataWithWGidentifier(8)) << "not an array";
}

TEST_F(IncentiveWallpaperManagerTest, OpenedCountsAndBadges) {
    accounttest::becomeMember(5);
    // The store answers without a list.
    auto stored = foundation::ArchiveValue::fromJson(
        Json::array({{{"BADGE_KEY_WG_IDENTIFIER", 3}, {"BADGE_KEY_OPENED_COUNT", 6}},
                     {{"BADGE_KEY_WG_IDENTIFIER", 5}, {"BADGE_KEY_OPENED_COUNT", 1}}}));
    // The counts are written straight to the store before any list exists, so the manager has to
    // read them from there.
    UserDefaultManager::sharedManager().setArrayValue(*stored.elements(),
                                                      IncentiveWallpaperManager::kCompleteCountKey);
    EXPECT_FALSE(manager().checkWallpaperData());
    EXPECT_EQ(manager().getOpenedCountWithWGidentifier(3), 6);
    EXPECT_EQ(manager().getNewBadgeCountWithWGidentifier(3), 0) << "no list";
    EXPECT_EQ(manager().getNewBadgeCountAll(), 0);

    // A badge is the complete count less the opened count. Group 3 gives 4 - 6 = -2, group 5 gives
    // 2 - 1 = 1, and group 7, with no stored count, gives 1 - 0 = 1. The total adds the negative
    // value in as it is.
    ASSERT_TRUE(download(
        Json::array({group(3, {wallpaper(1, 1), wallpaper(2, 1), wallpaper(3, 1), wallpaper(4, 1)}),
                     group(5, {wallpaper(5, 1), wallpaper(6, 1)}), group(7, {wallpaper(7, 1)})})));
    EXPECT_EQ(manager().getNewBadgeCountWithWGidentifier(3), -2) << "not clamped";
    EXPECT_EQ(manager().getNewBadgeCountAll(), -2 + 1 + 1);

    // Zeroing a badge stores the group's present complete count as its opened count. Group 7 gains
    // an entry of 1 and group 3 goes from 6 down to 4, while group 5 is untouched and alone makes
    // up the remaining total of 1.
    manager().setBadgeCountToZeroWithWGidentifier(7);
    manager().setBadgeCountToZeroWithWGidentifier(3);
    EXPECT_EQ(openedStore(),
              (Json::array({{{"BADGE_KEY_WG_IDENTIFIER", 3}, {"BADGE_KEY_OPENED_COUNT", 4}},
                            {{"BADGE_KEY_WG_IDENTIFIER", 5}, {"BADGE_KEY_OPENED_COUNT", 1}},
                            {{"BADGE_KEY_WG_IDENTIFIER", 7}, {"BADGE_KEY_OPENED_COUNT", 1}}})));
    EXPECT_EQ(manager().getNewBadgeCountAll(), 1);
}

// The groups and the opened counts are the member's: they go as soon as another member or the
// device-only user signs in (before anything shows them to the next one), and stay through a
// reset of the member's content or a change that keeps the member.
TEST_F(IncentiveWallpaperManagerTest, TheGroupsAndCountsEndWithTheMembersSession) {
    // The event is what happens to the account after the member has a list and a count; kept says
    // whether both must still be there.
    const struct Case {
        const char* name;
        std::function<void()> event;
        bool kept;
    } cases[] = {
        {"another member signs in", [] { accounttest::becomeMember(6); }, false},
        {"the member signs out",
         [] {
             LRVAccountManager::currentAccount().updateAccountWithTransactionIgnoreErrors(
                 [](LRVMutableUserAccount& m) { m.setLevelToROMDeleteIDSInfo(true); });
         },
         false},
        {"the member's content is reset",
         [] { LRVAccountManager::sharedInstance().beginMemberSessionAfterContentReset(); }, true},
        {"the member's name changes",
         [] {
             LRVAccountManager::currentAccount().updateAccountWithTransactionIgnoreErrors(
                 [](LRVMutableUserAccount& m) { m.setValue("Someone", "SNSDisplayName"); });
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh fixture state, so the fake client is installed and the
        // member signed in again before the download.
        startNextTest();
        service = testsupport::FakeAPIClient::install();
        accounttest::becomeMember(5);
        ASSERT_TRUE(download(Json::array({group(3, {wallpaper(1, 1)})})));
        // Writes an opened count, so that both store keys are filled before the event and a
        // missing one afterwards means it was removed.
        manager().setBadgeCountToZeroWithWGidentifier(3);
        c.event();
        // The list in memory and the two stored entries are checked separately, since clearing one
        // would not show that the others went too.
        EXPECT_EQ(manager().checkWallpaperData(), c.kept);
        auto& defaults = UserDefaultManager::sharedManager();
        EXPECT_EQ(defaults.getArrayForKey(IncentiveWallpaperManager::kDataKey).has_value(), c.kept);
        EXPECT_EQ(defaults.getArrayForKey(IncentiveWallpaperManager::kCompleteCountKey).has_value(),
                  c.kept);
    }
}

// A list asked for by the earlier member and answered after the next one signed in is not kept;
// the caller still hears of it.
TEST_F(IncentiveWallpaperManagerTest, AListAnsweredForAnEndedSessionIsNotKept) {
    accounttest::becomeMember(5);
    service->answer(
        APIMethod::GET, "/incentiveWallpapers/getAll/v1/token-5",
        {{"status", "1"}, {"wallpaperGroupDtoList", Json::array({group(4, {wallpaper(2, 1)})})}});
    bool heard = false;
    IncentiveWallpaperManager::getIncentiveWallpaperWithComplete(
        [&](const std::optional<Json>& list) { heard = list.has_value(); },
        [&](const foundation::Error&) {});
    // The member changes while the request is still open, because the loop has not run since it
    // was started. The answer therefore arrives in the next member's session.
    accounttest::becomeMember(6);
    ASSERT_TRUE(runUntil([&] { return heard; }));
    EXPECT_FALSE(manager().checkWallpaperData());
    EXPECT_FALSE(
        UserDefaultManager::sharedManager().getArrayForKey(IncentiveWallpaperManager::kDataKey));
}

// The observer operation as its own: leaving membership forgets, a member keeps the list.
TEST_F(IncentiveWallpaperManagerTest, TheIdentityOperationForgetsOnlyForADeviceOnlyUser) {
    accounttest::becomeMember(5);
    ASSERT_TRUE(download(Json::array({group(3, {wallpaper(1, 1)})})));
    manager().setBadgeCountToZeroWithWGidentifier(3);
    // Calls the observer directly with the member's own account, so nothing but the account passed
    // in decides whether the list stays.
    manager().userAccountDidChangeSNSIdentity(LRVAccountManager::currentAccount());
    EXPECT_TRUE(manager().checkWallpaperData());
    // Level 0 marks a device-only user. The signed-in account itself is not changed here.
    LRVUserAccount deviceOnly;
    deviceOnly.setValue(0, "level");
    manager().userAccountDidChangeSNSIdentity(deviceOnly);
    EXPECT_FALSE(manager().wallpaperList());
    auto& defaults = UserDefaultManager::sharedManager();
    EXPECT_FALSE(defaults.getArrayForKey(IncentiveWallpaperManager::kDataKey));
    EXPECT_FALSE(defaults.getArrayForKey(IncentiveWallpaperManager::kCompleteCountKey));
}

// An answer whose list is a text still counts as a successful download, but it replaces the
// earlier good list with none instead of leaving the old one in place.
TEST_F(IncentiveWallpaperManagerTest, ANonArrayListReadsAsAbsent) {
    accounttest::becomeMember(5);
    ASSERT_TRUE(download(Json::array({group(3, {wallpaper(1, 1)})})));
    service->answer(APIMethod::GET, "/incentiveWallpapers/getAll/v1/token-5",
                    {{"status", "1"}, {"wallpaperGroupDtoList", "junk"}});
    EXPECT_TRUE(fetch());
    EXPECT_FALSE(manager().wallpaperList());
    // Here the answer as a whole is an array rather than an object, so there is no field to take a
    // list from.
    EXPECT_FALSE(IncentiveWallpaperManager::groupListOfAnswer(Json::array()));
}

}  // namespace
