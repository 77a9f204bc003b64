// The local service's shops: product lists, point spending and the apply-by-mail address.

#include <gtest/gtest.h>

#include "LocalServiceTestSupport.h"
#include "ServiceFixture.h"

namespace {

using localservicetest::Answer;
using localservicetest::Harness;

// The tests work on the fixture's world and sign up their own shop and members in it.
class LocalServiceShopTest : public localservicetest::ServiceFixture {
  protected:
    // Sets the balance, it does not add to it: whatever the member had before, exactly this many
    // points remain. The value is written straight to the database, past the routes by which
    // points are earned.
    void givePoints(std::int64_t member, int points) {
        world->service->world().db().run("UPDATE members SET points = ? WHERE id = ?",
                                         {std::int64_t(points), member});
    }
};

TEST_F(LocalServiceShopTest, ListsSpendingAndTheWallpaperArchive) {
    // A plain sign-up is enough here: the product list is served for this member without making it
    // a seller first.
    auto shop = world->signUp("Shop");
    auto member = world->signUp("Alice");
    std::string seller = std::to_string(shop.identifier);
    Answer list = world->get("/ridds/getProductList/v2/" + member.token + "/" + seller + "/en/1");
    ASSERT_TRUE(list.ok()) << list.body;
    // All four products fit on page 1, so hasNext is 0 and page 2, asked for below, has an empty
    // list.
    ASSERT_EQ(list.json["productItems"].size(), 4u);
    EXPECT_EQ(list.json["hasNext"], 0);
    EXPECT_TRUE(list.json.contains("point"));
    Answer guest = world->get("/ridds/getProductList/v2r/" + seller + "/ja/1");
    ASSERT_TRUE(guest.ok()) << guest.body;
    // A guest has no balance, so the key is absent rather than 0.
    EXPECT_FALSE(guest.json.contains("point"));
    EXPECT_TRUE(
        world->get("/ridds/getProductList/v2r/" + seller + "/ja/2").json["productItems"].empty());

    // A product's identifier is the seller's identifier, a hyphen and the kind: a shop with
    // identifier 5 sells "5-wallpaper".
    std::string wallpaper = seller + "-wallpaper";
    Answer state = world->get("/rewards/checkState/v1/" + member.token + "/" + wallpaper);
    // The status values as these tests see them: 0 before a purchase the balance covers, 1 once it
    // is done, 2 when points are short.
    EXPECT_EQ(state.json["purchaseStatus"], 2) << "no points yet";
    givePoints(member.identifier, 120);
    Answer bought = world->post("/rewards/purchase/v1", {{"token", member.token},
                                                         {"uuid", member.uuid},
                                                         {"transactionId", ""},
                                                         {"productId", wallpaper}});
    ASSERT_TRUE(bought.ok()) << bought.body;
    EXPECT_EQ(bought.json["purchaseStatus"], 1);
    // 120 points less the wallpaper's 50 leave 70. The lottery entry below relies on this
    // remainder.
    EXPECT_EQ(bought.json["point"], 70);
    std::string contents = bought.json["contentsUrl"];
    // The contents address is a full URL, and the harness wants a path, so everything before
    // "/shop-contents/" is dropped.
    Answer zip = world->get(contents.substr(contents.find("/shop-contents/")));
    EXPECT_EQ(zip.status, 200);
    // A ZIP archive begins with the letters PK.
    EXPECT_EQ(zip.body.substr(0, 2), "PK");

    Answer entry = world->post("/rewards/subscribe/v1", {{"token", member.token},
                                                         {"uuid", member.uuid},
                                                         {"transactionId", ""},
                                                         {"productId", seller + "-lottery"},
                                                         {"subscribeCount", 1}});
    // The lottery costs 100, as the next test shows, so the 70 left over do not cover it.
    EXPECT_EQ(entry.json["subscribeStatus"], 2) << "70 points are not enough";
}

// A balance of exactly the price buys the product and enters the lottery.
TEST_F(LocalServiceShopTest, ABalanceOfExactlyThePriceIsEnough) {
    auto shop = world->signUp("Shop");
    auto member = world->signUp("Alice");
    const std::string seller = std::to_string(shop.identifier);
    // The kind completes the product's identifier, the price is the balance given beforehand, and
    // the status is the key that both the state and the spending answer use for this kind.
    struct Case {
        const char* kind;
        int price;
        const char* path;
        const char* status;
    };
    // The edge where a "greater than" in place of "at least" would go wrong: 200 points for a
    // filter of 200, 100 for a lottery entry of 100.
    for (const Case& c : {Case{"filter", 200, "/rewards/purchase/v1", "purchaseStatus"},
                          Case{"lottery", 100, "/rewards/subscribe/v1", "subscribeStatus"}}) {
        SCOPED_TRACE(c.kind);
        // Sets the balance anew each round, so the second case does not depend on what the first
        // left behind.
        givePoints(member.identifier, c.price);
        const std::string product = seller + "-" + c.kind;
        Answer state = world->get("/rewards/checkState/v1/" + member.token + "/" + product);
        ASSERT_TRUE(state.ok()) << state.body;
        EXPECT_EQ(state.json[c.status], 0) << "no shortage";
        // One form serves both routes, so the purchase is sent a subscribeCount too.
        Answer spent = world->post(c.path, {{"token", member.token},
                                            {"uuid", member.uuid},
                                            {"transactionId", ""},
                                            {"productId", product},
                                            {"subscribeCount", 1}});
        ASSERT_TRUE(spent.ok()) << spent.body;
        EXPECT_EQ(spent.json[c.status], 1);
        // The whole balance is spent: price minus price is 0.
        EXPECT_EQ(spent.json["point"], 0);
    }
}

TEST_F(LocalServiceShopTest, QuestionnaireSubscriptionAndTokenAddress) {
    auto shop = world->signUp("Shop");
    auto member = world->signUp("Alice");
    std::string product = std::to_string(shop.identifier) + "-questionnaire";
    // The member was given no points, so answering a questionnaire must not need any.
    ASSERT_TRUE(
        world->post("/ridds/subscribe/v1", {{"token", member.token}, {"productId", product}}).ok());
    Answer list = world->get("/ridds/getProductList/v2/" + member.token + "/" +
                             std::to_string(shop.identifier) + "/en/1");
    // The questionnaire is the last of the four products, at index 3. A changed product order
    // would have to be followed here.
    EXPECT_EQ(list.json["productItems"][3]["subscribe"], 1);
    Answer address =
        world->post("/ridds/generateEmail/v1", {{"token", member.token},
                                                {"locale", "en"},
                                                {"shopUserIdentifier", shop.identifier},
                                                {"productId", product}});
    ASSERT_TRUE(address.ok()) << address.body;
    EXPECT_NE(std::string(address.json["tokenEmail"]).find('@'), std::string::npos);
    // The identifier has the right form, but no member 999999 has signed up to be its shop.
    EXPECT_FALSE(world
                     ->post("/ridds/subscribe/v1",
                            {{"token", member.token}, {"productId", "999999-questionnaire"}})
                     .ok());
}

TEST_F(LocalServiceShopTest, AMailToTheTokenAddressGivesTheMailLink) {
    auto shop = world->signUp("Shop");
    auto member = world->signUp("Alice");
    std::string product = std::to_string(shop.identifier) + "-questionnaire";
    // The address is made for one member, shop and product. The mail carries none of them, yet the
    // link it yields names all three, so the address alone has to lead back to them.
    Answer address =
        world->post("/ridds/generateEmail/v1", {{"token", member.token},
                                                {"locale", "en"},
                                                {"shopUserIdentifier", shop.identifier},
                                                {"productId", product}});
    ASSERT_TRUE(address.ok()) << address.body;
    const std::string to = address.json["tokenEmail"];

    // Two mails that must yield no link: one to an address the service never gave out, and one
    // whose sender is not a mail address.
    EXPECT_FALSE(world
                     ->post("/dev/shopMail/v1",
                            {{"to", "nobody@mail.example"}, {"from", "alice@example.com"}})
                     .ok());
    EXPECT_FALSE(world->post("/dev/shopMail/v1", {{"to", to}, {"from", "alice"}}).ok());

    Answer mail = world->post("/dev/shopMail/v1", {{"to", to}, {"from", "alice@example.com"}});
    ASSERT_TRUE(mail.ok()) << mail.body;
    const std::string link = mail.json["mailLink"];
    const std::string prefix = "lirvane://maillink/";
    ASSERT_EQ(link.rfind(prefix, 0), 0u) << link;
    const std::string token = link.substr(prefix.size(), link.find('?') - prefix.size());
    // The parameters are compared as one string, so their order counts as well as their values.
    EXPECT_NE(link.find("?id=" + std::to_string(member.identifier) + "&targetId=" +
                        std::to_string(shop.identifier) + "&productId=" + product + "&expire=0"),
              std::string::npos)
        << link;

    // The link acts for the member it was mailed to only: another member who read it sets
    // nothing, and leaves it good for its owner.
    auto other = world->signUp("Mallory");
    Answer taken =
        world->post("/ridds/registerEmail/v1",
                    {{"token", other.token}, {"emailToken", token}, {"password", "secret1"}});
    EXPECT_EQ(taken.errorCode(), "err.138") << taken.body;
    // Counts over the whole table, so neither the owner nor the other member may have gained the
    // address or a password. A query without a result gives -1, which cannot pass for the expected
    // 0.
    EXPECT_EQ(world->service->world()
                  .db()
                  .integer("SELECT COUNT(*) FROM members WHERE email = 'alice@example.com' OR "
                           "password_hash IS NOT NULL")
                  .value_or(-1),
              0);

    // The link's token names the address, and a password makes it the member's.
    Answer email = world->get("/ridds/getEmail/v1/" + member.token + "/" + token);
    ASSERT_TRUE(email.ok()) << email.body;
    EXPECT_EQ(email.json["email"], "alice@example.com");
    Answer registered =
        world->post("/ridds/registerEmail/v1",
                    {{"token", member.token}, {"emailToken", token}, {"password", "secret1"}});
    ASSERT_TRUE(registered.ok()) << registered.body;
    EXPECT_EQ(registered.json["valid"], 1);
    // The registration is read back through another route, to see that it was stored and not
    // merely answered.
    Answer status = world->get("/ridds/getStatus/v1/" + member.token);
    EXPECT_EQ(status.json["emailStatus"], 1) << status.body;
}

}  // namespace

