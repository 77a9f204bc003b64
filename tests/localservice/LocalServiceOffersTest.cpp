// The local service's point offers: pages, collecting, achieving by visiting an offer's
// page, installed-app reports, and points that the shop then spends.

#include <gtest/gtest.h>

#include "LocalServiceTestSupport.h"
#include "ServiceFixture.h"

namespace {

using localservicetest::Answer;
using localservicetest::Harness;

// Each test starts from the fixture's `world` and asks it as a signed-in member: listPath only
// builds a path for the caller to fetch, while grant sends its request and hands back the answer
// unchecked, so that a refusal can be tested as easily as a success.
class LocalServiceOffersTest : public localservicetest::ServiceFixture {
  protected:
    // Pages are asked for from 1.
    std::string listPath(const std::string& token, const std::string& uuid, int page) {
        return "/rewards/getPointGrantItemList/v1/" + token + "/" + uuid + "/en/8.001000/" +
               std::to_string(page);
    }
    Answer grant(const localservicetest::Member& member, const std::string& offer) {
        return world->post(
            "/rewards/grantPoint/v1",
            {{"token", member.token}, {"uuid", member.uuid}, {"pointGrantId", offer}});
    }
};

// One balance runs through the whole test, so the order of the steps matters: 0 at first, 200
// after "welcome", 300 after "survey", 100 after the purchase.
TEST_F(LocalServiceOffersTest, PagesCollectingAndSpending) {
    auto member = world->signUp("Alice");
    Answer first = world->get(listPath(member.token, member.uuid, 1));
    ASSERT_TRUE(first.ok()) << first.body;
    EXPECT_EQ(first.json["hasNext"], 1);
    EXPECT_EQ(first.json["point"], 0);
    // An assertion that stops the test, because items 1 and 2 of this page are read below.
    ASSERT_EQ(first.json["pointItems"].size(), 4u);
    EXPECT_EQ(first.json["pointItems"][1]["pointGrantType"], 0);
    EXPECT_EQ(first.json["pointItems"][1]["urlScheme"], "lirvanepuzzle://");
    Answer second = world->get(listPath(member.token, member.uuid, 2));
    EXPECT_EQ(second.json["hasNext"], 0);
    EXPECT_EQ(second.json["pointItems"].size(), 2u);

    Answer achieved = world->get("/rewards/getAchievedPointGrantIdList/v1/" + member.token);
    EXPECT_EQ(achieved.json["pointGrantIds"], Json::array({"welcome"}));
    // Has to come before the visit below, which makes the same request succeed.
    EXPECT_FALSE(grant(member, "survey").ok()) << "not done yet";
    // Visiting the offer's page does it.
    std::string url = first.json["pointItems"][2]["url"];
    // The offer's url is absolute and world->get takes a path, so everything before "/offers/" is
    // cut off.
    EXPECT_EQ(world->get(url.substr(url.find("/offers/"))).status, 200);
    Answer collected = grant(member, "welcome");
    ASSERT_TRUE(collected.ok()) << collected.body;
    EXPECT_EQ(collected.json["point"], 200);
    ASSERT_TRUE(grant(member, "survey").ok());
    EXPECT_FALSE(grant(member, "welcome").ok()) << "once only";
    Answer state = world->get("/rewards/getPointGrantItemState/v1/" + member.token + "/" +
                              member.uuid + "/en/8.001000/survey");
    // The 200 of "welcome" and 100 for this offer; the refused second "welcome" added nothing.
    EXPECT_EQ(state.json["point"], 300);
    EXPECT_EQ(state.json["pointGetStatus"], 1);

    // An application already installed earns nothing.
    ASSERT_TRUE(world
                    ->post("/rewards/setInstalledApps/v1", {{"token", member.token},
                                                            {"uuid", member.uuid},
                                                            {"pointGrantIds", "game-install,x"}})
                    .ok());
    EXPECT_FALSE(grant(member, "game-install").ok());

    // The points are the shop's.
    auto shop = world->signUp("Shop");
    // The product is named after the account selling it, identifier first and then "-filter", so
    // "Shop" has to sign up before the purchase.
    Answer spent = world->post("/rewards/purchase/v1",
                               {{"token", member.token},
                                {"uuid", member.uuid},
                                {"transactionId", ""},
                                {"productId", std::to_string(shop.identifier) + "-filter"}});
    ASSERT_TRUE(spent.ok()) << spent.body;
    // Still 300, so the refused "game-install" added nothing; the filter then takes 200.
    EXPECT_EQ(spent.json["previousPoint"], 300);
    EXPECT_EQ(spent.json["point"], 100);
}

}  // namespace
