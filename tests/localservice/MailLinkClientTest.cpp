// The mail-link client against the local service: identification, password and address
// changes, the reset mail and the link information, with the credentials the service
// deciphers under the member's emergency token.

#include <gtest/gtest.h>

#include "LocalServiceTestSupport.h"
#include "PasswordHash.h"
#include "app/account/MailLinkDataManager.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVUserAccount.h"
#include "app/shell/AccountPortAdapters.h"
#include "app/support/ErrorManager.h"
#include "platform/foundation/RunLoop.h"

namespace {

// The requests as the member of the moment makes them.
MailLinkDataManager mailLinkOfTheMember() {
    return MailLinkDataManager(AccountPortAdapters::make());
}

using localservicetest::Harness;

// SetUp() starts a local service, signs Alice up through the application's own account manager and
// writes her confirmed address and password into the database. The tests then call
// MailLinkDataManager as the application does; run() turns its two callbacks into one Result by
// running the loop until either has fired. What the service did is read from the answers and from
// the number of files in the outbox.
class MailLinkClientTest : public testsupport::Fixture {
  protected:
    void SetUp() override {
        testsupport::Fixture::SetUp();
        directory_ = testsupport::makeTemporaryFolder("maillink-client");
        world = std::make_unique<Harness>(directory_);
        world->serveTheApplication();
        bool done = false;
        // Both callbacks set done, so a failed sign-up ends the wait at once with its description
        // instead of running into the time limit.
        LRVAccountManager::signUpROMToSNSWithDisplayName(
            "Alice", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
            std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
            [&] { done = true; },
            [&](const foundation::Error& error) {
                ADD_FAILURE() << error.description();
                done = true;
            });
        ASSERT_TRUE(runUntil([&] { return done; }));
        // The identifier exists only once the sign-up has completed, so it is read after the wait;
        // the statement below and the tests address Alice's row by it.
        member_ = *LRVAccountManager::currentAccount().SNSIdentifier();
        // The member has confirmed "alice@example.com" and set a password.
        db().run("UPDATE members SET email = ?, email_verified = 1, password_hash = ? WHERE id = ?",
                 {"alice@example.com", localservice::PasswordHash::make("first-pass"), member_});
    }
    void TearDown() override {
        // The reverse of SetUp(): the service goes first, since its database and outbox live in
        // directory_, then the folder, then the base fixture.
        world.reset();
        std::filesystem::remove_all(directory_);
        testsupport::Fixture::TearDown();
    }

    localservice::Database& db() { return world->service->world().db(); }

    // One of the two is set once a callback has fired. Both stay empty if the wait ran out, so
    // tests check for a value before they dereference it.
    struct Result {
        std::optional<Json> answer;
        std::optional<foundation::Error> error;
    };
    using Send = std::function<void(MailLinkDataManager::Complete, MailLinkDataManager::Failure)>;
    // send receives the two callbacks and starts the request. The callbacks write to locals of
    // this method by reference, which is why it waits here for one of them before returning.
    Result run(const Send& send) {
        Result result;
        bool done = false;
        send(
            [&](const Json& answer) {
                result.answer = answer;
                done = true;
            },
            [&](const foundation::Error& error) {
                result.error = error;
                done = true;
            });
        // Not fatal, because the method returns a value; after a timeout the caller's own check on
        // the empty Result fails too.
        EXPECT_TRUE(runUntil([&] { return done; }));
        return result;
    }
    Result identify(const std::string& name, const std::string& password) {
        // The lambda is generic so that it need not spell out the callback types; Send fixes them.
        return run([&](auto c, auto f) {
            mailLinkOfTheMember().confirmMailWithUsernmae(name, password, c, f);
        });
    }
    std::size_t mails() const {
        auto folder = directory_ / "outbox";
        // A default-constructed iterator marks the end, so the distance is the number of entries.
        // The folder has to exist, as the iterator's constructor throws otherwise.
        return std::distance(std::filesystem::directory_iterator(folder),
                             std::filesystem::directory_iterator());
    }

