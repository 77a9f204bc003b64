#include <gtest/gtest.h>

#include "app/shell/LRVStartUpConnections.h"
#include "app/shell/ShellTestSupport.h"
#include "app/social/LRVFBManager.h"
#include "app/social/LRVTWManager.h"
#include "app/usage/KVTUserLogManager.h"
#include "app/usage/LRVUserLogSources.h"
#include "app/usage/LirvaneLog.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/kits/FacebookSession.h"
#include "support/StandInService.h"
#include "support/TestFixture.h"

namespace {

using testsupport::CannedResponse;
using testsupport::RecordedRequest;

class LirvaneLogTest : public testsupport::Fixture {
  protected:
    testsupport::StandInService service;

    void SetUp() override {
        testsupport::Fixture::SetUp();
        // Without the sources the log sees no member and sends nothing, so they are installed for
        // each test. The fixed language, machine and system version below make the expected record
        // predictable.
        LRVStartUpConnections::installUsageLogSources();
        service.useForAllEndpoints();
        foundation::Config::shared().set("languages", Json::array({"ja", "en"}));
        foundation::Config::shared().set("device.machine", "iPhone7,2");
        foundation::Config::shared().set("device.systemVersion", "8.1");
    }

    Json storedQueue() {
        // Gives a null Json when nothing is stored, which lets tests tell a removed queue from a
        // stored array.
        return foundation::UserDefaults::standard()
            .arrayForKey(LirvaneLog::kUserLogKey)
            .value_or(Json());
    }

    static Json sentRecords(const RecordedRequest& request) {
        // A request without the field, or with text that does not parse, gives null and then fails
        // the size checks instead of throwing.
        auto parsed = foundation::json::parse(request.formValue("logdata").value_or(""));
        return parsed ? *parsed : Json();
    }
};

TEST_F(LirvaneLogTest, RecordOfADeviceOnlyUserHasEveryKey) {
    service.route("POST", "/stamp/stamps/v1", CannedResponse::json({{"status", 1}}));
    clock().set(1767272700.0);  // 2026-01-01 13:05:00 UTC
    LirvaneLog::log("1");
    // log returns before the request arrives, so the test has to run the loop until the service
    // has counted it.
    ASSERT_TRUE(runUntil([&] { return service.requestCount() == 1; }));
    auto request = *service.lastRequest();
    EXPECT_EQ(request.method, "POST");
    const std::string logdata = *request.formValue("logdata");
    EXPECT_NE(logdata.find("\n  "), std::string::npos) << "pretty-printed";
    Json records = sentRecords(request);
    ASSERT_EQ(records.size(), 1u);
    const Json& r = records[0];
    auto& library = KVTUserLogManager::sharedManager();
    // Compares the whole record, so an extra or missing key fails as well. The values are strings,
    // numbers included: no member is "0", and identities that do not exist are empty, not absent.
    EXPECT_EQ(r, (Json{{"action", "1"},
                       {"userId", "0"},
                       {"ses", library.UUIDString()},
                       {"gses", *library.groupUUIDString()},
                       {"utcTime", "2026-01-01 13:05:00"},
                       {"userType", "0"},
                       {"deviceToken", ""},
                       {"osVersion", "8.1"},
                       {"appVersion", "1.0.0"},
                       {"locale", "ja"},
                       {"twitterId", ""},
                       {"facebookId", ""},
                       {"startup", "0"},
                       {"os", "i"},
                       {"device", "iPhone7,2"}}));
    // The request is counted before its answer is handled, so the queue is final only once the
    // loop is quiet.
    runUntilQuiet();
    EXPECT_TRUE(storedQueue().is_null()) << "a successful post forgets its records";
}

TEST_F(LirvaneLogTest, MemberRecordAndTheIdentitiesOfTheNetworks) {
    service.route("POST", "/stamp/stamps/v1", CannedResponse::json({{"status", 1}}));
    accounttest::becomeMember(42);
    shelltest::account().updateAccountWithTransactionIgnoreErrors([](LRVMutableUserAccount& m) {
        m.setTwitterID("tw-account");
        m.setTwitterToken("t");
        m.setTwitterTokenSecret("s");
        m.setTwitterScreenName("name");
    });
    // Without a device token the managers' identities count; theirs need open sessions.
    LRVTWManager::sharedManager().defaults().setTwitterID("tw-manager");
    LRVFBManager::sharedManager().defaults().setFacebookID("fb-manager");
    auto instance = LirvaneLog::getInstance().record("2");
    EXPECT_EQ(instance["userId"], "42");
    EXPECT_EQ(instance["userType"], "1");
    EXPECT_EQ(instance["startup"], "1");
    // Both ids are stored, in the managers and for Twitter also in the account, yet neither is
    // reported without a device token or an open session.
    EXPECT_EQ(instance["twitterId"], "");
    EXPECT_EQ(instance["facebookId"], "");

    auto session = kits::FacebookSession::make();
    kits::FacebookSession::setActiveSession(session);
    shelltest::account().updateAccountWithTransactionIgnoreErrors(
        [](LRVMutableUserAccount& m) { m.setDeviceToken("device-token"); });
    instance = LirvaneLog::getInstance().record("2");
    EXPECT_EQ(instance["deviceToken"], "device-token");
    // With a device token the account's own Twitter id is used and not the manager's "tw-manager".
    EXPECT_EQ(instance["twitterId"], "tw-account");
}

TEST_F(LirvaneLogTest, BeforeTheApplicationGivesItsSourcesRecordsStayQueued) {
    // The log sits below the account and the service client: until they are given, it sees
    // a device without a member and keeps what it could not send.
    service.route("POST", "/stamp/stamps/v1", CannedResponse::json({{"status", 1}}));
    accounttest::becomeMember(42);
    // Undoes the installation from SetUp. The member 42 still exists, so the "0" in the queued
    // record shows that the log asks only its source.
    LRVUserLogSources::setMember(nullptr);
    LRVUserLogSources::setSender(nullptr);
    LirvaneLog::log("1");
    LirvaneLog::log("2");
    runUntilQuiet();
    EXPECT_EQ(service.requestCount(), 0u);
    Json queue = storedQueue();
    ASSERT_EQ(queue.size(), 2u);
    EXPECT_EQ(queue[0]["action"], "1");
    EXPECT_EQ(queue[1]["userId"], "0");

    // Once given, the next record carries the member and sends the ones kept.
    LRVStartUpConnections::installUsageLogSources();
    LirvaneLog::log("3");
    ASSERT_TRUE(runUntil([&] { return service.requestCount() == 1; }));
    Json sent = sentRecords(*service.lastRequest());
    // The two kept records go out in the same request ahead of the new one, which is why the
    // member is looked for at index 2.
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[2]["userId"], "42");
}

