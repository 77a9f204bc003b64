/*
 * Drives a running local service over HTTP and checks its answers, from error codes and token
 * renewal to posts, timelines, comments, likes, blocks, search, a restart and the stored files.
 * The tests work on `world`, a harness that owns the service, its clients and its clock. Members
 * are signed up where a test needs them, and the tokens and identifiers in one answer become the
 * input of the next request, so the order of the calls is part of what is tested. A refusal is
 * recognised by the code in the JSON body, since it can arrive with HTTP status 200. The clock
 * stands still unless a test moves it, which makes dates and expiry exact.
 */
#include <gtest/gtest.h>

#include "LocalServiceTestSupport.h"
#include "ServiceFixture.h"
#include "platform/foundation/CompilerWarnings.h"
#include "platform/security/AES128.h"
#include "platform/security/Base64.h"
#include "platform/security/Digest.h"

namespace {

using localservicetest::Answer;
using localservicetest::Harness;
using localservicetest::Member;

// The mentions travel as JSON text inside one form field; a post or comment that mentions nobody
// sends this empty list.
const char* kNoMentions = R"({"mentionUsers":[]})";

class LocalServiceTest : public localservicetest::ServiceFixture {
  protected:
    // Builds the same JSON text for one mentioned member: for id 7 it gives
    // {"mentionUsers":[{"identifier":7}]}, with the number unquoted.
    std::string mention(std::int64_t id) {
        return R"({"mentionUsers":[{"identifier":)" + std::to_string(id) + "}]}";
    }
};

TEST_F(LocalServiceTest, BadRequestsGetTheErrorEnvelope) {
    // The fallback of -1 below matters: a body without a "status" field, or one that is not JSON,
    // gives -1 and fails, where a fallback of 0 would pass as the envelope's own 0.
    Answer unknown = world->get("/no/such/path");
    EXPECT_EQ(unknown.status, 404);
    EXPECT_EQ(foundation::json::integer(unknown.json, "status", -1), 0);
    EXPECT_EQ(unknown.errorCode(), "err.404");

    // The path exists, but for other methods, so the answer is 405 and not the 404 of an unknown
    // path.
    Answer method = world->get("/timelines/post/v2");
    EXPECT_EQ(method.status, 405);

    // Only the uuid is sent. The refusal still has HTTP status 200, which is why Answer::ok() also
    // needs the JSON status to be 1.
    Answer missing = world->post("/accounts/signup/v1", {{"uuid", "0123456789ABCDEF-x"}});
    EXPECT_EQ(missing.status, 200);
    EXPECT_EQ(missing.errorCode(), "err.001");

    // Goes to the raw HTTP client because the harness's multipart helper can only build
    // well-formed bodies. This one opens the boundary and never closes it, and unlike a missing
    // field it fails at the HTTP level, with 400.
    Answer broken = Harness::answerOf(world->client->http().Post(
        "/timelines/post/v2", "--x\r\nnonsense", "multipart/form-data; boundary=x"));
    EXPECT_EQ(broken.status, 400);
    EXPECT_EQ(broken.errorCode(), "err.001");

    // The last path segment has to be a number; text there is reported as a bad parameter.
    Answer notNumber = world->get("/timelines/feed/v2r/abc");
    EXPECT_EQ(notNumber.errorCode(), "err.001");
}

// Follows one device through the life of its token: sign-up, activation, expiry, renewal,
// completion and redistribution. Each step uses secrets decrypted from the sign-up answer, so a
// failure early on stops the test through the ASSERTs.
TEST_F(LocalServiceTest, TokensExpireAreRenewedAndRedistributedWithTheTokenServerProof) {
    // The first 16 characters, "0123456789ABCDEF", serve as the AES-128 key below, so the uuid
    // must be at least that long.
    std::string uuid = "0123456789ABCDEF-device";
    Answer signedUp = world->post(
        "/accounts/signup/v1",
        {{"uuid", uuid}, {"locale", "en"}, {"os", "iOS7.000000"}, {"displayName", "Alice"}});
    ASSERT_TRUE(signedUp.ok()) << signedUp.body;
    auto member = foundation::json::integer(signedUp.json, "identifier");
    std::string token = foundation::json::string(signedUp.json, "token");
    // The emergency token travels under the device key; the token-server token under it.
    auto emergencyPlain = security::AES128::decryptFromBase64(
        foundation::json::string(signedUp.json, "emergencyToken"), uuid.substr(0, 16));
    ASSERT_TRUE(emergencyPlain);
    std::string emergency(emergencyPlain->begin(), emergencyPlain->end());
    // The secret follows the first comma of the plaintext. Without a comma, find gives npos, npos
    // + 1 wraps to 0 and the whole text is kept; the size check below then catches it unless it
    // happens to be 16 bytes long.
    emergency = emergency.substr(emergency.find(',') + 1);
    // It is the key for the next decryption, and an AES-128 key is exactly 16 bytes.
    ASSERT_EQ(emergency.size(), 16u);
    auto idsPlain = security::AES128::decryptFromBase64(
        foundation::json::string(signedUp.json, "idsToken"), emergency);
    ASSERT_TRUE(idsPlain);
    std::string ids(idsPlain->begin(), idsPlain->end());
    ids = ids.substr(ids.find(',') + 1);
    // The proof puts the token first and a time after the comma, encrypted under the emergency
    // token. The time is the harness clock's starting value; it stays the same after the clock
    // moves on below, and renewal is still expected to accept it.
    auto proof = [&] { return *security::AES128::encryptToBase64(ids + ",1767225600", emergency); };
    ASSERT_TRUE(world
                    ->post("/accounts/activate/v1",
                           {{"uuid", uuid}, {"token", token}, {"idsToken", proof()}})
                    .ok());
    // The header names the device that makes the request. The last check of this test sends
    // another device's uuid with the same token and is refused.
    httplib::Headers device{{"UUID", uuid}};
    std::string feed = "/timelines/feeds/v2/" + token + "/0";
    EXPECT_TRUE(world->get(feed, device).ok());

    // One second past the 3600 the harness sets as the token lifetime. The service reads this
    // variable through its clock function, so no real waiting is needed.
    world->now = world->now + 3601;
    EXPECT_EQ(world->get(feed, device).errorCode(), "err.032");
    // "AAAA" is valid Base64 but decodes to three bytes, less than one AES block, so it cannot be
    // a proof. The attempt must leave the member able to renew with the right one.
    Answer wrongProof =
        world->post("/apptoken/renew/v1", {{"userIdentifier", member}, {"idsToken", "AAAA"}});
    EXPECT_EQ(wrongProof.errorCode(), "err.037");
    Answer renewed =
        world->post("/apptoken/renew/v1", {{"userIdentifier", member}, {"idsToken", proof()}});
    ASSERT_TRUE(renewed.ok()) << renewed.body;
    std::string fresh = foundation::json::string(renewed.json, "newAppToken");
    EXPECT_NE(fresh, token);
    // The renewed token is confirmed before it is used; the old one is tried only after that.
    EXPECT_TRUE(
        world->post("/apptoken/complete/v1", {{"userIdentifier", member}, {"appToken", fresh}})
            .ok());
    EXPECT_TRUE(world->get("/timelines/feeds/v2/" + fresh + "/0", device).ok());
    // The replaced token is unknown now; redistribution hands out the current one.
    EXPECT_EQ(world->get(feed, device).errorCode(), "err.037");
    // Redistribution must not mint another token: it returns the one from the renewal, under
    // "token" and not "newAppToken".
    Answer redistributed = world->post("/apptoken/redistribution/v1",
                                       {{"userIdentifier", member}, {"idsToken", proof()}});
    EXPECT_EQ(foundation::json::string(redistributed.json, "token"), fresh);

    // A device activated for another member must be activated again.
    Member bob = world->signUp("Bob");
    EXPECT_EQ(world->get("/timelines/feeds/v2/" + fresh + "/0", {{"UUID", bob.uuid}}).errorCode(),
              "err.045");
}

TEST_F(LocalServiceTest, APostIsStoredServedAndReachesTheFollowersTimeline) {
    Member alice = world->signUp("Alice");
    Member bob = world->signUp("Bob");
    // Bob has to follow Alice before his timeline can show her post, and the same follow gives the
    // follow flag and the follower count checked further down.
    ASSERT_TRUE(
        world
            ->post("/follows/follow/v2",
                   {{"token", bob.token}, {"userIdentifier", alice.identifier}, {"follow", "1"}})
            .ok());
    // The wire text marks a mention by identifier. "mentionText" must return it unchanged, while
    // "text" replaces the marker with the member's name. The plain "{x}" at the end must survive
    // both, so braces alone are not taken for a marker.
    std::string caption =
        "#Sunset by the sea with <-{{->id" + std::to_string(bob.identifier) + "<-}}-> {x}";
    Answer posted = world->postPhoto(alice, caption, mention(bob.identifier));
    ASSERT_TRUE(posted.ok()) << posted.body;
    auto postId = foundation::json::integer(posted.json, "photo_id");
    EXPECT_GT(postId, 0);
    EXPECT_NE(foundation::json::string(posted.json, "url").find("/p/"), std::string::npos);

    Answer timeline = world->get("/timelines/feeds/v2/" + bob.token + "/0");
    ASSERT_TRUE(timeline.ok());
    // The lookup returns a pointer, so it is asserted before the checks below dereference it.
    const Json* post = foundation::json::at(timeline.json["posts"], 0);
    ASSERT_TRUE(post);
    EXPECT_EQ(foundation::json::integer(*post, "identifier"), postId);
    EXPECT_EQ(foundation::json::string(*post, "mentionText"), caption);
    EXPECT_EQ(foundation::json::string(*post, "text"), "#Sunset by the sea with Bob {x}");
    EXPECT_EQ(foundation::json::string((*post)["user"], "displayName"), "Alice");
    EXPECT_EQ(foundation::json::integer((*post)["user"], "follow"), 1);
    EXPECT_EQ(foundation::json::integer((*post)["mentionUsers"][0], "identifier"), bob.identifier);
    // The harness clock's 1767225600 seconds, written out as a UTC date.
    EXPECT_EQ((*post)["created"].get<std::string>(), "2026-01-01 00:00:00");

    // The photo comes back as the same JPEG from its own URL, at the index the client shows
    // and at the grids' index.
    ASSERT_EQ((*post)["photos"].size(), 2u);
    // The answer holds a full URL, while the test's client is bound to its host and takes paths,
    // so everything before "/photos/" is cut off.
    std::string url = (*post)["photos"][1].get<std::string>();
    EXPECT_EQ((*post)["photos"][0], (*post)["photos"][1]);
    Answer photo = world->get(url.substr(url.find("/photos/")));
    EXPECT_EQ(photo.status, 200);
    EXPECT_EQ(photo.contentType, "image/jpeg");
    // The harness encodes each size once per process, so this is the very byte string that was
    // uploaded. Equality shows that the photo is served without being encoded again.
    EXPECT_EQ(photo.body, Harness::jpeg(640, 640));

    // The hashtag, in any case, finds it; the first page of a member's feed holds it.
    Answer tagged = world->get("/hashtags/getPhotosByHashtag/v1/0/%23sunset");
    // %23 is an escaped "#"; left plain, it would start a URL fragment. The lower-case word has to
    // match "#Sunset" in the caption.
    ASSERT_EQ(tagged.json["photos"].size(), 1u);
    Answer feed =
        world->get("/timelines/getUserFeed/v2r/" + std::to_string(alice.identifier) + "/0");
    EXPECT_EQ(feed.json["userFeed"].size(), 1u);
    Answer profile =
        world->get("/accounts/get/v3/" + bob.token + "/" + std::to_string(alice.identifier));
    EXPECT_EQ(foundation::json::integer(profile.json["account"], "photosCount"), 1);
    EXPECT_EQ(foundation::json::integer(profile.json["account"], "followerCount"), 1);
}

TEST_F(LocalServiceTest, TheTimelineHoldsOwnAndFollowedPostsNewestFirstInPages) {
    Member reader = world->signUp("Reader");
    Member followed = world->signUp("Followed");
    Member blocked = world->signUp("Blocked");
    Member stranger = world->signUp("Stranger");
    // The stranger is not followed, and the blocked member is, so that only the block added later
    // can keep those posts out.
    for (const Member* member : {&followed, &blocked})
        ASSERT_TRUE(world
                        ->post("/follows/follow/v2", {{"token", reader.token},
                                                      {"userIdentifier", member->identifier},
                                                      {"follow", "1"}})
                        .ok());
    // Interleaved, so that the reader's and the followed member's posts alternate in the
    // timeline and fill more than one page.
    std::vector<std::int64_t> expected;
    const Member* authors[] = {&reader, &followed, &stranger, &blocked};
    // The 24 posts give each author six. The reader's are 0, 4, ... 20 and the followed member's
    // 1, 5, ... 21, so 12 are expected, in the order 21, 20, 17, 16 and so on down to 1, 0.
    for (int i = 0; i < 24; ++i) {
        const Member& author = *authors[i % 4];
        auto post = foundation::json::integer(
            world->postPhoto(author, "post " + std::to_string(i), kNoMentions).json, "photo_id");
        ASSERT_GT(post, 0);
        // Comparing addresses works because `author` refers to the Member variables themselves and
        // not to copies.
        if (&author == &reader || &author == &followed)
            expected.insert(expected.begin(), post);
    }
    // The block comes after the posts exist, so it must also hide what was posted earlier.
    ASSERT_TRUE(world
                    ->post("/blocks/add/v1",
                           {{"token", reader.token}, {"blockedUserIdentifier", blocked.identifier}})
                    .ok());

    std::vector<std::int64_t> seen;
    std::vector<std::size_t> pages;
    // 0 asks for the newest page; after that, the identifier of the last post seen asks for the
    // ones older than it.
    std::int64_t last = 0;
    for (;;) {
        Answer page =
            world->get("/timelines/feeds/v2/" + reader.token + "/" + std::to_string(last));
        ASSERT_TRUE(page.ok()) << page.body;
        pages.push_back(page.json["posts"].size());
        // An empty page ends the list. The limit on pages stops the loop at the fourth one, so
        // paging that repeats itself fails the test and does not run forever.
        if (page.json["posts"].empty() || pages.size() > 3)
            break;
        for (const auto& post : page.json["posts"])
            seen.push_back(foundation::json::integer(post, "identifier"));
        last = seen.back();
    }
    EXPECT_EQ(seen, expected);
    // Twelve posts make a full page of 10, then 2, then the empty page that ended the loop.
    EXPECT_EQ(pages, (std::vector<std::size_t>{10, 2, 0}));
}

TEST_F(LocalServiceTest, OwnershipAndLimitsAreChecked) {
    Member alice = world->signUp("Alice");
    Member bob = world->signUp("Bob");
    auto postId =
        foundation::json::integer(world->postPhoto(alice, "mine", kNoMentions).json, "photo_id");
    // Bob's attempt comes first, while the post still exists; Alice's deletion after it shows that
    // the refusal left the post in place.
    EXPECT_EQ(world->del("/timelines/post/v1", {{"token", bob.token}, {"postIdentifier", postId}})
                  .errorCode(),
              "err.079");
    EXPECT_TRUE(
        world->del("/timelines/post/v1", {{"token", alice.token}, {"postIdentifier", postId}})
            .ok());
    EXPECT_EQ(world->get("/timelines/feed/v2r/" + std::to_string(postId)).errorCode(), "err.028");

    EXPECT_EQ(world->postPhoto(alice, std::string(1001, 'a'), kNoMentions).errorCode(), "err.075");
    // The bytes FF and FE never occur in UTF-8, so the text is refused as malformed and not as too
    // long.
    EXPECT_EQ(world->postPhoto(alice, std::string("\xff\xfe"), kNoMentions).errorCode(), "err.001");
    // The helper labels the part as image/jpeg whatever it holds, so the refusal has to come from
    // the content.
    EXPECT_EQ(world
                  ->multipart("/timelines/post/v2",
                              {{"token", alice.token}, {"mentionUserIds", kNoMentions}}, "photo",
                              "not a jpeg")
                  .errorCode(),
              "err.077");
    // The photo is a real JPEG here, which leaves the unclosed JSON of the mentions as the only
    // cause of the error.
    EXPECT_EQ(
        world
            ->multipart("/timelines/post/v2", {{"token", alice.token}, {"mentionUserIds", "[[[["}},
                        "photo", Harness::jpeg(8, 8))
            .errorCode(),
        "err.001");
    EXPECT_EQ(world
                  ->post("/accounts/signup/v1",
                         {{"uuid", "0123456789ABCDEF-long"}, {"displayName", std::string(31, 'x')}})
                  .errorCode(),
              "err.075");
}

// The application lets a comment's wire text run to 3000 units: the service takes all of it.
TEST_F(LocalServiceTest, ACommentRunsToThreeThousandCharacters) {
    Member alice = world->signUp("Alice");
    auto postId =
        foundation::json::integer(world->postPhoto(alice, "sea", kNoMentions).json, "photo_id");
    // An empty code stands for success: 3000 characters must be accepted and 3001 refused, which
    // pins the limit from both sides.
    for (auto [length, code] : {std::pair<std::size_t, const char*>{3000, ""}, {3001, "err.075"}}) {
        Answer added =
            world->post("/comments/add/v2", {{"token", alice.token},
                                             {"postIdentifier", postId},
                                             {"comment", std::string(length, 'c')},
                                             {"mentionUserIds", mention(alice.identifier)}});
        if (*code)
            EXPECT_EQ(added.errorCode(), code) << length;
        else
            EXPECT_TRUE(added.ok()) << length << ": " << added.body;
    }
}

TEST_F(LocalServiceTest, CommentsMentionsLikesAndTheirCounts) {
    Member alice = world->signUp("Alice");
    Member bob = world->signUp("Bob");
    auto postId =
        foundation::json::integer(world->postPhoto(alice, "sea", kNoMentions).json, "photo_id");
    // Alice writes the even comments and Bob the odd ones, each ending in a mention of Bob. The
    // number in the text identifies the comment later.
    for (int i = 0; i < 15; ++i) {
        LIRVANE_GCC12_STRING_BOUNDS_BEGIN
        Answer added = world->post("/comments/add/v2",
                                   {{"token", i % 2 ? bob.token : alice.token},
                                    {"postIdentifier", postId},
                                    {"comment", "c" + std::to_string(i) + " <-{{->id" +
                                                    std::to_string(bob.identifier) + "<-}}->"},
                                    {"mentionUserIds", mention(bob.identifier)}});
        LIRVANE_GCC12_STRING_BOUNDS_END
        ASSERT_TRUE(added.ok()) << added.body;
    }
    std::string pagePath = "/comments/get/v2/" + bob.token + "/" + std::to_string(postId) + "/";
    Answer first = world->get(pagePath + "0");
    ASSERT_EQ(first.json["comments"].size(), 10u);
    EXPECT_EQ(first.json["comments"][0]["comment"].get<std::string>().substr(0, 3), "c14");
    EXPECT_EQ(first.json["comments"][0]["mentionUsers"][0]["displayName"], "Bob");
    // The first page runs from c14 down to c5, so this is c5, one of Bob's. As the cursor it is
    // itself left out of the next page, which holds the five from c4 to c0.
    auto oldest = first.json["comments"][9]["identifier"].get<std::int64_t>();
    Answer second = world->get(pagePath + std::to_string(oldest));
    EXPECT_EQ(second.json["comments"].size(), 5u);

    // With a comment identifier of 0 the like counts for the post itself, as its likeCount shows
    // below. The object is reused for Alice by changing the token.
    Json like{{"token", bob.token}, {"postIdentifier", postId}, {"commentIdentifier", 0}};
    Answer liked = world->post("/likes/add/v1", like);
    EXPECT_EQ(liked.json["likes"]["result"], 1);
    EXPECT_EQ(liked.json["likes"]["count"], 1);
    EXPECT_EQ(world->post("/likes/add/v1", like).json["likes"]["count"], 1);  // once per member
    like["token"] = alice.token;
    EXPECT_EQ(world->post("/likes/add/v1", like).json["likes"]["count"], 2);
    Answer likers = world->get("/likes/get/v1r/" + std::to_string(postId) + "/0");
    EXPECT_EQ(likers.json["likes"].size(), 2u);
    // `like` still carries Alice's token, so hers is withdrawn and Bob's remains. That is why the
    // post, read as Bob, shows one like and myLike set.
    Answer unliked = world->del("/likes/delete/v1", like);
    EXPECT_EQ(unliked.json["likes"]["result"], 0);
    EXPECT_EQ(unliked.json["likes"]["count"], 1);

    Answer post = world->get("/timelines/feed/v2/" + bob.token + "/" + std::to_string(postId));
    EXPECT_EQ(post.json["posts"][0]["commentsCount"], 15);
    EXPECT_EQ(post.json["posts"][0]["likeCount"], 1);
    EXPECT_EQ(post.json["posts"][0]["myLike"], 1);

    // Someone else's comment cannot be deleted by a third member.
    Member carol = world->signUp("Carol");
    EXPECT_EQ(
        world->del("/comments/delete/v1", {{"token", carol.token}, {"commentIdentifier", oldest}})
            .errorCode(),
        "err.079");
    // Bob wrote this comment, so Alice may delete it as the owner of the post, not as its author.
    EXPECT_TRUE(
        world->del("/comments/delete/v1", {{"token", alice.token}, {"commentIdentifier", oldest}})
            .ok());
}

TEST_F(LocalServiceTest, BlocksHideAndRefuse) {
    Member alice = world->signUp("Alice");
    Member bob = world->signUp("Bob");
    // Bob follows Alice before the block, so that an empty timeline afterwards is the effect of
    // the block and not of a missing follow.
    world->post("/follows/follow/v2",
                {{"token", bob.token}, {"userIdentifier", alice.identifier}, {"follow", "1"}});
    auto postId =
        foundation::json::integer(world->postPhoto(alice, "hi", kNoMentions).json, "photo_id");
    Answer blocked = world->post(
        "/blocks/add/v1", {{"token", alice.token}, {"blockedUserIdentifier", bob.identifier}});
    EXPECT_EQ(blocked.json["user"]["block"], 1);
    EXPECT_EQ(world
                  ->post("/comments/add/v2", {{"token", bob.token},
                                              {"postIdentifier", postId},
                                              {"comment", "hello"},
                                              {"mentionUserIds", kNoMentions}})
                  .errorCode(),
              "err.079");
    EXPECT_EQ(world->get("/timelines/feeds/v2/" + bob.token + "/0").json["posts"].size(), 0u);
    // Trying to follow again gets a code of its own, err.040, unlike the err.079 of the refused
    // comment.
    EXPECT_EQ(
        world
            ->post("/follows/follow/v2",
                   {{"token", bob.token}, {"userIdentifier", alice.identifier}, {"follow", "1"}})
            .errorCode(),
        "err.040");

    // Her profile, as the blocked member sees it, counts the posts it shows him: none. Anyone
    // else sees her post, and its count.
    const std::string aliceId = std::to_string(alice.identifier);
    struct Viewer {
        const char* who;
        std::string token;
        std::int64_t posts;
    } viewers[] = {{"the blocked member", bob.token, 0},
                   {"another member", world->signUp("Carol").token, 1},
                   {"herself", alice.token, 1}};
    // For each viewer the profile's count and the length of the feed must agree, so a block
    // applied to only one of the two is caught. The trace names the viewer in a failure.
    for (const auto& viewer : viewers) {
        SCOPED_TRACE(viewer.who);
        Answer profile = world->get("/accounts/get/v3/" + viewer.token + "/" + aliceId);
        ASSERT_TRUE(profile.ok()) << profile.body;
        EXPECT_EQ(foundation::json::integer(profile.json["account"], "photosCount"), viewer.posts);
        Answer feed =
            world->get("/timelines/getUserFeed/v2/" + viewer.token + "/" + aliceId + "/0");
        ASSERT_TRUE(feed.ok()) << feed.body;
        EXPECT_EQ(feed.json["userFeed"].size(), std::size_t(viewer.posts));
    }
}

TEST_F(LocalServiceTest, MentionSearchReadsTheURLSafeBase64Word) {
    Member alice = world->signUp("Alice");
    world->signUp("Albert");
    world->signUp("Bob");
    // "al" becomes "YWw=" in Base64. Any "=" of the padding is then percent-escaped for the path,
    // giving "YWw%3D".
    std::string word = security::Base64::encodeURLSafe(std::string("al"));
    std::string escaped;
    for (char c : word)
        escaped += c == '=' ? std::string("%3D") : std::string(1, c);
    Answer found = world->get("/mentions/get/v1/" + alice.token + "/0/" + escaped);
    ASSERT_TRUE(found.ok()) << found.body;
    // Both Alice and Albert start with "al" when case is ignored, yet one result is expected: the
    // member who searches is left out.
    ASSERT_EQ(found.json["mentionUserDtoList"].size(), 1u);
    EXPECT_EQ(found.json["mentionUserDtoList"][0]["displayName"], "Albert");
}

TEST_F(LocalServiceTest, TheWorldSurvivesARestart) {
    Member alice = world->signUp("Alice");
    world->postPhoto(alice, "kept", kNoMentions);
    // The old harness must be gone before the new one opens the same folder. Assigning directly
    // would construct the second service while the first was still running.
    world.reset();
    world = std::make_unique<Harness>(directory_);
    // Alice's token from before the restart must still work. The new harness starts its clock at
    // the same value as the old one, so the token has not expired.
    Answer feed = world->get("/timelines/feeds/v2/" + alice.token + "/0");
    ASSERT_TRUE(feed.ok()) << feed.body;
    ASSERT_EQ(feed.json["posts"].size(), 1u);
    EXPECT_EQ(feed.json["posts"][0]["mentionText"], "kept");
    // The new base URL (another port) is the one the photo is served from.
    EXPECT_NE(feed.json["posts"][0]["photos"][0].get<std::string>().find(
                  std::to_string(world->service->port())),
              std::string::npos);
}

TEST_F(LocalServiceTest, StorageFilesAndRecords) {
    Answer list = world->get("/lirvane-filters/newFilters_v7.json");
    ASSERT_EQ(list.status, 200);
    // Set once a downloadable filter has been checked; without it, a list that offers none would
    // pass with nothing tested.
    bool checked = false;
    for (const auto& filter : list.json["filters"]) {
        if (foundation::json::integer(filter, "download") != 1)
            continue;
        std::string url = filter["fileURL"];
        Answer package = world->get(url.substr(url.find("/lirvane-filters/")));
        ASSERT_EQ(package.status, 200);
        // The catalogue's checksum must match the bytes actually served, and the package must
        // begin with the signature of a ZIP file.
        EXPECT_EQ(security::Digest::md5Hex(package.body), filter["fileMd5"]);
        EXPECT_EQ(package.body.substr(0, 4), std::string("PK\x03\x04", 4));
        std::string thumbs = filter["thumbnails"]["URL"];
        EXPECT_EQ(world->get(thumbs.substr(thumbs.find("/lirvane-filters/"))).status, 200);
        checked = true;
    }
    EXPECT_TRUE(checked);
    Answer alerts = world->get("/lirvane-filters/filter_alert.json");
    // The application fetches new filters by itself at start: the alert names each of them
    // and promises no download for the person to find.
    for (const auto& message : alerts.json["alerts"][0]["messages"]) {
        const std::string text = message["message"];
        // The names are looked for in the message of every locale, so a translation that leaves
        // out a new filter fails. The wording about downloads is checked in English only.
        for (const auto& filter : list.json["filters"]) {
            if (foundation::json::integer(filter, "download") == 1) {
                EXPECT_NE(text.find(filter["name"].get<std::string>()), std::string::npos) << text;
            }
        }
        if (message["locale"] == "en") {
            EXPECT_EQ(text.find("download"), std::string::npos) << text;
        }
    }
    std::string image = alerts.json["alerts"][0]["imageurl"];
    EXPECT_EQ(world->get(image.substr(image.find("/lirvane-filters/"))).contentType, "image/png");
    EXPECT_TRUE(world->get("/lirvane-settings/JSON/ios/application_v2.json").json.contains("shop"));
    // %2F is an escaped slash, so the name decodes to "../world.sqlite". It must be answered as
    // not found and not lead out of the photos.
    EXPECT_EQ(world->get("/photos/..%2Fworld.sqlite").status, 404);

    // Two records of different shape go in one field, as indented JSON, so the line breaks and
    // spaces have to survive the form encoding.
    Json records = Json::array({{{"action", "1"}, {"userId", "0"}}, {{"action", "2"}}});
    EXPECT_TRUE(world->post("/stamps/v1", {{"logdata", records.dump(2)}}).ok());
    EXPECT_EQ(world->post("/stamps/v1", {{"logdata", "[1"}}).errorCode(), "err.001");
    // The count is one row per record, not per request: two from the first post, and nothing from
    // the broken "[1".
    EXPECT_EQ(
        world->service->world().db().integer("SELECT COUNT(*) FROM records WHERE kind = 'stamp'"),
        2);
}

}  // namespace
