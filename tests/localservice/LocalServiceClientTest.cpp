// The application's own clients against the local service: sign-up, the token recovery
// when the service answers with its token errors, e-mail login after logout, follows,
// lifecycle records and the server-driven settings.

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "LocalServiceTestSupport.h"
#include "app/filters/FileNameManager.h"
#include "app/filters/FiltersManager.h"
#include "app/filters/LirvaneFilter.h"
#include "app/service/APIManager.h"
#include "app/service/APIRequest.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVApplicationMetadata.h"
#include "app/service/LRVUserAccount.h"
#include "app/service/User.h"
#include "app/service/UserFollowManager.h"
#include "app/shell/LRVStartUpConnections.h"
#include "app/usage/LirvaneLog.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"

namespace {

using localservicetest::Harness;

// Drives the application's own asynchronous clients against a running harness, then compares what
// the application holds with what the service recorded. The tests share one pattern: start a call
// whose callbacks set a flag, wait for the flag with runUntil(), then check the result. signUp()
// and get() wrap that pattern for the common cases. The account, the session and the filter
// manager are reached through static calls and not through the fixture, so SetUp has the harness
// serve the application before a test body runs.
class LocalServiceClientTest : public testsupport::Fixture {
  protected:
    void SetUp() override {
        testsupport::Fixture::SetUp();
        LRVStartUpConnections::installUsageLogSources();
        directory_ = testsupport::makeTemporaryFolder("localservice-client");
        world = std::make_unique<Harness>(directory_);
        world->serveTheApplication();
    }
    void TearDown() override {
        // The reverse of SetUp: the harness goes before the folder it works in, and the base
        // fixture comes last.
        world.reset();
        std::filesystem::remove_all(directory_);
        testsupport::Fixture::TearDown();
    }

    // Looked up at each use, so a test sees the account as it stands after a login or a logout.
    LRVUserAccount& account() { return LRVAccountManager::currentAccount(); }

    // Signs up with a display name alone and leaves the other details out. Both callbacks set the
    // flag, so a refusal ends the wait at once. A failed assertion here returns from this helper,
    // not from the test that called it.
    void signUp(const std::string& name) {
        bool done = false;
        std::optional<foundation::Error> failed;
        LRVAccountManager::signUpROMToSNSWithDisplayName(
            name, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
            std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
            [&] { done = true; },
            [&](const foundation::Error& error) {
                failed = error;
                done = true;
            });
        ASSERT_TRUE(runUntil([&] { return done; }));
        // The message is built only when the assertion fails, so an empty error is never
        // dereferenced.
        ASSERT_FALSE(failed) << failed->description();
        ASSERT_TRUE(account().isSNSUser());
    }

    // A GET through the application's service client, token recovery included, made in the
    // member's session of the moment.
    std::optional<Json> get(const std::string& path, foundation::Error* error = nullptr) {
        bool done = false;
        std::optional<Json> answer;
        APIManager::apiRequest(
            {.method = APIMethod::GET,
             .urlPath = path,
             .session = LRVAccountManager::currentSession()},
            [&](const Json& json) {
                answer = json;
                done = true;
            },
            [&](const foundation::Error& e) {
                // The caller may pass no place for the error; the empty answer alone then tells of
                // the failure.
                if (error)
                    *error = e;
                done = true;
            });
        EXPECT_TRUE(runUntil([&] { return done; }));
        return answer;
    }

