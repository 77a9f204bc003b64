/*
 * Checks the registry of unlocked incentives and the CelebrityIncentive value object. The registry
 * holds two sets of codes, the unlocked and the confirmed, each saved in a file of its own. A
 * report unlocks and saves first, then posts, and confirms the code when the service accepts it; a
 * repair fetches a member's list from the service. Each registry test starts as member 5 and
 * imitates a restart by resetting the shared instance. Changes of account reach the registry
 * without a call from the test, so the order of signing in, asking and running the loop decides
 * the outcome.
 */
#include <gtest/gtest.h>

#include "app/service/CelebrityIncentive.h"
#include "app/service/IncentiveDataManager.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVAccountTestSupport.h"
#include "app/service/LRVMutableUserAccount.h"
#include "app/service/LRVUserAccount.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/KeyedArchive.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Shared.h"
#include "platform/foundation/UserDefaults.h"
#include "support/StandInService.h"
#include "support/TestFixture.h"

namespace {

using testsupport::CannedResponse;

class IncentiveDataManagerTest : public testsupport::Fixture {
  protected:
    testsupport::StandInService service;

    void SetUp() override {
        testsupport::Fixture::SetUp();
        service.useForAllEndpoints();
        accounttest::becomeMember(5);
    }

    // Looked up at each use, because a reset replaces the instance and a reference kept from
    // before must not be used afterwards.
    IncentiveDataManager& registry() { return IncentiveDataManager::sharedManager(); }

