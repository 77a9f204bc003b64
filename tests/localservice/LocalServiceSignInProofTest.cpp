// Signing in and linking with an outside network: the caller proves it holds the
// network's session, by the token stored for the identity or by the network's own word.

#include <gtest/gtest.h>

#include "LocalServiceTestSupport.h"
#include "ServiceFixture.h"

namespace {

using localservicetest::Answer;
using localservicetest::Member;

// The helpers play both sides: openSession speaks as the outside network, while signIn and
// linkedMember speak as the application.
class LocalServiceSignInProofTest : public localservicetest::ServiceFixture {
  protected:
    // Tells the service which session the network would confirm for an identity. It stores nothing
    // with a member: that takes a link or a sign-in. The secret stays empty for Facebook, which
    // uses a token alone. A failed ASSERT leaves only this helper, and the calling test runs on.
    void openSession(const std::string& network, const std::string& identity,
                     const std::string& token, const std::string& secret = "") {
        ASSERT_TRUE(world
                        ->postAsNetwork("/dev/networkSession/v1", {{"network", network},
                                                                   {"identity", identity},
                                                                   {"token", token},
                                                                   {"tokenSecret", secret}})
                        .ok());
    }
    // A member linked to Facebook "fb-a" (session "fbt-a") and Twitter "tw-a".
    Member linkedMember() {
        // Both sessions are opened before the link is asked for, because linking an identity
        // without its session is refused.
        openSession("facebook", "fb-a", "fbt-a");
        openSession("twitter", "tw-a", "twt-a", "tws-a");
        Member a = world->signUp("Alice");
        Answer linked = world->post("/accounts/modify/v1", {{"token", a.token},
                                                            {"facebookId", "fb-a"},
                                                            {"facebookToken", "fbt-a"},
                                                            {"twitterId", "tw-a"},
                                                            {"twitterToken", "twt-a"},
                                                            {"twitterTokenSecret", "tws-a"}});
        // EXPECT rather than ASSERT, since the function has to return the member.
        EXPECT_TRUE(linked.ok()) << linked.json;
        return a;
    }
    // The form holds only the identity and its session, so each case shows just what it proves or
    // fails to. The uuid every request needs is added to a copy here.
    Answer signIn(const std::string& network, const Json& form) {
        Json request = form;
        request["uuid"] = "FEDCBA9876543210-sign-in";
        return world->post("/snsLogins/auth/" + network + "/v1", request);
    }
    // Reads the session back through the member's settings. Only the member's token is used, so a
    // Member put together from a sign-in answer will do.
    std::string storedFacebookToken(const Member& member) {
        return foundation::json::string(
            world->get("/settings/get/v1/" + member.token).json["settings"], "facebookToken");
    }
};

TEST_F(LocalServiceSignInProofTest, AnIdentityAloneOrWithAGuessedSessionSignsNobodyIn) {
    Member a = linkedMember();
    struct Case {
        const char* network;
        Json form;
        const char* code;
    };
    // Each Twitter case spoils one part: the secret missing, the secret wrong, the token wrong.
    // Token and secret must therefore both match. The last case names an identity that no member
    // is linked to, which has a code of its own, err.097.
    const Case refusals[] = {
        {"facebook", {{"facebookId", "fb-a"}}, "err.042"},
        {"facebook", {{"facebookId", "fb-a"}, {"facebookToken", "guessed"}}, "err.042"},
        {"twitter", {{"twitterId", "tw-a"}, {"twitterToken", "twt-a"}}, "err.057"},
        {"twitter",
         {{"twitterId", "tw-a"}, {"twitterToken", "twt-a"}, {"twitterTokenSecret", "guessed"}},
         "err.057"},
        {"twitter",
         {{"twitterId", "tw-a"}, {"twitterToken", "guessed"}, {"twitterTokenSecret", "tws-a"}},
         "err.057"},
        // Another identity's open session is not this identity's.
        {"facebook", {{"facebookId", "fb-b"}, {"facebookToken", "fbt-a"}}, "err.097"},
    };
    for (const auto& refusal : refusals) {
        Answer answer = signIn(refusal.network, refusal.form);
        EXPECT_FALSE(answer.ok()) << refusal.form;
        EXPECT_EQ(answer.errorCode(), refusal.code) << refusal.form;
        // Beside the error code, a refusal must not hand out a member token.
        EXPECT_FALSE(answer.json.contains("token")) << refusal.form;
    }
    EXPECT_EQ(storedFacebookToken(a), "fbt-a") << "a refused sign-in changes nothing";
}

// A member whose stored session is empty (linked by an older version, or cleared) is not
// signed in by a request that presents an empty session: empty matches nothing.
TEST_F(LocalServiceSignInProofTest, AnEmptySessionMatchesNoStoredSessionNotEvenAnEmptyOne) {
    Member a = linkedMember();
    // Emptied directly in the database. A plain comparison of the stored with the presented
    // session would now find "" equal to "" and let the requests below in.
    world->service->world().db().run(
        "UPDATE members SET facebook_token = '', twitter_token = '', twitter_token_secret = '' "
        "WHERE id = ?",
        {a.identifier});
    struct Case {
        const char* network;
        Json form;
        const char* code;
    };
    const Case refusals[] = {
        {"facebook", {{"facebookId", "fb-a"}, {"facebookToken", ""}}, "err.042"},
        {"twitter",
         {{"twitterId", "tw-a"}, {"twitterToken", ""}, {"twitterTokenSecret", ""}},
         "err.057"},
    };
    for (const auto& refusal : refusals) {
        Answer answer = signIn(refusal.network, refusal.form);
        EXPECT_FALSE(answer.ok()) << refusal.form;
        EXPECT_EQ(answer.errorCode(), refusal.code) << refusal.form;
        EXPECT_FALSE(answer.json.contains("token")) << refusal.form;
    }
    // Nor does repeating the link with an empty session pass for the link the member has.
    Answer relinked = world->post(
        "/accounts/modify/v1", {{"token", a.token}, {"facebookId", "fb-a"}, {"facebookToken", ""}});
    // The member is signed in and already linked to this very identity, and still has to present a
    // session that counts.
    EXPECT_FALSE(relinked.ok()) << relinked.json;
}

TEST_F(LocalServiceSignInProofTest, TheStoredSessionOrOneTheNetworkVouchesForSignsTheMemberIn) {
    Member a = linkedMember();
    // Nothing has changed since the link, so this session equals the one stored with the member.
    Answer stored = signIn("facebook", {{"facebookId", "fb-a"}, {"facebookToken", "fbt-a"}});
    ASSERT_TRUE(stored.ok()) << stored.json;
    EXPECT_EQ(stored.json["identifier"], a.identifier);
    Answer twitter =
        signIn("twitter",
               {{"twitterId", "tw-a"}, {"twitterToken", "twt-a"}, {"twitterTokenSecret", "tws-a"}});
    ASSERT_TRUE(twitter.ok()) << twitter.json;
    EXPECT_EQ(twitter.json["identifier"], a.identifier);

    // A later session of the same identity: the network's word, then it is the stored one.
    openSession("facebook", "fb-a", "fbt-a-2");
    Answer renewed = signIn("facebook", {{"facebookId", "fb-a"}, {"facebookToken", "fbt-a-2"}});
    ASSERT_TRUE(renewed.ok()) << renewed.json;
    EXPECT_EQ(renewed.json["identifier"], a.identifier);
    // The settings are read with the token from the renewed sign-in. They show the new session in
    // place of "fbt-a", so the sign-in has stored it.
    EXPECT_EQ(storedFacebookToken(
                  Member{a.identifier, foundation::json::string(renewed.json, "token"), ""}),
              "fbt-a-2");
}

TEST_F(LocalServiceSignInProofTest, LinkingAnIdentityNeedsItsSession) {
    openSession("facebook", "fb-new", "fbt-new");
    // A wrong session, no session at all, and a Twitter identity for which no session was ever
    // opened.
    const Json refusedSignUps[] = {
        {{"facebookId", "fb-new"}, {"facebookToken", "guessed"}},
        {{"facebookId", "fb-new"}},
        {{"twitterId", "tw-new"}, {"twitterToken", "x"}, {"twitterTokenSecret", "y"}},
    };
    for (const auto& identity : refusedSignUps) {
        Json form = identity;
        // The same uuid is used again for the sign-up that succeeds below, so the refused attempts
        // must not leave it taken.
        form["uuid"] = "0123456789ABCDEF-link";
        form["displayName"] = "Mallory";
        Answer answer = world->post("/accounts/signup/v1", form);
        EXPECT_FALSE(answer.ok()) << identity;
        EXPECT_FALSE(answer.json.contains("token")) << identity;
    }
    Member m = world->signUp("Mallory");
    // An existing member is held to the same rule as a sign-up: the identity is not linked without
    // its session.
    EXPECT_FALSE(world
                     ->post("/accounts/modify/v1",
                            {{"token", m.token}, {"facebookId", "fb-new"}, {"facebookToken", "no"}})
                     .ok());
    // With the right session the identity is still free, so none of the refused attempts has
    // claimed it.
    Answer linked = world->post("/accounts/signup/v1", {{"uuid", "0123456789ABCDEF-link"},
                                                        {"displayName", "Nina"},
                                                        {"facebookId", "fb-new"},
                                                        {"facebookToken", "fbt-new"}});
    ASSERT_TRUE(linked.ok()) << linked.json;
}

}  // namespace