    std::filesystem::path directory_;
    // Held by pointer so that TearDown can end the harness at a chosen moment, before the folder
    // is removed.
    std::unique_ptr<Harness> world;
};

TEST_F(LocalServiceClientTest, SignUpMakesAMemberWhoseTokensTheServiceKnows) {
    signUp("Alice");
    auto identifier = account().SNSIdentifier();
    ASSERT_TRUE(identifier);
    EXPECT_EQ(world->service->world().db().text("SELECT display_name FROM members WHERE id = ?",
                                                {*identifier}),
              "Alice");
    // The device is activated for the member, and the member's token-server values are
    // the service's: the proof they make is accepted.
    EXPECT_EQ(world->service->world().db().integer("SELECT member_id FROM devices WHERE uuid = ?",
                                                   {account().deviceUUID()}),
              *identifier);
    auto answer = get("/timelines/feeds/v2/" + *account().SNSToken() + "/0");
    ASSERT_TRUE(answer);
    EXPECT_TRUE(foundation::json::isArray(foundation::json::get(*answer, "posts")));
}

TEST_F(LocalServiceClientTest, AnExpiredTokenIsRenewedThroughTheTokenServerAndTheRequestSentAgain) {
    signUp("Alice");
    std::string before = *account().SNSToken();
    // The harness's clock is moved on instead of waiting. This has to come after the sign-up, so
    // that the token already handed out is the one that expires.
    world->now = world->now + 7200;  // past the service's token lifetime
    foundation::Error error;
    // The path is built with the expired token, so this one call gets an answer only if the client
    // recovers by itself along the way.
    auto answer = get("/timelines/feeds/v2/" + before + "/0", &error);
    ASSERT_TRUE(answer) << error.description();
    std::string after = *account().SNSToken();
    EXPECT_NE(after, before);
    // The service must hold the new token as one still in force, so both sides agree on it and the
    // application has not merely dropped the old one.
    EXPECT_EQ(world->service->world().db().integer(
                  "SELECT COUNT(*) FROM tokens WHERE token = ? AND replaced = 0", {after}),
              1);
}

TEST_F(LocalServiceClientTest, AReplacedTokenIsRedistributed) {
    signUp("Alice");
    std::string before = *account().SNSToken();
    // Another device of the member renewed the token meanwhile.
    std::string current = world->service->world().renewToken(*account().SNSIdentifier());
    auto answer = get("/settings/get/v1/" + before);
    ASSERT_TRUE(answer);
    // Compared with the exact token, not just checked for a change: the client must take over the
    // current one and not have yet another made.
    EXPECT_EQ(account().SNSToken(), current);
}

TEST_F(LocalServiceClientTest, EmailRegistrationThenLogoutAndLoginAgain) {
    signUp("Alice");
    auto identifier = *account().SNSIdentifier();
    bool sent = false;
    LRVAccountManager::registerSNSEmailAddress(
        "alice@example.com", [&] { sent = true; }, [&] { ADD_FAILURE() << "no mail"; }, nullptr,
        [&](const foundation::Error& e) { ADD_FAILURE() << e.description(); });
    ASSERT_TRUE(runUntil([&] { return sent; }));
    // The confirmation mail is in the world's outbox, its token in its link.
    std::string token;
    // The name of the mail's file is not known here, so every file in the outbox is searched. A
    // file without the link leaves the token as it is.
    for (const auto& entry : std::filesystem::directory_iterator(directory_ / "outbox")) {
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        std::smatch match;
        // The text needs a name of its own, because the match keeps iterators into it and the
        // token is read from them afterwards.
        std::string body = text.str();
        if (std::regex_search(
                body, match,
                std::regex("lirvane://x/oth_etc_safari_add_mail_lirvane_btn/([0-9a-f]+)")))
            token = match[1];
    }
    ASSERT_FALSE(token.empty());
    bool confirmed = false;
    // The token from the mail goes in together with the password; the login further down uses this
    // password and the address registered above.
    LRVAccountManager::setSNSAccountPassword(
        "secret-word", token, [&] { confirmed = true; }, [&] { ADD_FAILURE() << "invalid"; },
        nullptr, nullptr, [&](const foundation::Error& e) { ADD_FAILURE() << e.description(); });
    ASSERT_TRUE(runUntil([&] { return confirmed; }));

    bool loggedOut = false;
    // The second callback reports a member without login information. It counts as a failure here
    // because an address and a password have just been set.
    LRVAccountManager::logoutUserWithCompletion(
        [&] { loggedOut = true; }, [&] { ADD_FAILURE() << "no login information"; },
        [&](const foundation::Error& e) { ADD_FAILURE() << e.description(); });
    ASSERT_TRUE(runUntil([&] { return loggedOut; }));
    EXPECT_FALSE(account().isSNSUser());

    bool loggedIn = false;
    LRVAccountManager::loginROMToSNSWithSNSUserNameOrSNSEmailAddress(
        "alice@example.com", "secret-word", [&] { loggedIn = true; },
        [&](const foundation::Error& e) {
            ADD_FAILURE() << e.description();
            // The flag is set on failure too, so the wait ends at once; the failure itself is
            // already recorded.
            loggedIn = true;
        });
    ASSERT_TRUE(runUntil([&] { return loggedIn; }));
    // The same identifier as before the logout shows that the login found the old member and did
    // not make a new one.
    EXPECT_EQ(account().SNSIdentifier(), identifier);
    EXPECT_EQ(account().SNSDisplayName(), "Alice");
    ASSERT_TRUE(get("/settings/get/v1/" + *account().SNSToken()));
}

// Signing in with Facebook: the first time makes the member, later the identity signs in
// again with the session the network vouches for, never with a token made up.
TEST_F(LocalServiceClientTest, FacebookSignInTakesOnlyASessionTheNetworkVouchesFor) {
    // The session is opened in the network's name before any sign-in, because the service accepts
    // only a token it has been told of this way.
    ASSERT_TRUE(world
                    ->postAsNetwork("/dev/networkSession/v1", {{"network", "facebook"},
                                                               {"identity", "fb-alice"},
                                                               {"token", "fbt-alice-1"},
                                                               {"name", "Alice"}})
                    .ok());
    // None means that no callback has run yet, which is what the wait below watches for; each of
    // the other values belongs to one callback.
    enum class Outcome { None, LoggedIn, SignedUp, Failed };
    auto signIn = [&](const std::string& token) {
        Outcome outcome = Outcome::None;
        LRVAccountManager::loginROMToSNSWithFacebookID(
            std::string("fb-alice"), token, std::string("Alice"), std::nullopt,
            std::string("Alice"), [&] { outcome = Outcome::LoggedIn; },
            [&] { outcome = Outcome::SignedUp; },
            [&](const foundation::Error&) { outcome = Outcome::Failed; });
        EXPECT_TRUE(runUntil([&] { return outcome != Outcome::None; }));
        return outcome;
    };
    auto logOut = [&] {
        bool loggedOut = false;
        // Both endings count as logged out, since this member signed up through Facebook and has
        // set no e-mail address or password.
        LRVAccountManager::logoutUserWithCompletion([&] { loggedOut = true; },
                                                    [&] { loggedOut = true; },
                                                    [&](const foundation::Error& e) {
                                                        ADD_FAILURE() << e.description();
                                                        loggedOut = true;
                                                    });
        ASSERT_TRUE(runUntil([&] { return loggedOut; }));
    };
    ASSERT_EQ(signIn("fbt-alice-1"), Outcome::SignedUp);
    auto identifier = *account().SNSIdentifier();
    logOut();

    // The member already exists by now, so this failure is down to the token and not to an unknown
    // identity.
    EXPECT_EQ(signIn("fbt-forged"), Outcome::Failed);
    EXPECT_FALSE(account().isSNSUser());
    // The first token still works after the forged attempt, and this time it logs in instead of
    // signing up.
    ASSERT_EQ(signIn("fbt-alice-1"), Outcome::LoggedIn);
    EXPECT_EQ(account().SNSIdentifier(), identifier);
}

TEST_F(LocalServiceClientTest, FollowThroughTheApplicationsClient) {
    // Bob is made through the harness and Alice through the application, so the current session is
    // Alice's and Bob is only the one followed.
    auto bob = world->signUp("Bob");
    signUp("Alice");
    auto target = User::initWithDictionary(Json{{"identifier", bob.identifier}});
    ASSERT_TRUE(target);
    bool done = false;
    bool state = false;
    // No real count is -1, so the starting value cannot pass for an answer.
    std::int64_t count = -1;
    UserFollowManager::sendFollow(
        LRVAccountManager::currentSession(), true, *target,
        [&](bool result, std::int64_t c) {
            state = result;
            count = c;
            done = true;
        },
        [&](const foundation::Error& e) {
            ADD_FAILURE() << e.description();
            done = true;
        });
    ASSERT_TRUE(runUntil([&] { return done; }));
    EXPECT_TRUE(state);
    // Bob is new and has no other followers, so Alice's follow brings the count to 1.
    EXPECT_EQ(count, 1);
}

TEST_F(LocalServiceClientTest, LifecycleRecordsAndServerSettingsArrive) {
    LirvaneLog::log("1");
    // log() has no callback to wait for, so the database is asked again and again until the record
    // is there. A query without a value counts as 0 and the wait goes on.
    ASSERT_TRUE(runUntil([&] {
        return world->service->world()
                   .db()
                   .integer("SELECT COUNT(*) FROM records WHERE kind = 'stamp'")
                   .value_or(0) == 1;
    }));
    auto body = world->service->world().db().text("SELECT body FROM records WHERE kind = 'stamp'");
    auto record = foundation::json::parse(body.value_or(""));
    ASSERT_TRUE(record);
    EXPECT_EQ(foundation::json::string(*record, "action"), "1");

    bool reloaded = false;
    // Either callback ends the wait, but only the second one marks the test as failed.
    LRVApplicationMetadata::reloadMetadataWithCompletion([&] { reloaded = true; },
                                                         [&](const foundation::Error& e) {
                                                             ADD_FAILURE() << e.description();
                                                             reloaded = true;
                                                         });
    ASSERT_TRUE(runUntil([&] { return reloaded; }));
    auto hashtags = LRVApplicationMetadata::hashtagsWithLanguage();
    ASSERT_TRUE(hashtags);
    EXPECT_TRUE(hashtags->is_array());
}

TEST_F(LocalServiceClientTest, TheFilterStorageSyncsDownloadsAndVerifiesPackages) {
    auto& manager = FiltersManager::sharedManager();
    bool synced = false;
    // The order matters: the list has to be synced first, because the thumbnails and packages
    // checked below belong to the filters it brings.
    manager.startSyncFilterDataWithCompleteHandler([&] { synced = true; },
                                                   [&](const foundation::Error& e) {
                                                       ADD_FAILURE() << e.description();
                                                       synced = true;
                                                   });
    ASSERT_TRUE(runUntil([&] { return synced; }));
    std::vector<std::shared_ptr<LirvaneFilter>> downloadable;
    for (const auto& filter : manager.filters()) {
        // The directory name is optional and is checked before it is read. The prefix picks out
        // the filters under test from whatever else the manager holds.
        if (filter->directoryName() &&
            foundation::text::hasPrefix(*filter->directoryName(), "localworld_"))
            downloadable.push_back(filter);
    }
    ASSERT_EQ(downloadable.size(), 3u);

    bool thumbnails = false;
    manager.startSyncFiltersThumbnailsWithCompleteHandler([&] { thumbnails = true; });
    ASSERT_TRUE(runUntil([&] { return thumbnails; }));
    for (const auto& filter : downloadable)
        EXPECT_TRUE(manager.isDownloadFiltersThumbnails(*filter));

    // Shared with the progress callback, so the count stays valid even if a late report comes
    // after the test body has ended. Keeping the maximum means that reports arriving out of order
    // cannot lower it.
    auto finished = std::make_shared<long>(0);
    manager.startDownloadAllFiltersWithProgress(
        [finished](long done, long) { *finished = std::max(*finished, done); });
    // Both conditions are needed: the queue is also empty before anything has been put in it, and
    // the count may reach 3 while an operation is still finishing.
    ASSERT_TRUE(runUntil(
        [&] { return manager.filterDownloadQueue().operationCount() == 0 && *finished >= 3; }));
    // Background work is waited for first and the main loop run second, so that whatever that work
    // posted to the main loop is handled before the checks.
    foundation::dispatch::waitForGlobalIdle();
    foundation::RunLoop::main().runPending();
    for (const auto& filter : downloadable) {
        EXPECT_TRUE(manager.isDownloadFilter(*filter)) << *filter->directoryName();
        // Looks for a file from inside the package, which is there only if the package was
        // unpacked and not merely fetched.
        EXPECT_TRUE(std::filesystem::exists(FileNameManager::lowResolutionDirectory() /
                                            *filter->directoryName() / "11/normal/light.png"));
    }
}

}  // namespace