    // Reports a code and runs the loop until the answer is in. The pair is result and type: {2, 0}
    // for an accepted report, {0, 4} for one refused with err.018. {-1, -1} means that no answer
    // came.
    std::pair<int, int> permit(long code) {
        std::optional<std::pair<int, int>> outcome;
        registry().permitIncentive(code,
                                   [&](int result, int type) { outcome.emplace(result, type); });
        EXPECT_TRUE(runUntil([&] { return outcome.has_value(); }));
        return outcome.value_or(std::pair{-1, -1});
    }
};

TEST_F(IncentiveDataManagerTest, CommentUnlocksLikeTooAndIsConfirmedOnSuccess) {
    service.route("POST", "/service/incentive/add/v1", CannedResponse::json({{"status", 1}}));
    // Codes 1 and 9 go together: reporting 9 unlocks and confirms 1 as well, although 9 is the one
    // code posted.
    EXPECT_EQ(permit(9), std::pair(2, 0));
    EXPECT_TRUE(registry().checkCompleteAction(1));
    EXPECT_TRUE(registry().checkCompleteAction(9));
    EXPECT_EQ(registry().openedIncentivesConfirmation(), (std::set<long>{1, 9}));
    auto request = *service.lastRequest();
    EXPECT_EQ(request.formValue("incentiveIdentifier"), "9");
    EXPECT_EQ(request.formValue("token"), "token-5");
    // The unlock was saved before the request: it survives a restart.
    foundation::Shared<IncentiveDataManager>::reset();
    EXPECT_TRUE(registry().checkCompleteAction(9));
}

TEST_F(IncentiveDataManagerTest, RefusedReportStaysUnlockedAndUnconfirmed) {
    service.route("POST", "/service/incentive/add/v1",
                  CannedResponse::json({{"status", 0}, {"error", {{"code", "err.018"}}}}));
    // Result 0 is a failed report, and type 4 is what err.018 maps to. The unlock made before the
    // request is not taken back; just the confirmation is missing.
    EXPECT_EQ(permit(8), std::pair(0, 4));
    EXPECT_TRUE(registry().checkCompleteAction(8));
    EXPECT_TRUE(registry().openedIncentivesConfirmation().empty());
}

TEST_F(IncentiveDataManagerTest, ErrorCodes) {
    struct Case {
        Json userInfo;
        int type;
    };
    // Four codes have a type of their own, from 1 to 4. Another code, such as err.002, and an
    // answer with neither status nor error both give 5, while status 1 without an error gives 0.
    const Case cases[] = {
        {{{"status", 1}}, 0},
        {{{"error", {{"code", "err.001"}}}}, 1},
        {{{"error", {{"code", "err.006"}}}}, 2},
        {{{"error", {{"code", "err.015"}}}}, 3},
        {{{"error", {{"code", "err.018"}}}}, 4},
        {{{"error", {{"code", "err.002"}}}}, 5},
        {Json::object(), 5},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(
            IncentiveDataManager::checkErrorCode(foundation::Error("Lirvane", 400, c.userInfo)),
            c.type)
            << c.userInfo;
    }
    // The digits after the prefix are read as a number, so err.018 gives 18; without a code the
    // result is 0.
    EXPECT_EQ(IncentiveDataManager::getErrorCode("err.018"), 18);
    EXPECT_EQ(IncentiveDataManager::getErrorCode(std::nullopt), 0);
}

TEST_F(IncentiveDataManagerTest, UnreadableFileStartsBothSetsEmpty) {
    // The running instance already has its sets in memory, so the damaged file is not read until
    // the reset below makes a new one.
    ASSERT_TRUE(foundation::FileManager::writeToFile(
        std::string_view("junk"), *registry().filePathForOpenedIncentive(), true));
    foundation::Shared<IncentiveDataManager>::reset();
    EXPECT_TRUE(registry().openedIncentives().empty());
    EXPECT_FALSE(registry().checkCompleteAction(1));
}

TEST_F(IncentiveDataManagerTest, AReportWithoutATokenUnlocksAndSendsNothing) {
    // Makes the account device-only, which leaves it without a token to report with.
    LRVAccountManager::currentAccount().updateAccountWithTransactionIgnoreErrors(
        [](LRVMutableUserAccount& m) { m.setLevelToROMDeleteIDSInfo(true); });
    // Forgets what was sent up to here, so that the count of 0 below is about the report alone.
    service.clearRequests();
    std::optional<std::pair<int, int>> outcome;
    registry().permitIncentive(2, [&](int result, int type) { outcome.emplace(result, type); });
    // The loop has not run since the call: without a token the callback fires inside
    // permitIncentive() itself, with result 0 and type 5.
    ASSERT_TRUE(outcome);
    EXPECT_EQ(*outcome, std::pair(0, 5));
    EXPECT_TRUE(registry().checkCompleteAction(2));
    // Gives a request, had one been queued, the chance to go out before the count is read.
    foundation::RunLoop::main().runPending();
    EXPECT_EQ(service.requestCount(), 0u);
    foundation::Shared<IncentiveDataManager>::reset();
    EXPECT_TRUE(registry().checkCompleteAction(2)) << "saved";
}

TEST_F(IncentiveDataManagerTest, ARepeatedReportIsPostedAgain) {
    service.route("POST", "/service/incentive/add/v1", CannedResponse::json({{"status", 1}}));
    EXPECT_EQ(permit(4), std::pair(2, 0));
    // The code is unlocked and confirmed by now, and the report is posted all the same: repeats
    // are not filtered out.
    EXPECT_EQ(permit(4), std::pair(2, 0));
    EXPECT_EQ(service.requests().size(), 2u);
}

TEST_F(IncentiveDataManagerTest, TheSingleQueryUnlocksInMemoryOnly) {
    service.route("GET", "/service/incentive/get/v1/token-5/1",
                  CannedResponse::json({{"status", 1}}));
    std::optional<std::pair<int, int>> outcome;
    registry().getIncentive(1, [&](int result, int type) { outcome.emplace(result, type); });
    ASSERT_TRUE(runUntil([&] { return outcome.has_value(); }));
    EXPECT_EQ(*outcome, std::pair(2, 0));
    // The query also treats 1 and 9 as a pair, but unlike a report it neither confirms nor saves
    // them.
    EXPECT_EQ(registry().openedIncentives(), (std::set<long>{1, 9}));
    EXPECT_TRUE(registry().openedIncentivesConfirmation().empty());
    foundation::Shared<IncentiveDataManager>::reset();
    EXPECT_FALSE(registry().checkCompleteAction(1)) << "not saved";

    service.route("GET", "/service/incentive/get/v1/token-5/7",
                  CannedResponse::json({{"status", 0}, {"error", {{"code", "err.015"}}}}));
    outcome.reset();
    registry().getIncentive(7, [&](int result, int type) { outcome.emplace(result, type); });
    ASSERT_TRUE(runUntil([&] { return outcome.has_value(); }));
    // A refused query gives result 1, where a refused report gives 0. Type 3 comes from err.015.
    // Nothing was unlocked in advance, so 7 stays locked.
    EXPECT_EQ(*outcome, std::pair(1, 3));
    EXPECT_FALSE(registry().checkCompleteAction(7));
}

TEST_F(IncentiveDataManagerTest, RewardFilterBoundsAndTexts) {
    // Both edges of the range: 10000 to 19999 are reward filters, and the numbers next to them are
    // not.
    for (auto [code, reward] : {std::pair{9999L, false}, std::pair{10000L, true},
                                std::pair{19999L, true}, std::pair{20000L, false}}) {
        EXPECT_EQ(IncentiveDataManager::isRewardFilterIncentive(code), reward) << code;
    }
    for (long code : {0L, 10L, 20000L})
        EXPECT_FALSE(IncentiveDataManager::getIncentiveActionString(code)) << code;
    EXPECT_EQ(IncentiveDataManager::getIncentiveActionString(10000), "限定ページのポイント消費");
    EXPECT_EQ(IncentiveDataManager::getIncentiveActionString(8), "following someone");
    EXPECT_EQ(IncentiveDataManager::incentiveGetCompleteMessageWithIncentiveIdentifier(2),
              "You posted a photo: a new filter is unlocked!");
    // A reward filter has an action text and a message for editing, but no message for completion.
    EXPECT_FALSE(IncentiveDataManager::incentiveGetCompleteMessageWithIncentiveIdentifier(10001));
    EXPECT_FALSE(IncentiveDataManager::incentiveGetCompleteMessageWithIncentiveIdentifier(0));
    EXPECT_EQ(IncentiveDataManager::getIncentiveAlertMessageForEdit(1),
              "Like or comment on a post to unlock this filter.");
    EXPECT_EQ(IncentiveDataManager::getIncentiveAlertMessageForEdit(9),
              IncentiveDataManager::getIncentiveAlertMessageForEdit(1));
    EXPECT_EQ(IncentiveDataManager::getIncentiveAlertMessageForEdit(8),
              "Follow someone to unlock this filter.");
    EXPECT_EQ(IncentiveDataManager::getIncentiveAlertMessageForEdit(12345),
              "This filter can be bought with points in the shop.");
    EXPECT_FALSE(IncentiveDataManager::getIncentiveAlertMessageForEdit(10));
    // Types 1 to 5 have texts of their own; numbers outside them, such as 6 and -1, read the same
    // as 0.
    const std::pair<int, const char*> messages[] = {
        {0, "Not Error"},       {1, "pnvalid parameter"},
        {2, "unknown user"},    {3, "none data or expired"},
        {4, "already recived"}, {5, "unknown error"},
        {6, "Not Error"},       {-1, "Not Error"}};
    for (auto [type, text] : messages)
        EXPECT_EQ(IncentiveDataManager::getErrorMessageFromCodeResultType(type), text) << type;
}

// What a registry finds at start-up, by the files and legacy keys left by earlier runs.
TEST_F(IncentiveDataManagerTest, StartUpStates) {
    // Writes a file as an earlier run would have left it: an archived set of 64-bit integers.
    auto writeSet = [&](const std::filesystem::path& path, std::vector<long> codes) {
        foundation::ArchiveValue::Array elements;
        for (long code : codes)
            elements.push_back(foundation::ArchiveValue::int64(code));
        // A fatal assertion needs a function that returns void, which this lambda is; on failure
        // it leaves the lambda, not the test.
        ASSERT_TRUE(foundation::KeyedArchiver::archiveRootObject(
            foundation::ArchiveValue::set(std::move(elements)), path));
    };
    auto& defaults = foundation::UserDefaults::standard();
    // Copies of the paths, taken now because the resets below replace the instance that gave them.
    auto opened = *registry().filePathForOpenedIncentive();
    auto confirmed = *registry().filePathForIncentiveConfirmation();
    auto restart = [&] {
        // The new instance is made at once, so files and legacy keys have been handled before a
        // check that looks at the defaults or the disk without calling registry().
        foundation::Shared<IncentiveDataManager>::reset();
        (void)registry();
    };

    // Both files: taken as they are; the legacy keys are not read.
    writeSet(opened, {2, 3});
    writeSet(confirmed, {2});
    defaults.setBool(true, "UDKEY_INCENTIVE_LOCAL_FOLLOW");
    defaults.setBool(true, "UDKEY_INCENTIVE_DL_GOOD");
    defaults.setBool(true, "UDKEY_INCENTIVE_DATA_COMMENT");
    restart();
    // The follow key is set, yet 8 is not added, because both files were there.
    EXPECT_EQ(registry().openedIncentives(), (std::set<long>{2, 3}));
    EXPECT_EQ(registry().openedIncentivesConfirmation(), (std::set<long>{2}));
    EXPECT_TRUE(defaults.boolForKey("UDKEY_INCENTIVE_LOCAL_FOLLOW"));
    // The dead keys go at every creation.
    EXPECT_FALSE(defaults.objectForKey("UDKEY_INCENTIVE_DL_GOOD"));
    EXPECT_FALSE(defaults.objectForKey("UDKEY_INCENTIVE_DATA_COMMENT"));

    // Only the unlocked set: it is kept, the confirmed one starts empty, the legacy keys are
    // moved by column.
    std::filesystem::remove(confirmed);
    // The follow key is still set from the first stage, so three legacy keys now wait to be moved.
    defaults.setBool(true, "UDKEY_INCENTIVE_COMMENT");
    defaults.setBool(false, "UDKEY_INCENTIVE_LOCAL_POST");
    restart();
    // The local follow key adds 8 to the unlocked set, and the comment key adds 9 to the confirmed
    // one, here without its partner 1. The post key is false and adds nothing, but is removed like
    // the others.
    EXPECT_EQ(registry().openedIncentives(), (std::set<long>{2, 3, 8}));
    EXPECT_EQ(registry().openedIncentivesConfirmation(), (std::set<long>{9}));
    for (const char* key :
         {"UDKEY_INCENTIVE_LOCAL_FOLLOW", "UDKEY_INCENTIVE_COMMENT", "UDKEY_INCENTIVE_LOCAL_POST"})
        EXPECT_FALSE(defaults.objectForKey(key)) << key;
    EXPECT_TRUE(std::filesystem::exists(confirmed));

    // Only the confirmed set, the other damaged: the confirmed one is kept.
    ASSERT_TRUE(foundation::FileManager::writeToFile(std::string_view("junk"), opened, true));
    // The legacy keys were moved in the stage before, so this start has the files alone to go by.
    restart();
    EXPECT_TRUE(registry().openedIncentives().empty());
    EXPECT_EQ(registry().openedIncentivesConfirmation(), (std::set<long>{9}));

    // Neither: both files are made, empty.
    std::filesystem::remove(opened);
    std::filesystem::remove(confirmed);
    defaults.setBool(true, "UDKEY_INCENTIVE_LOCAL_GOOD");
    restart();
    // The one legacy key set above is still moved when no file is left: it gives 1, without its
    // partner 9.
    EXPECT_EQ(registry().openedIncentives(), (std::set<long>{1}));
    EXPECT_TRUE(std::filesystem::exists(opened));
    EXPECT_TRUE(std::filesystem::exists(confirmed));
}

TEST_F(IncentiveDataManagerTest, ACachesFolderThatCannotBeMadeLeavesTheRegistryInMemory) {
    auto folder = *registry().directoryPath();
    std::filesystem::remove_all(folder);
    // A plain file in the folder's place makes creating the folder fail even for a user whom
    // access rights would not stop.
    ASSERT_TRUE(foundation::FileManager::writeToFile(std::string_view("a file"), folder, true));
    foundation::Shared<IncentiveDataManager>::reset();
    EXPECT_FALSE(registry().filePathForOpenedIncentive());
    // Without a folder there is no path and saving reports false, but the report below is still
    // posted and its unlock held in memory.
    EXPECT_FALSE(registry().save());
    service.route("POST", "/service/incentive/add/v1", CannedResponse::json({{"status", 1}}));
    EXPECT_EQ(permit(3), std::pair(2, 0));
    EXPECT_TRUE(registry().checkCompleteAction(3));
}

// Identity changes by kind and level: a member is repaired from the service (from none of an
// earlier member's unlocks), a device-only user loses the unlocks (not the confirmations); other
// changes do nothing.
TEST_F(IncentiveDataManagerTest, IdentityChanges) {
    service.route("POST", "/service/incentive/add/v1", CannedResponse::json({{"status", 1}}));
    // Leaves member 5 with code 4 unlocked and confirmed, to see what becomes of each set below.
    EXPECT_EQ(permit(4), std::pair(2, 0));
    auto& defaults = foundation::UserDefaults::standard();
    // Counts the repair requests seen so far, whatever token they end in. rfind() from position 0
    // can match at the start of the path alone, and the comparison adds 1 or 0.
    auto repairs = [&] {
        std::size_t count = 0;
        for (const auto& request : service.requests())
            count += request.path.rfind("/service/incentive/getAll/v2/", 0) == 0;
        return count;
    };
    service.route("GET", "/service/incentive/getAll/v2/token-6",
                  CannedResponse::json({{"status", 1},
                                        {"incentiveFiltersInfo",
                                         {{{"incentiveIdentifier", 5}, {"completeType", 1}}}}}));
    // Set by hand, so that the check below can show that the key is gone once the next member's
    // repair has been applied.
    defaults.setBool(true, "KEY_INCENTIVE_COMPLETE_REPAIR");
    accounttest::becomeMember(6);
    // The repair runs by itself after the change of member; code 5 can come from nowhere but its
    // answer.
    ASSERT_TRUE(runUntil([&] { return registry().checkCompleteAction(5); }));
    EXPECT_FALSE(defaults.objectForKey("KEY_INCENTIVE_COMPLETE_REPAIR"));
    EXPECT_EQ(repairs(), 1u);
    // The earlier member's unlock is not the next member's.
    EXPECT_EQ(registry().openedIncentives(), (std::set<long>{5}));

    // A change of display name only: nothing.
    LRVAccountManager::currentAccount().updateAccountWithTransactionIgnoreErrors(
        [](LRVMutableUserAccount& m) { m.setValue("Someone", "SNSDisplayName"); });
    // A repair set off by the change of name would go out here, so the unchanged count shows that
    // there was none.
    foundation::RunLoop::main().runPending();
    EXPECT_EQ(repairs(), 1u);

    // Back to device-only, then a Facebook link: unlocks dropped, confirmations kept.
    LRVAccountManager::currentAccount().updateAccountWithTransactionIgnoreErrors(
        [](LRVMutableUserAccount& m) { m.setLevelToROMDeleteIDSInfo(true); });
    EXPECT_TRUE(registry().openedIncentives().empty());
    // Unlocks 2 for the device-only user, so that the Facebook link has something to drop. No
    // callback is needed, and without a token nothing is posted.
    registry().permitIncentive(2, nullptr);
    LRVAccountManager::currentAccount().updateAccountWithTransactionIgnoreErrors(
        [](LRVMutableUserAccount& m) {
            m.setFacebookAttributesWithFacebookID("fb-1", "fb-token", "Someone");
        });
    EXPECT_TRUE(registry().openedIncentives().empty());
    // Code 4 was confirmed by member 5's report and 5 by member 6's repair. Code 2 was never sent,
    // so it is missing here.
    EXPECT_EQ(registry().openedIncentivesConfirmation(), (std::set<long>{4, 5}));
    foundation::Shared<IncentiveDataManager>::reset();
    EXPECT_TRUE(registry().openedIncentives().empty()) << "saved";
    // Neither the change to device-only nor the Facebook link asked for a repair.
    EXPECT_EQ(repairs(), 1u);
}

// What the service answers to member 5 after member 6 has signed in is not applied to the
// registry: neither a repair's list, nor a report's confirmation, nor a single code's grant. A
// device-only user who signs up keeps what they unlocked, for the repair to report as theirs.
TEST_F(IncentiveDataManagerTest, AnswersForAnEarlierMembersSessionAreNotApplied) {
    enum class Asked { Repair, Report, Query };
    const struct Case {
        const char* name;
        Asked asked;
    } cases[] = {
        {"a repair", Asked::Repair},
        {"a report", Asked::Report},
        {"a single code's query", Asked::Query},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row needs a fresh start as member 5; otherwise the second would begin with member 6
        // signed in.
        startNextTest();
        service.clearRequests();
        // Member 5's list grants 7 and member 6's is empty, so a code found in the sets at the end
        // can only have come from an answer meant for member 5.
        service.route(
            "GET", "/service/incentive/getAll/v2/token-5",
            CannedResponse::json(
                {{"status", 1},
                 {"incentiveFiltersInfo", {{{"incentiveIdentifier", 7}, {"completeType", 1}}}}}));
        service.route(
            "GET", "/service/incentive/getAll/v2/token-6",
            CannedResponse::json({{"status", 1}, {"incentiveFiltersInfo", Json::array()}}));
        service.route("POST", "/service/incentive/add/v1", CannedResponse::json({{"status", 1}}));
        service.route("GET", "/service/incentive/get/v1/*", CannedResponse::json({{"status", 1}}));
        bool answered = false;
        switch (c.asked) {
            case Asked::Repair:
                registry().repairIncentive();
                break;
            case Asked::Report:
                registry().permitIncentive(3, [&](int, int) { answered = true; });
                break;
            case Asked::Query:
                registry().getIncentive(4, [&](int, int) { answered = true; });
                break;
        }
        // The loop has not run since the request was made, so its answer is handled after member 6
        // has signed in.
        accounttest::becomeMember(6);
        ASSERT_TRUE(runUntilQuiet());
        // A repair takes no callback, so there is nobody to tell in that row.
        if (c.asked != Asked::Repair) {
            EXPECT_TRUE(answered) << "the caller still hears";
        }
        // For the report this covers two things: code 3 was unlocked before the post and went with
        // the change of member, and the late answer did not bring it back.
        EXPECT_TRUE(registry().openedIncentives().empty());
        EXPECT_TRUE(registry().openedIncentivesConfirmation().empty());
    }

    startNextTest();
    service.route("POST", "/service/incentive/add/v1", CannedResponse::json({{"status", 0}}));
    // Comes before the report, because the change to device-only would drop an unlock made
    // earlier.
    LRVAccountManager::currentAccount().updateAccountWithTransactionIgnoreErrors(
        [](LRVMutableUserAccount& m) { m.setLevelToROMDeleteIDSInfo(true); });
    registry().permitIncentive(2, nullptr);
    accounttest::becomeMember(6);
    // Checked right after the sign-up, before the loop runs and an answer from the service could
    // change the set.
    EXPECT_TRUE(registry().checkCompleteAction(2)) << "a device-only user's unlock goes on";
}

TEST(CelebrityIncentiveTest, ReadsItsKeysAndSurvivesAnArchive) {
    // The identifier is given as text and the second one as a number; both are read as numbers. A
    // null link counts as no link.
    auto item = CelebrityIncentive::initWithDictionary({{"identifier", "12"},
                                                        {"subIdentifier", 3},
                                                        {"iconFile", "icon.png"},
                                                        {"description", "Follow Aki to get it"},
                                                        {"linkString", nullptr}});
    ASSERT_TRUE(item);
    EXPECT_EQ(item->identifier(), 12);
    EXPECT_EQ(item->subIdentifier(), 3);
    EXPECT_EQ(item->descriptionString(), "Follow Aki to get it");
    EXPECT_FALSE(item->linkString());
    // A JSON array is no dictionary, so no item is made from it.
    EXPECT_FALSE(CelebrityIncentive::initWithDictionary(Json::array()));

    auto data = foundation::KeyedArchiver::archivedDataWithRootObject(item);
    auto root = foundation::KeyedUnarchiver::unarchiveObjectWithData(data);
    ASSERT_TRUE(root);
    // The archive gives back a root of no particular type, so the class has to be asked for before
    // the fields can be compared.
    auto back = root->objectAs<CelebrityIncentive>();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->identifier(), 12);
    EXPECT_EQ(back->iconFile(), "icon.png");
    EXPECT_EQ(back->descriptionString(), "Follow Aki to get it");
}

}  // namespace
