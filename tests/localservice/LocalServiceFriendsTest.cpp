// The friend search's contacts road on the local service: digests uploaded by a device
// without a token, members found by the digests of their verified numbers.

#include <gtest/gtest.h>

#include <tuple>

#include "LocalServiceTestSupport.h"
#include "ServiceFixture.h"
#include "platform/security/Digest.h"

namespace {

using localservicetest::Answer;
using localservicetest::Harness;
using localservicetest::Member;

// A device uploads under its UUID header: own is the digest of its own number, list the digests of
// its contacts joined by commas. The searches then go through world directly, as they differ in
// path and form from test to test.
class LocalServiceFriendsTest : public localservicetest::ServiceFixture {
  protected:
    Answer upload(const Member& member, const std::string& own, const std::string& list) {
        return world->post("/friends/add/v1",
                           {{"myPhoneNumber", own}, {"friendsPhoneNumber", list}},
                           {{"UUID", member.uuid}});
    }
};

TEST_F(LocalServiceFriendsTest, ContactsWhoVerifiedTheirNumbersAreFound) {
    // Only digests are sent, never the numbers. A SHA-256 in hex is 64 characters long, which the
    // length check at the end of this test relies on.
    const std::string alice = security::Digest::sha256Hex("09011111111");
    const std::string bob = security::Digest::sha256Hex("09022222222");
    Member a = world->signUp("Alice");
    Member b = world->signUp("Bob");
    // Bob uploads his own number and no contacts. That is enough for others to find him, and an
    // empty list is accepted.
    Answer first = upload(b, bob, "");
    ASSERT_TRUE(first.ok()) << first.status << " " << first.json;
    // Alice's list names Bob twice and one number that no member has uploaded, so three entries
    // must come down to one friend.
    ASSERT_TRUE(upload(a, alice, bob + "," + bob + "," + security::Digest::sha256Hex("1")).ok());

    // The search goes by the member's token, where the upload went by the device.
    Answer found = world->post("/friends/findByPhoneNumber/v1", {{"token", a.token}});
    ASSERT_TRUE(found.ok());
    ASSERT_EQ(found.json["friends"].size(), 1u) << "each member once";
    EXPECT_EQ(found.json["friends"][0]["identifier"], b.identifier);
    // The answer carries the digest and not a number; it is the same string Alice uploaded, so it
    // can be matched to her contact.
    EXPECT_EQ(found.json["friends"][0]["phoneNumber"], bob);
    EXPECT_EQ(found.json["friends"][0]["lirvaneUser"], 1);

    // A device without a member, and lists beyond the limit, are refused.
    EXPECT_FALSE(
        world->post("/friends/add/v1", {{"myPhoneNumber", alice}}, {{"UUID", "no-such-device"}})
            .ok());
    // The value that is too long here is the device's own number, 65 characters against the 64 of
    // a digest; the list is empty.
    EXPECT_FALSE(upload(a, std::string(65, 'a'), "").ok());
}

// Friends on Facebook and Twitter: the stand-in identities' friendships, members among
// them as users and the others with what an invitation needs.
TEST_F(LocalServiceFriendsTest, NetworkFriendsOfTheLinkedOrSessionIdentity) {
    Member a = world->signUp("Alice");
    Member b = world->signUp("Bob");
    // The sessions the stand-in networks vouch for.
    for (const auto& [network, identity, token, secret] :
         {std::tuple{"facebook", "fb-a", "fbt-a", ""},
          std::tuple{"twitter", "tw-a", "twt-a", "tws-a"},
          std::tuple{"facebook", "fb-b", "fbt-b", ""}, std::tuple{"facebook", "fb-c", "fbt-c", ""}})
        ASSERT_TRUE(world
                        ->postAsNetwork("/dev/networkSession/v1", {{"network", network},
                                                                   {"identity", identity},
                                                                   {"token", token},
                                                                   {"tokenSecret", secret}})
                        .ok());
    // Alice is linked to both networks with the tokens of the sessions registered above. Bob is
    // linked to Facebook only, and fb-c has a session but no member.
    ASSERT_TRUE(world
                    ->post("/accounts/modify/v1", {{"token", a.token},
                                                   {"facebookId", "fb-a"},
                                                   {"facebookToken", "fbt-a"},
                                                   {"twitterId", "tw-a"},
                                                   {"twitterToken", "twt-a"},
                                                   {"twitterTokenSecret", "tws-a"},
                                                   {"twitterScreenName", "alice"}})
                    .ok());
    ASSERT_TRUE(world
                    ->post("/accounts/modify/v1",
                           {{"token", b.token}, {"facebookId", "fb-b"}, {"facebookToken", "fbt-b"}})
                    .ok());
    // An assertion that fails in this lambda leaves only the lambda: the test is marked failed but
    // runs on.
    auto befriend = [&](const char* network, const char* identity, const char* friendID,
                        const char* name, const char* screenName) {
        ASSERT_TRUE(world
                        ->postAsNetwork("/dev/networkFriends/v1", {{"network", network},
                                                                   {"identity", identity},
                                                                   {"friendId", friendID},
                                                                   {"name", name},
                                                                   {"screenName", screenName}})
                        .ok());
    };
    // Each friendship is registered once, from Alice's side. There is none between fb-b and fb-c,
    // so Alice is the only friend that either of them can get back.
    befriend("facebook", "fb-a", "fb-b", "Bob", "");
    befriend("facebook", "fb-a", "fb-c", "Carol", "");
    befriend("twitter", "tw-a", "tw-d", "Dave", "dave");

    // The member form: the token and the account's stored network tokens.
    Answer facebook = world->post(
        "/friends/findByFacebookId/v1/",
        {{"token", a.token}, {"page", 0}, {"deviceOS", "7.0"}, {"facebookToken", "fbt-a"}});
    ASSERT_TRUE(facebook.ok()) << facebook.json;
    // A reference into facebook, which therefore has to stay alive and unchanged while found is
    // used.
    const Json& found = facebook.json["friends"];
    ASSERT_EQ(found.size(), 2u);
    // The checks by index also fix the order, Bob before Carol, which is the order they were
    // befriended in.
    EXPECT_EQ(found[0]["identifier"], b.identifier);
    EXPECT_EQ(found[0]["lirvaneUser"], 1);
    EXPECT_EQ(found[0]["facebookId"], "fb-b");
    // No member is linked to fb-c, so this friend is marked 0, and the display name is the one
    // given to befriend.
    EXPECT_EQ(found[1]["lirvaneUser"], 0);
    EXPECT_EQ(found[1]["facebookId"], "fb-c");
    EXPECT_EQ(found[1]["displayName"], "Carol");
    // The next page is empty; the friendship holds both ways.
    EXPECT_TRUE(world
                    ->post("/friends/findByFacebookId/v1/",
                           {{"token", a.token}, {"page", 1}, {"facebookToken", "fbt-a"}})
                    .json["friends"]
                    .empty());
    Answer ofBob = world->post("/friends/findByFacebookId/v1/",
                               {{"token", b.token}, {"page", 0}, {"facebookToken", "fbt-b"}});
    // Only fb-a to fb-b was registered, so finding Alice here shows that the friendship is read
    // from the other end too.
    ASSERT_EQ(ofBob.json["friends"].size(), 1u);
    EXPECT_EQ(ofBob.json["friends"][0]["identifier"], a.identifier);

    Answer twitter = world->post("/friends/findByTwitterId/v1/", {{"token", a.token},
                                                                  {"page", 0},
                                                                  {"twitterToken", "twt-a"},
                                                                  {"twitterTokenSecret", "tws-a"}});
    ASSERT_TRUE(twitter.ok()) << twitter.json;
    // tw-d has neither a session nor a member: its id and screen name come from the friendship
    // alone.
    ASSERT_EQ(twitter.json["friends"].size(), 1u);
    EXPECT_EQ(twitter.json["friends"][0]["screenName"], "dave");
    EXPECT_EQ(twitter.json["friends"][0]["twitterId"], "tw-d");

    // The device-only form: the session's identity and tokens, no page.
    Answer session = world->post("/friends/findByFacebookId/v1r/",
                                 {{"facebookId", "fb-c"}, {"facebookToken", "fbt-c"}});
    ASSERT_TRUE(session.ok()) << session.json;
    // Carol's identity has no account behind it, yet she finds Alice as a member, because fb-a is
    // linked to Alice's account.
    ASSERT_EQ(session.json["friends"].size(), 1u);
    EXPECT_EQ(session.json["friends"][0]["identifier"], a.identifier);

    // Missing or wrong tokens, or no identity: the network's authorisation is refused.
    struct Refusal {
        // The code depends on the network: err.042 for Facebook, err.057 for Twitter, whatever is
        // wrong with the request.
        const char* path;
        Json form;
        const char* code;
    };
    // The first four rows use the member form: no network token, a wrong one, Bob who has no
    // Twitter linked, and Alice's right Twitter token without its secret. The other four use the
    // device-only form: no identity, a wrong token for fb-c and for fb-b, and an identity that has
    // no session.
    const Refusal refusals[] = {
        {"/friends/findByFacebookId/v1/", {{"token", a.token}, {"page", 0}}, "err.042"},
        {"/friends/findByFacebookId/v1/",
         {{"token", a.token}, {"page", 0}, {"facebookToken", "stale"}},
         "err.042"},
        {"/friends/findByTwitterId/v1/",
         {{"token", b.token}, {"page", 0}, {"twitterToken", "x"}, {"twitterTokenSecret", "y"}},
         "err.057"},
        {"/friends/findByTwitterId/v1/",
         {{"token", a.token}, {"page", 0}, {"twitterToken", "twt-a"}},
         "err.057"},
        {"/friends/findByFacebookId/v1r/", {{"deviceOS", "7.0"}}, "err.042"},
        {"/friends/findByFacebookId/v1r/",
         {{"facebookId", "fb-c"}, {"facebookToken", "not-the-session"}},
         "err.042"},
        {"/friends/findByFacebookId/v1r/",
         {{"facebookId", "fb-b"}, {"facebookToken", "not-bobs"}},
         "err.042"},
        {"/friends/findByTwitterId/v1r/",
         {{"twitterId", "tw-z"}, {"twitterToken", "t"}},
         "err.057"},
    };
    for (const auto& refusal : refusals) {
        // Rows share paths, so the form is what tells them apart in a failure message.
        SCOPED_TRACE(refusal.form.dump());
        Answer refused = world->post(refusal.path, refusal.form);
        EXPECT_FALSE(refused.ok());
        EXPECT_EQ(refused.errorCode(), refusal.code);
    }
}

}  // namespace
