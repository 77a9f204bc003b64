// What callers without credentials leave in the world is bounded: delivery reports, usage
// stamps and the maker library's uploads keep only their newest records, a device's fields
// have caps, a member's phone list only its last, renewing a token does not pile up old
// ones, and a member's report of a post is kept once.

#include <gtest/gtest.h>

#include "LocalServiceTestSupport.h"
#include "ServiceFixture.h"

namespace {

using localservicetest::Member;

// The tests act through requests and then look straight into the database, since an accepted
// request does not tell how many rows it left behind.
class LocalServiceRecordsTest : public localservicetest::ServiceFixture {
  protected:
    // Hands a raw form body to the service's handler, so a test decides every character of it, an
    // empty body included. The owner's key goes along in the headers.
    localservice::ServiceAnswer postForm(const std::string& path, const std::string& form) {
        return world->service->handle("POST", path,
                                      {{"content-type", "application/x-www-form-urlencoded"},
                                       {"x-owner-key", world->ownerKey()}},
                                      form);
    }
    // A query that yields no value gives -1, which no count can equal, so it cannot pass for an
    // empty table.
    std::int64_t count(const std::string& sql, std::vector<localservice::SqlValue> values = {}) {
        return world->service->world().db().integer(sql, values).value_or(-1);
    }
    // COALESCE turns the NULL that SUM gives for no rows into 0. For text, SQLite's LENGTH counts
    // characters; the tests send plain ASCII, where that is the same as bytes.
    std::int64_t recordBytes(const std::string& kind) {
        return count("SELECT COALESCE(SUM(LENGTH(body)), 0) FROM records WHERE kind = ?", {kind});
    }
};

TEST_F(LocalServiceRecordsTest, DeliveryReportsAreBoundedInLengthAndNumber) {
    const std::string longest(256, 'a');
    struct Case {
        std::string form;
        bool kept;
    };
    // The cap of 256 is inclusive and holds for each field by itself: 256 characters are kept and
    // 257 refused, with the other field short each time. A form without any field is kept too.
    const Case cases[] = {
        {"pushIdentifier=1&deviceToken=" + longest, true},
        {"pushIdentifier=" + longest + "&deviceToken=1", true},
        {"pushIdentifier=1&deviceToken=" + longest + "a", false},
        {"pushIdentifier=" + longest + "a&deviceToken=1", false},
        {"", true},
    };
    for (const auto& c : cases) {
        const auto before = count("SELECT COUNT(*) FROM records WHERE kind = 'push'");
        auto answer = postForm("/pushes/delivered/v1", c.form);
        EXPECT_EQ(answer.body.find("err.001") == std::string::npos, c.kept) << answer.body;
        // c.kept counts as 1 or 0 here, so a refused report must leave the number of rows as it
        // was.
        EXPECT_EQ(count("SELECT COUNT(*) FROM records WHERE kind = 'push'"), before + c.kept);
    }

    // Overfills the kind by 50. The identifiers run from 0 to kept + 49, so the last one sent must
    // still be there. The pattern below includes the quotes around the number; without them, a
    // longer number containing the same digits would match as well.
    const auto kept = localservice::ServiceWorld::kRecordsKept;
    for (std::int64_t i = 0; i < kept + 50; ++i)
        ASSERT_EQ(postForm("/pushes/delivered/v1",
                           "pushIdentifier=" + std::to_string(i) + "&deviceToken=" + longest)
                      .status,
                  200);
    EXPECT_EQ(count("SELECT COUNT(*) FROM records WHERE kind = 'push'"), kept);
    // The newest stay.
    EXPECT_EQ(count("SELECT COUNT(*) FROM records WHERE kind = 'push' AND body LIKE ?",
                    {"%\"pushIdentifier\":\"" + std::to_string(kept + 49) + "\"%"}),
              1);
}

TEST_F(LocalServiceRecordsTest, StampsKeepOnlyTheNewestBytes) {
    // One request carries 50 stamps of a little over 4,000 characters each, so about 200,000
    // characters, and the ten requests below bring some two million.
    Json records = Json::array();
    for (int i = 0; i < 50; ++i)
        records.push_back({{"action", std::string(4000, 'x')}, {"n", i}});
    // The encoder writes whole parameters, "x=" and then the encoded value; substr(2) drops that
    // "x=" so that the value can follow "logdata=".
    const std::string form =
        "logdata=" +
        net::FormURLEncoding::queryStringFromParameters(Json{{"x", records.dump()}}).substr(2);
    for (int request = 0; request < 10; ++request)
        ASSERT_EQ(postForm("/stamps/v1", form).status, 200);
    EXPECT_LE(recordBytes("stamp"), localservice::ServiceWorld::kRecordBytesKept);
    // Whole records are dropped, so the total may end below the bound by up to one record. A stamp
    // is 4,000 characters and a short wrapping, hence the margin of 4100: a larger gap would mean
    // that too much was removed.
    EXPECT_GT(recordBytes("stamp"), localservice::ServiceWorld::kRecordBytesKept - 4100);

    // The maker library's uploads are bounded the same way.
    const std::string query = "/sandbox/app/update?a=" + std::string(60000, 'k');
    // Forty uploads of 60,000 characters make 2.4 million.
    for (int request = 0; request < 40; ++request)
        ASSERT_EQ(
            world->service->handle("GET", query, {{"x-owner-key", world->ownerKey()}}, "").status,
            200);
    EXPECT_LE(recordBytes("kvt"), localservice::ServiceWorld::kRecordBytesKept);
    // One kind's bound leaves the others' records alone.
    EXPECT_GT(recordBytes("stamp"), localservice::ServiceWorld::kRecordBytesKept - 4100);
}

TEST_F(LocalServiceRecordsTest, OnlyTheLastPhoneListAndTheCurrentTokenAreKept) {
    Member member = world->signUp("Alice");
    // Each upload is a different list, "list-0" to "list-2", so the text that remains shows which
    // one was kept, not just that one was.
    for (int upload = 0; upload < 3; ++upload)
        ASSERT_TRUE(world
                        ->post("/friends/add/v1",
                               {{"token", member.token},
                                {"myPhoneNumber", ""},
                                {"friendsPhoneNumber", "list-" + std::to_string(upload)}},
                               {{"UUID", member.uuid}})
                        .ok());
    EXPECT_EQ(count("SELECT COUNT(*) FROM records WHERE kind = 'phones' AND member_id = ?",
                    {member.identifier}),
              1);
    EXPECT_EQ(world->service->world().db().text(
                  "SELECT body FROM records WHERE kind = 'phones' AND member_id = ?",
                  {member.identifier}),
              "list-2");

    std::string token;
    // Only the last of the five tokens is held on to. The single row expected below means that the
    // sign-up's token and the first four renewals are gone.
    for (int renewal = 0; renewal < 5; ++renewal)
        token = world->service->world().renewToken(member.identifier);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tokens WHERE member_id = ?", {member.identifier}), 1);
    // Both requests name the same device, so the token alone decides: the newest is accepted and
    // the sign-up's is refused.
    EXPECT_EQ(world->get("/accounts/startup/v1/" + token, {{"UUID", member.uuid}}).status, 200);
    EXPECT_EQ(
        world->get("/accounts/startup/v1/" + member.token, {{"UUID", member.uuid}}).errorCode(),
        "err.037");
}

// The legacy sign-up takes a device without credentials: each field it keeps has a cap.
TEST_F(LocalServiceRecordsTest, ADevicesFieldsAreBounded) {
    struct Case {
        std::string field;
        std::size_t cap;
    };
    // Each field is tried at its cap and one character over while the others stay short, which
    // makes eight sign-ups, four of them kept.
    const Case cases[] = {{"uuid", 128}, {"deviceToken", 256}, {"locale", 64}, {"os", 64}};
    int made = 0;
    for (const auto& c : cases) {
        for (const std::size_t length : {c.cap, c.cap + 1}) {
            // The uuid is new in each round, so a sign-up that is kept adds a row and does not
            // meet a device made earlier. In the rounds that test the uuid itself it is replaced
            // below by 128 or 129 letters, each length being used once.
            std::map<std::string, std::string> fields = {
                {"uuid", "0123456789ABCDEF-" + std::to_string(++made)},
                {"deviceToken", "t"},
                {"locale", "en"},
                {"os", "iOS7.000000"}};
            fields[c.field] = std::string(length, 'a');
            // The values go in unencoded, which works because they hold only letters, digits, dots
            // and hyphens.
            std::string form;
            for (const auto& [name, value] : fields)
                form += (form.empty() ? "" : "&") + name + "=" + value;
            const auto before = count("SELECT COUNT(*) FROM devices");
            auto answer = postForm("/users/signup/v1", form);
            const bool kept = length == c.cap;
            EXPECT_EQ(answer.body.find("err.001") == std::string::npos, kept)
                << c.field << " " << length << " " << answer.body;
            EXPECT_EQ(count("SELECT COUNT(*) FROM devices"), before + kept)
                << c.field << " " << length;
        }
    }
}

// A member who reports a post (or a comment) again adds nothing; another member's report is
// another.
TEST_F(LocalServiceRecordsTest, AMemberReportsAPostOnce) {
    Member alice = world->signUp("Alice");
    Member bob = world->signUp("Bob");
    ASSERT_TRUE(world->postPhoto(alice, "reported", R"({"mentionUsers":[]})").ok());
    // The highest id is the post just made, as nothing else is posted in between; the comment's id
    // is found the same way.
    const auto post = count("SELECT MAX(id) FROM posts");
    ASSERT_TRUE(world
                    ->post("/comments/add/v2", {{"token", alice.token},
                                                {"postIdentifier", std::to_string(post)},
                                                {"comment", "a comment"},
                                                {"mentionUserIds", R"({"mentionUsers":[]})"}})
                    .ok());
    const auto comment = count("SELECT MAX(id) FROM comments");
    auto report = [&](const Member& member) {
        return world->post("/report/v1",
                           {{"token", member.token}, {"postIdentifier", std::to_string(post)}});
    };
    auto reportComment = [&](const Member& member) {
        return world->post("/report/comment/v1", {{"token", member.token},
                                                  {"postIdentifier", std::to_string(post)},
                                                  {"commentIdentifier", std::to_string(comment)}});
    };
    // Repeating is not an error: all six requests are answered as successes, yet they leave two
    // rows, one for the post and one for the comment.
    for (int time = 0; time < 3; ++time) {
        EXPECT_TRUE(report(bob).ok());
        EXPECT_TRUE(reportComment(bob).ok());
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM reports"), 2);
    // A report of the post itself is stored with comment_id 0, which tells it from a report of one
    // of its comments.
    EXPECT_EQ(count("SELECT COUNT(*) FROM reports WHERE comment_id = 0"), 1);
    // Alice wrote the post, and her report of it is still taken, as the third row.
    EXPECT_TRUE(report(alice).ok());
    EXPECT_EQ(count("SELECT COUNT(*) FROM reports"), 3);
}

// Only a comment of the post named is reported: one that does not exist, belongs to another
// post or was deleted adds no row, however often it is tried.
TEST_F(LocalServiceRecordsTest, OnlyACommentOfThePostIsReported) {
    Member alice = world->signUp("Alice");
    Member bob = world->signUp("Bob");
    // Makes one post with one comment and returns both ids, reading each right after it was made,
    // while it is still the highest. It returns a value, so its checks are EXPECT and not ASSERT.
    auto postAndComment = [&](const std::string& text) {
        EXPECT_TRUE(world->postPhoto(alice, text, R"({"mentionUsers":[]})").ok());
        const auto post = count("SELECT MAX(id) FROM posts");
        EXPECT_TRUE(world
                        ->post("/comments/add/v2", {{"token", alice.token},
                                                    {"postIdentifier", std::to_string(post)},
                                                    {"comment", text},
                                                    {"mentionUserIds", R"({"mentionUsers":[]})"}})
                        .ok());
        return std::pair(post, count("SELECT MAX(id) FROM comments"));
    };
    const auto [post, comment] = postAndComment("first");
    const auto [otherPost, otherComment] = postAndComment("second");
    // The third pair exists for its comment, which is deleted next while its post stays.
    const auto [thirdPost, deleted] = postAndComment("third");
    ASSERT_TRUE(world
                    ->del("/comments/delete/v1",
                          {{"token", alice.token}, {"commentIdentifier", std::to_string(deleted)}})
                    .ok());
    auto reportComment = [&](std::int64_t onPost, std::int64_t which) {
        return world->post("/report/comment/v1", {{"token", bob.token},
                                                  {"postIdentifier", std::to_string(onPost)},
                                                  {"commentIdentifier", std::to_string(which)}});
    };
    struct Case {
        const char* what;
        std::int64_t post;
        std::int64_t comment;
    };
    // The ids are wrong in different ways: some belong to no comment, such as deleted + 1, one
    // past the last given out. Two pairs join a real post to a real comment of another post. Zero
    // is tried because the reports table uses it for the post itself, so it must not get in as a
    // comment.
    const Case refused[] = {
        {"a made-up comment", post, otherComment + 1000},
        {"the next comment's number", post, deleted + 1},
        {"no comment", post, 0},
        {"another post's comment", post, otherComment},
        {"a comment under another post", otherPost, comment},
        {"a deleted comment", thirdPost, deleted},
    };
    for (const auto& c : refused) {
        // Tried three times each, so 18 refusals in all have to leave the table empty.
        for (int time = 0; time < 3; ++time) {
            auto answer = reportComment(c.post, c.comment);
            EXPECT_EQ(answer.errorCode(), "err.038") << c.what;
        }
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM reports"), 0);
    // The same two comments that were refused above are accepted under their own posts, which
    // shows that the pairing was the reason and not the member or the comment.
    EXPECT_TRUE(reportComment(post, comment).ok());
    EXPECT_TRUE(reportComment(otherPost, otherComment).ok());
    EXPECT_EQ(count("SELECT COUNT(*) FROM reports"), 2);
}

}  // namespace
