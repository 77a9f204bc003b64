// A new user joins with Twitter or with Facebook from the first screen, against the local
// world's stand-in networks: through their sign-in pages, as a person does (Twitter's in the
// application's web page, Facebook's in the browser, which hands the program its callback),
// and arrives on Home as a member; a second member on the same desktop too, in the program
// that asked.

#include <signal.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "NetworkSignInJourneyFixture.h"
#include "PrintedLines.h"
#include "platform/foundation/Sandbox.h"
#include "platform/kits/InstanceChannel.h"
#include "platform/kits/PendingSignIns.h"
#include "support/ChildProcess.h"
#include "support/RuntimeFolder.h"
#include "support/StandInService.h"

namespace {

using foundation::localizedString;

class SocialSignUpJourneyTest : public localservicetest::NetworkSignInJourneyFixture {};

TEST_F(SocialSignUpJourneyTest, ANewUserJoinsWithTwitterThroughItsSignInPage) {
    world->signUp("Bob");
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_TRUE(tapOn(localizedString("ROM_HOME_BUTTON_TITLE_TWITTER")));

    // Twitter's page opens in the application; its link agrees.
    ASSERT_NO_FATAL_FAILURE(authorizeOnTwitterAs("Authorize app as a new Twitter member"));
    ASSERT_NO_FATAL_FAILURE(finishOnHome());
    expectMemberOf("twitter");
    EXPECT_TRUE(browserAsked.empty()) << browserAsked.front();
}

TEST_F(SocialSignUpJourneyTest, ANewUserJoinsWithFacebookThroughTheBrowser) {
    world->signUp("Bob");
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_TRUE(tapOn(localizedString("ROM_HOME_BUTTON_TITLE_FACEBOOK")));
    // The browser shows the dialog, posts its choice and is sent back to the program.
    ASSERT_NO_FATAL_FAILURE(continueOnFacebookAs("Continue as a new Facebook member"));
    EXPECT_EQ(browserAsked.size(), 1u);

    ASSERT_NO_FATAL_FAILURE(finishOnHome());
    expectMemberOf("facebook");
}

}  // namespace

// A network that cannot be reached, or is not configured, tells the person so.
TEST_F(SocialSignUpJourneyTest, ASignUpThatCannotReachItsNetworkSaysSo) {
    struct Case {
        const char* button;
        const char* key;
        std::string value;
    };
    const Case cases[] = {
        {"ROM_HOME_BUTTON_TITLE_TWITTER", "twitter.baseURL", testsupport::refusedURL() + "/"},
        {"ROM_HOME_BUTTON_TITLE_FACEBOOK", "facebook.appID", ""},
    };
    ASSERT_NO_FATAL_FAILURE(launch());
    for (const auto& [button, key, value] : cases) {
        foundation::Config::shared().set(key, value);
        ASSERT_TRUE(tapOn(localizedString(button))) << button;
        EXPECT_FALSE(errorShown().empty()) << button;
        advance(5);
    }
    EXPECT_TRUE(browserAsked.empty());
    EXPECT_FALSE(LRVAccountManager::currentAccount().isSNSUser());
}

namespace {

// A second member on the same desktop, on a sandbox of their own beside the first member's,
// whose program the desktop entry names: the browser's answer to the second member's sign-in
// reaches the program that asked, through the first member's program and the hand-off, and
// no printed line on the way carries a secret.
class SecondSandboxSignUpJourneyTest : public SocialSignUpJourneyTest {
  protected:
    void SetUp() override {
        SocialSignUpJourneyTest::SetUp();
        program = testsupport::buildOutput("lirvane");
        if (!std::filesystem::exists(program))
            GTEST_SKIP() << "build the lirvane target first: " << program;
        // The runtime folder of this desktop, for this process and the programs it starts.
        runtime_.emplace(directory_ / "runtime");
        // The first member's program, as scripts/run starts it on the default sandbox.
        firstHome = directory_ / "first";
        environment = testsupport::offlineEnvironment();
        environment.emplace_back("LIRVANE_KEYCHAIN_DIR", (directory_ / "first-keychain").string());
        environment.emplace_back("LIRVANE_FACEBOOK_APPID", "lirvanelocal");
        first = testsupport::ChildProcess::spawn(
            {program.string(), "--home", firstHome.string(), "--headless"}, environment);
        ASSERT_TRUE(first.waitForLine("lirvane: first frame after", &firstPrinted)) << firstPrinted;
        // This program, the second member's, listens for hand-offs as the program does.
        const std::string key = std::filesystem::absolute(foundation::Sandbox::home()).string();
        channel_ = kits::InstanceChannel::listen(key, [key](const std::string& url) {
            if (!kits::InstanceChannel::handToSignInOwner(url, key))
                ui::Application::sharedApplication().openURLFromOutside(url, std::nullopt);
        });
        ASSERT_TRUE(channel_);
        kits::PendingSignIns::shared().setOwnKey(key);
        printed_.emplace(directory_ / "printed.txt");
    }
    void TearDown() override {
        // What this process printed meanwhile, failures among it, is shown when the test fails.
        if (printed_) {
            const std::string here = printed_->stop();
            if (HasFailure())
                std::fprintf(stderr, "printed on the journey:\n%s\n", here.c_str());
        }
        channel_.reset();
        kits::PendingSignIns::shared().setOwnKey(std::nullopt);
        if (first.started())
            first.finish(SIGTERM);
        SocialSignUpJourneyTest::TearDown();
        runtime_.reset();
    }
    // What was printed on the journey: by the first member's program, by whatever else the
    // test started, and in this process (the local world, the second member's application).
    std::vector<localservicetest::Printed> printedOnTheJourney(
        std::vector<localservicetest::Printed> others) {
        const std::string here = printed_->stop();
        first.send(SIGTERM);
        firstPrinted += first.readAll();
        EXPECT_EQ(first.finish(), 0) << firstPrinted;
        others.push_back({"the first member's program", firstPrinted});
        others.push_back({"the local world and the second member's application", here});
        // And what the application logs in its sandbox: the kits' records, the crash log.
        std::error_code ec;
        for (const auto& entry :
             std::filesystem::recursive_directory_iterator(foundation::Sandbox::library(), ec)) {
            const auto name = entry.path().filename().string();
            if (!entry.is_regular_file() ||
                (entry.path().extension() != ".jsonl" && name != "log.txt"))
                continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            others.push_back({entry.path().string(), text.str()});
        }
        return others;
    }
    // The member's token with the service, which the sign-up gave the application.
    std::string serviceToken() {
        const std::int64_t member = LRVAccountManager::currentAccount().SNSIdentifier().value_or(0);
        return db().text("SELECT token FROM tokens WHERE member_id = ?", {member}).value_or("");
    }