namespace {

// A seller's user carries the address of its applicant guidelines, which the service serves
// in the language asked for; other members have none, and no page is served for them.
TEST_F(LocalServiceShopTest, ASellersGuidelinesAreServedWhereItsUserSays) {
    auto shop = world->signUp("Corner Shop");
    auto member = world->signUp("Alice");
    // A sign-up gives a plain member, and this type makes it a seller. It has to be set before the
    // user is read, since the guidelines address appears for sellers only.
    world->service->world().db().run("UPDATE members SET user_type = 3 WHERE id = ?",
                                     {shop.identifier});
    const std::string base = world->service->baseURL();
    const std::string seller = std::to_string(shop.identifier);
    Answer user = world->get("/accounts/get/v3/" + member.token + "/" + seller);
    ASSERT_TRUE(user.ok()) << user.body;
    EXPECT_EQ(user.json["account"]["shopPremiumsUrl"], base + "/shops/" + seller + "/premiums");
    // The guest's route gives the same address as the member's.
    Answer guest = world->get("/accounts/get/v3r/" + seller);
    EXPECT_EQ(guest.json["account"]["shopPremiumsUrl"], base + "/shops/" + seller + "/premiums");
    Answer plain = world->get("/accounts/get/v3r/" + std::to_string(member.identifier));
    ASSERT_TRUE(plain.ok()) << plain.body;
    // The key itself is missing for a plain member, not present with an empty value.
    EXPECT_FALSE(plain.json["account"].contains("shopPremiumsUrl"));

    // The path is a std::string because it is put together from identifiers at run time. The
    // heading is any text the body must contain, for a refused page too.
    struct Case {
        std::string path;
        int status;
        const char* heading;
    };
    // Only "ja" gives the Japanese page: an unknown language and a missing one both fall back to
    // English. The 404 cases are a member who is no seller, an identifier nobody has, and one that
    // is not a number.
    const Case pages[] = {
        {"/shops/" + seller + "/premiums?locale=en", 200, "<h2>Applicant guidelines</h2>"},
        {"/shops/" + seller + "/premiums?locale=fr", 200, "<h2>Applicant guidelines</h2>"},
        {"/shops/" + seller + "/premiums", 200, "<h2>Applicant guidelines</h2>"},
        {"/shops/" + seller + "/premiums?locale=ja", 200, "<h2>応募要項</h2>"},
        {"/shops/" + std::to_string(member.identifier) + "/premiums?locale=en", 404, "Not found"},
        {"/shops/999999/premiums", 404, "Not found"},
        {"/shops/x1/premiums", 404, "Not found"},
    };
    for (const auto& page : pages) {
        Answer answer = world->get(page.path);
        EXPECT_EQ(answer.status, page.status) << page.path;
        // Holds for the refusals as well: a 404 is an HTML page here, too.
        EXPECT_EQ(answer.contentType, "text/html; charset=utf-8") << page.path;
        EXPECT_NE(answer.body.find(page.heading), std::string::npos) << answer.body;
        // The shop's name belongs to the served guidelines only, so it is not looked for on the
        // refused pages.
        if (page.status == 200) {
            EXPECT_NE(answer.body.find("<p><b>Corner Shop</b></p>"), std::string::npos)
                << answer.body;
        }
    }
}

}  // namespace