TEST_F(LirvaneLogTest, QueueKeepsTheFiftyNewest) {
    service.route("POST", "/stamp/stamps/v1", CannedResponse::json({{"status", 0}}, 500));
    // Fills the queue to its limit of 50. The record logged next would be the 51st, so n = 0 is
    // dropped: n = 1 becomes first and action "3" last.
    Json stored = Json::array();
    for (int i = 0; i < 50; ++i)
        stored.push_back(Json{{"action", "1"}, {"n", i}});
    LirvaneLog::getInstance().saveUserLog(stored);
    LirvaneLog::log("3");
    // Loading the queue also removes it from the store, so it is an array again only after the
    // failed post has put it back.
    ASSERT_TRUE(runUntil([&] { return storedQueue().is_array(); }));
    Json sent = sentRecords(*service.lastRequest());
    ASSERT_EQ(sent.size(), 50u);
    EXPECT_EQ(sent[0]["n"], 1);
    EXPECT_EQ(sent[49]["action"], "3");
    // The failure keeps them for the next post.
    EXPECT_EQ(storedQueue(), sent);
}

TEST_F(LirvaneLogTest, TwoFailingPostsAreRequeuedInTheOrderTheyFailed) {
    // The first post is answered later than the second.
    service.route("POST", "/stamp/stamps/v1", [](const RecordedRequest& request) {
        auto response = CannedResponse::text("no", "text/plain", 503);
        // The quotes belong to the searched text, so a 1 inside a longer value, such as a time,
        // does not cause the delay.
        if (request.formValue("logdata")->find("\"1\"") != std::string::npos)
            response.delaySeconds = 0.3;
        return response;
    });
    LirvaneLog::log("1");
    LirvaneLog::log("2");
    // Waits for both failures. After the first one the queue holds a single record and the order
    // cannot be judged yet.
    ASSERT_TRUE(runUntil([&] { return storedQueue().size() == 2; }));
    Json queue = storedQueue();
    // "2" failed first and was stored; "1" failed later: its record first, then "2".
    EXPECT_EQ(queue[0]["action"], "1");
    EXPECT_EQ(queue[1]["action"], "2");

    // The next record posts them again with its own.
    service.route("POST", "/stamp/stamps/v1", CannedResponse::json({{"status", 1}}));
    // The two failed posts are still counted, so without clearing them the wait for exactly one
    // request could not succeed.
    service.clearRequests();
    LirvaneLog::log("3");
    ASSERT_TRUE(runUntil([&] { return service.requestCount() == 1; }));
    Json sent = sentRecords(*service.lastRequest());
    // "1" and "2" come from the queue and keep their order, with the new "3" behind them.
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[2]["action"], "3");
}

TEST_F(LirvaneLogTest, AStoredQueueOfTheWrongShapeReadsAsEmpty) {
    foundation::UserDefaults::standard().setObject("garbage", LirvaneLog::kUserLogKey);
    EXPECT_FALSE(LirvaneLog::getInstance().loadUserLog());
    // Only the object survives; the bare 1 is filtered out, so one bad entry does not cost the
    // whole queue.
    foundation::UserDefaults::standard().setObject(Json::array({1, Json{{"action", "1"}}}),
                                                   LirvaneLog::kUserLogKey);
    EXPECT_EQ(LirvaneLog::getInstance().loadUserLog(), Json::array({Json{{"action", "1"}}}));
    // Loading takes the queue out of the store, so whoever loads it must save it again if the
    // records are not sent.
    EXPECT_FALSE(foundation::UserDefaults::standard().objectForKey(LirvaneLog::kUserLogKey));
}

TEST_F(LirvaneLogTest, UtcTimeUsesTheTwentyFourHourClock) {
    // The same moment on a twelve-hour clock would read 01:05, so an afternoon time is needed for
    // this check.
    EXPECT_EQ(LirvaneLog::getInstance().getUTCFormateDate(1767272700.0), "2026-01-01 13:05:00");
    EXPECT_EQ(LirvaneLog::endpointURL(),
              service.baseURL(testsupport::StandInService::Endpoint::Stamp) + "/stamps/v1");
}

}  // namespace
