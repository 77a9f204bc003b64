// The account settings' requests on the local service: the mail magazine, the shop status,
// the account refresh and the logout.

#include <gtest/gtest.h>

#include "LocalServiceTestSupport.h"
#include "ServiceFixture.h"
#include "support/TestFixture.h"

namespace {

using localservicetest::Answer;
using localservicetest::Harness;
using localservicetest::Member;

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
    Answer out =
        world->post("/accounts/logout/v1/", {{"token", member.token}, {"uuid", member.uuid}});
    EXPECT_TRUE(out.ok()) << out.body;
    Answer again =
        world->post("/accounts/logout/v1/", {{"token", member.token}, {"uuid", member.uuid}});
    EXPECT_FALSE(again.ok());
    EXPECT_EQ(again.errorCode(), "err.108");
}

}  // namespace
