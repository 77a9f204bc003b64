// The account settings' requests on the local service: the mail magazine, the shop status,
// the account refresh and the logout.

#include <stdexcept>

#include <gtest/gtest.h>

#include "Database.h"
#include "LocalServiceTestSupport.h"
#include "ServiceFixture.h"
#include "support/TestFixture.h"

namespace {

using localservicetest::Answer;
using localservicetest::Harness;
using localservicetest::Member;

// Exercises the account settings over the service's API and, where an answer alone would not prove
// enough, reads the world's database directly. The tests sign members up, send a change with the
// member's token, then read the state back to see that an accepted change was kept and a refused
// one left no trace. One test leaves the API aside and tries the database's transactions on a
// table of its own, the mechanism by which partial writes are undone.
class LocalServiceAccountSettingsTest : public localservicetest::ServiceFixture {};

TEST_F(LocalServiceAccountSettingsTest, TheMailMagazineTakesHOr0AndReadsBack) {
    Member member = world->signUp("Mia");
    Answer read = world->get("/ridds/getMmStatus/v1/" + member.token);
    ASSERT_TRUE(read.ok()) << read.body;
    EXPECT_EQ(read.json.value("lirvaneMmKbn", ""), "0");
    struct Case {
        const char* sent;
        bool accepted;
        const char* stored;
    } cases[] = {{"H", true, "H"}, {"T", false, "H"}, {"", false, "H"}, {"0", true, "0"}};
    // The cases run in order on one member, so each stored value depends on those before it: "H"
    // is kept, the refused "T" and the empty value leave "H" standing, and "0" then replaces it.
    for (const auto& c : cases) {
        Answer written = world->post("/ridds/setMmStatus/v1",
                                     {{"token", member.token}, {"lirvaneMmKbn", c.sent}});
        EXPECT_EQ(written.ok(), c.accepted) << c.sent;
        if (c.accepted) {
            EXPECT_EQ(written.json.value("lirvaneMmKbn", ""), c.sent);
        }
        read = world->get("/ridds/getMmStatus/v1/" + member.token);
        EXPECT_EQ(read.json.value("lirvaneMmKbn", ""), c.stored) << c.sent;
    }
    // Another member's token is no way in.
    EXPECT_FALSE(world->get("/ridds/getMmStatus/v1/not-a-token").ok());
}

TEST_F(LocalServiceAccountSettingsTest, TheShopStatusAndTheLinksOfANewMember) {
    Member member = world->signUp("Mia");
    Answer status = world->get("/ridds/getStatus/v1/" + member.token);
    ASSERT_TRUE(status.ok()) << status.body;
    // The default of -1 keeps an absent field from passing for the 0 that a new member must have.
    EXPECT_EQ(foundation::json::integer(status.json, "emailStatus", -1), 0);
    EXPECT_EQ(foundation::json::integer(status.json, "questionnaireStatus", -1), 0);
    Answer links = world->get("/accounts/getLinkid/v1/" + member.token);
    ASSERT_TRUE(links.ok()) << links.body;
    EXPECT_EQ(links.json.value("displayName", ""), "Mia");
}

TEST_F(LocalServiceAccountSettingsTest, TheRefreshTakesAReasonAndTheLogoutHappensOnce) {
    Member member = world->signUp("Mia");
    Answer refreshed = world->del("/accounts/reflesh/v1",
                                  {{"token", member.token}, {"uuid", member.uuid}, {"reason", 3}});
    EXPECT_TRUE(refreshed.ok()) << refreshed.body;
    // This works with the token from the sign-up, so the refresh before it has not made that token
    // useless. The path's closing slash is accepted although the route is listed without one.
    Answer out =
        world->post("/accounts/logout/v1/", {{"token", member.token}, {"uuid", member.uuid}});
    EXPECT_TRUE(out.ok()) << out.body;
    Answer again =
        world->post("/accounts/logout/v1/", {{"token", member.token}, {"uuid", member.uuid}});
    EXPECT_FALSE(again.ok());
    // The same code is given for a device that belongs to someone else: after the first logout
    // this one is no longer the member's.
    EXPECT_EQ(again.errorCode(), "err.108");
}

// A request that fails after it has written leaves nothing of what it wrote.
TEST_F(LocalServiceAccountSettingsTest, ASettingsUpdateThatFailsPartWayChangesNothing) {
    Member member = world->signUp("Mia");
    auto& db = world->service->world().db();
    ASSERT_TRUE(
        world->post("/settings/update/v2", {{"token", member.token}, {"lirvaneId", "mia_1"}}).ok());
    // The name alone would be accepted, as "mia_1" was; the push setting is what gets the request
    // refused. Both travel together, so the name must not be changed either.
    Answer refused =
        world->post("/settings/update/v2",
                    {{"token", member.token}, {"lirvaneId", "mia_2"}, {"pushLikeType", "often"}});
    EXPECT_FALSE(refused.ok());
    // Looks at the row itself as well as at the API's answer below. The comparison with an
    // optional also fails if the row is gone.
    EXPECT_EQ(db.text("SELECT lirvane_id FROM members WHERE id = ?", {member.identifier}),
              std::optional<std::string>("mia_1"));
    Answer settings = world->get("/settings/get/v1/" + member.token);
    ASSERT_TRUE(settings.ok()) << settings.body;
    EXPECT_EQ(settings.json["settings"].value("lirvaneId", ""), "mia_1");
}

// The database's own transactions: what a failed one wrote is gone, an inner one that fails
// takes the outer one with it, and the connection goes on.
TEST_F(LocalServiceAccountSettingsTest, AFailedTransactionRollsBackWhatItWrote) {
    auto& db = world->service->world().db();
    // Created outside any transaction, so the rollbacks below undo the rows and not the table.
    db.script("CREATE TABLE scratch(value INTEGER)");
    auto count = [&] { return db.integer("SELECT COUNT(*) FROM scratch").value_or(-1); };
    // The exception must come out of transaction() with its type intact, so that the caller learns
    // of the failure after the rollback.
    EXPECT_THROW(db.transaction([&] {
        db.run("INSERT INTO scratch(value) VALUES(1)");
        throw std::runtime_error("after the write");
    }),
                 std::runtime_error);
    EXPECT_EQ(count(), 0);
    // The inner failure is not caught by the outer function, so it passes through both levels.
    // Neither 2 nor 3 may remain, although 2 was written before the inner transaction began.
    EXPECT_THROW(db.transaction([&] {
        db.run("INSERT INTO scratch(value) VALUES(2)");
        db.transaction([&] {
            db.run("INSERT INTO scratch(value) VALUES(3)");
            throw std::runtime_error("inside");
        });
    }),
                 std::runtime_error);
    EXPECT_EQ(count(), 0);
    db.transaction([&] { db.run("INSERT INTO scratch(value) VALUES(4)"); });
    // Exactly one row: the value 4 was kept, and nothing from the failed attempts came back with
    // it.
    EXPECT_EQ(count(), 1);
}

// A member's token logs out only the member's own devices.
TEST_F(LocalServiceAccountSettingsTest, AMemberCannotLogOutAnotherMembersDevice) {
    Member alice = world->signUp("Alice");
    Member bob = world->signUp("Bob");
    auto& db = world->service->world().db();
    auto deviceMember = [&](const std::string& uuid) {
        return db.integer("SELECT member_id FROM devices WHERE uuid = ?", {uuid});
    };
    // Makes sure the sign-up tied the device to Alice; otherwise the later check that it is still
    // hers would prove nothing.
    ASSERT_EQ(deviceMember(alice.uuid), alice.identifier);
    // Bob's token is valid and Alice's device exists, so it is the pairing of the two that must be
    // refused.
    Answer out = world->post("/accounts/logout/v1/", {{"token", bob.token}, {"uuid", alice.uuid}});
    EXPECT_FALSE(out.ok());
    EXPECT_EQ(out.errorCode(), "err.108");
    EXPECT_EQ(deviceMember(alice.uuid), alice.identifier);
    EXPECT_EQ(deviceMember(bob.uuid), bob.identifier);
    EXPECT_TRUE(world->get("/settings/get/v1/" + alice.token).ok()) << "Alice is still in";
}

}  // namespace