    std::filesystem::path directory_;
    std::unique_ptr<Harness> world;
    std::int64_t member_ = 0;
};

TEST_F(MailLinkClientTest, IdentificationByAddressOrPublicIDAndPassword) {
    // The public ID is given to the member who already has the address, so both names in the cases
    // below lead to the same row and password.
    db().run("UPDATE members SET lirvane_id = 'alice_1' WHERE id = ?", {member_});
    struct Case {
        const char* name;
        const char* password;
        bool identified;
    };
    // The refused cases each break one thing: a wrong password for a known address, a right
    // password under an unknown address, and an empty password.
    const Case cases[] = {
        {"alice@example.com", "first-pass", true},  {"alice_1", "first-pass", true},
        {"alice@example.com", "wrong-pass", false}, {"bob@example.com", "first-pass", false},
        {"alice@example.com", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " / " + c.password);
        Result result = identify(c.name, c.password);
        EXPECT_EQ(result.answer.has_value(), c.identified);
        if (!c.identified) {
            // Fatal, since the next line dereferences the error. A refusal has to arrive through
            // the failure callback with a code above zero, not as an answer.
            ASSERT_TRUE(result.error);
            EXPECT_GT(ErrorManager::getErrorCode(*result.error), 0);
        }
    }
}

TEST_F(MailLinkClientTest, PasswordChangeThenIdentificationWithTheNewPassword) {
    Result changed = run([](auto c, auto f) {
        mailLinkOfTheMember().changePassword("second-pass", "alice@example.com", c, f);
    });
    ASSERT_TRUE(changed.answer);
    // An answer alone does not mean success: the body carries its own result, which has to be true
    // as well.
    EXPECT_TRUE(foundation::json::boolFromValue(foundation::json::get(*changed.answer, "result")));
    EXPECT_TRUE(identify("alice@example.com", "second-pass").answer);
    // The first password has to stop working; checking only the new one would also pass if both
    // were accepted.
    EXPECT_TRUE(identify("alice@example.com", "first-pass").error);
}

TEST_F(MailLinkClientTest, AddressChangeAndResetWriteTheirMails) {
    // The tests compare with this count rather than with a fixed number, so mails already in the
    // outbox do not matter.
    std::size_t before = mails();
    Result edited = run(
        [](auto c, auto f) { mailLinkOfTheMember().sendEditEmail("alice2@example.com", c, f); });
    ASSERT_TRUE(edited.answer);
    EXPECT_TRUE(foundation::json::boolFromValue(foundation::json::get(*edited.answer, "result")));
    EXPECT_EQ(mails(), before + 1);

    Result reset = run([](auto c, auto f) {
        MailLinkDataManager::setupPasswordWithEmailAddress("alice@example.com", c, f);
    });
    ASSERT_TRUE(reset.answer);
    EXPECT_TRUE(foundation::json::boolFromValue(foundation::json::get(*reset.answer, "result")));
    EXPECT_EQ(mails(), before + 2);
}

TEST_F(MailLinkClientTest, LinkInformationNamesTheMember) {
    Result info =
        run([](auto c, auto f) { mailLinkOfTheMember().getAccountSyncInfoWithComplete(c, f); });
    ASSERT_TRUE(info.answer);
    // The name is the one given at the sign-up in SetUp(), so the answer is about the signed-in
    // member.
    EXPECT_EQ(foundation::json::string(*info.answer, "displayName"), "Alice");
}

}  // namespace

namespace {

// The site's pages in the local world: the home page the online check reads and the terms
// with the two links the application handles itself.
TEST(LocalServiceSiteTest, HomeAndTermsPages) {
    auto directory = testsupport::makeTemporaryFolder("localservice-site");
    {
        // The inner block ends the service's life before its folder is removed below.
        Harness world(directory);
        auto home = world.get("/");
        EXPECT_EQ(home.status, 200);
        EXPECT_NE(home.contentType.find("text/html"), std::string::npos);
        auto terms = world.get("/sp_terms.html");
        EXPECT_EQ(terms.status, 200);
        // The links are compared as literal text, quotes included, so writing the same link with
        // single quotes in the page would fail here.
        for (const char* marker : {"href=\"#showpolicy\"", "href=\"#accountRefresh\""})
            EXPECT_NE(terms.body.find(marker), std::string::npos) << marker;
    }
    std::filesystem::remove_all(directory);
}

}  // namespace

namespace {

TEST(LocalServiceSiteTest, TheExampleUsersOfTheSettingsHaveTheirPictures) {
    auto directory = testsupport::makeTemporaryFolder("localservice-rom");
    {
        Harness world(directory);
        auto settings = world.get("/lirvane-settings/JSON/ios/application_v2.json");
        ASSERT_EQ(settings.status, 200);
        const Json* list = foundation::json::get(settings.json, "romNoticeCelebrities");
        ASSERT_TRUE(foundation::json::isArray(list));
        // Fatal, like the checks above it: with an empty list the loop would check nothing and the
        // test would pass.
        ASSERT_EQ(list->size(), 3u);
        for (const auto& entry : *list) {
            for (const char* key : {"userImageURL", "postImageURL"}) {
                std::string url = foundation::json::string(entry, key);
                // The settings hold absolute URLs, while world.get() takes a path, so the length
                // of the base URL is cut from the front. std::string::substr throws if the URL is
                // shorter than that.
                auto path = url.substr(world.service->baseURL().size());
                auto picture = world.get(path);
                EXPECT_EQ(picture.status, 200) << path;
                EXPECT_EQ(picture.contentType, "image/png") << path;
                // A PNG file begins with the byte 0x89 followed by the letters PNG, hence the
                // comparison from the second byte. It catches a body that is no picture despite
                // its content type.
                EXPECT_EQ(picture.body.substr(1, 3), "PNG") << path;
            }
        }
        EXPECT_EQ(world.get("/rom-examples/9-icon.png").status, 404);
        // %2F is an encoded slash, so the decoded name would be ../x, a step out of the picture
        // folder. It has to be answered like an unknown picture.
        EXPECT_EQ(world.get("/rom-examples/..%2Fx").status, 404);
    }
    std::filesystem::remove_all(directory);
}

}  // namespace