    std::filesystem::path program;
    std::filesystem::path firstHome;
    testsupport::ChildProcess::Environment environment;
    testsupport::ChildProcess first;
    std::string firstPrinted;
    std::optional<testsupport::RuntimeFolder> runtime_;
    std::unique_ptr<kits::InstanceChannel> channel_;
    std::optional<localservicetest::PrintedLines> printed_;
};

TEST_F(SecondSandboxSignUpJourneyTest, FacebooksAnswerReachesTheProgramThatAsked) {
    world->signUp("Bob");
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_TRUE(tapOn(localizedString("ROM_HOME_BUTTON_TITLE_FACEBOOK")));
    std::string answer;
    ASSERT_NO_FATAL_FAILURE(answerOfFacebookDialog("Continue as a new Facebook member", &answer));

    // The browser hands the answer to the program the desktop entry names, on the first
    // member's sandbox, which hands it on to this one.
    auto handed = testsupport::ChildProcess::spawn(
        {program.string(), "--home", firstHome.string(), answer}, environment);
    const std::string handedPrinted = handed.readAll();
    EXPECT_EQ(handed.finish(), 0) << handedPrinted;
    EXPECT_NE(handedPrinted.find("lirvane: fblirvanelocal://authorize/?code=\u2026&"),
              std::string::npos)
        << handedPrinted;
    EXPECT_NE(handedPrinted.find("handed to the program that started its sign-in"),
              std::string::npos)
        << handedPrinted;
    ASSERT_NO_FATAL_FAILURE(confirmFacebookAccount());
    ASSERT_NO_FATAL_FAILURE(finishOnHome());
    expectMemberOf("facebook");

    std::vector<localservicetest::Secret> secrets;
    for (const char* name : {"code", "state"}) {
        const auto at = answer.find(std::string(name) + "=");
        ASSERT_NE(at, std::string::npos) << answer;
        const auto start = at + std::strlen(name) + 1;
        secrets.push_back({name, answer.substr(start, answer.find('&', start) - start)});
    }
    secrets.push_back({"the member's service token", serviceToken()});
    secrets.push_back(
        {"the member's Facebook token",
         db().text("SELECT token FROM network_sessions WHERE network = 'facebook'").value_or("")});
    localservicetest::expectNoSecretPrinted(
        printedOnTheJourney({{"the start the browser ran", handedPrinted}}), secrets);
}

// Twitter's page opens in the program that asked, which takes its answer itself: the first
// member's program, running beside it, neither sees nor takes it.
TEST_F(SecondSandboxSignUpJourneyTest, TwittersAnswerStaysInTheProgramThatAsked) {
    world->signUp("Bob");
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_TRUE(tapOn(localizedString("ROM_HOME_BUTTON_TITLE_TWITTER")));
    std::string requestToken;
    std::string verifier;
    ASSERT_NO_FATAL_FAILURE(
        authorizeOnTwitterAs("Authorize app as a new Twitter member", &requestToken, &verifier));
    ASSERT_NO_FATAL_FAILURE(finishOnHome());
    expectMemberOf("twitter");
    EXPECT_TRUE(browserAsked.empty()) << browserAsked.front();

    localservicetest::expectNoSecretPrinted(
        printedOnTheJourney({}),
        {{"oauth_token (the request's)", requestToken},
         {"oauth_verifier", verifier},
         {"oauth_token",
          db().text("SELECT token FROM network_sessions WHERE network = 'twitter'").value_or("")},
         {"oauth_token_secret",
          db().text("SELECT secret FROM network_sessions WHERE network = 'twitter'").value_or("")},
         {"the member's service token", serviceToken()}});
}

}  // namespace
