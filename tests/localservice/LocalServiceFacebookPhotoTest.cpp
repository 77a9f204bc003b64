// A photo posted to Facebook on this machine: the stand-in takes it with a session's token,
// as the Graph API does, keeps the picture and its text in the outbox of the world's data
// and answers as the network answers; it refuses what the network refuses.

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "LocalServiceTestSupport.h"
#include "ServiceFixture.h"
#include "platform/net/MultipartFormData.h"

namespace {

using localservicetest::Answer;

// Each test starts with one Facebook session: identity fb-a, token fbt-a, name Alice A. The tests
// post through HTTP but look at the outbox straight on disk, so they check what was kept and not
// only what was answered.
class LocalServiceFacebookPhotoTest : public localservicetest::ServiceFixture {
  protected:
    // The base SetUp comes first because the session is registered through world. A failed
    // assertion here keeps the test body from running without its session.
    void SetUp() override {
        ServiceFixture::SetUp();
        ASSERT_TRUE(world
                        ->postAsNetwork("/dev/networkSession/v1", {{"network", "facebook"},
                                                                   {"identity", "fb-a"},
                                                                   {"token", "fbt-a"},
                                                                   {"name", "Alice A"}})
                        .ok());
    }

    // A photo post as the application's Graph client sends it: the token in the
    // Authorization header, the message a field and the picture the part "source".
    Answer postPhoto(const std::string& authorization, const Json& fields, const std::string& part,
                     const std::string& picture) {
        net::MultipartFormData form;
        for (const auto& [name, value] : fields.items())
            form.appendPartWithFormData(value.get<std::string>(), name);
        // An empty part name sends no file part, while a part name with an empty picture sends a
        // part of zero bytes. The refusals below use both.
        if (!part.empty())
            form.appendPartWithFileData(picture, part, part + ".jpg", "image/jpeg");
        httplib::Headers headers;
        // Empty means no header at all, which differs from "OAuth ", a header that carries no
        // token.
        if (!authorization.empty())
            headers.emplace("Authorization", authorization);
        // The content type has to come from the same form as the body, since it names the boundary
        // that separates the parts.
        return localservicetest::Client::answerOf(world->client->http().Post(
            "/facebook/me/photos", headers, form.body(), form.contentType().c_str()));
    }

    // The outbox's files, by name.
    std::set<std::string> outbox() const {
        std::set<std::string> names;
        // With the error code, a folder that can't be opened gives an empty set instead of an
        // exception.
        std::error_code ec;
        for (const auto& entry :
             std::filesystem::directory_iterator(world->service->world().mailDirectory(), ec))
            names.insert(entry.path().filename().string());
        return names;
    }
    std::string read(const std::string& name) const {
        // Binary, so that the picture compares byte for byte. A file that can't be opened reads as
        // an empty string.
        std::ifstream in(world->service->world().mailDirectory() / name, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

TEST_F(LocalServiceFacebookPhotoTest, APostKeepsThePhotoAndItsTextInTheOutbox) {
    const std::string picture = localservicetest::Harness::jpeg(640, 640);
    Answer posted =
        postPhoto("OAuth fbt-a", {{"message", "Golden hour #sunset"}}, "source", picture);
    ASSERT_EQ(posted.status, 200) << posted.body;
    const std::string id = foundation::json::string(posted.json, "id");
    // rfind from position 0 can match only at the start, so this is a prefix check.
    ASSERT_EQ(id.rfind("facebook-", 0), 0u) << posted.body;
    // The post's id is the identity, an underscore and the photo's id: facebook-7 would give
    // fb-a_facebook-7.
    EXPECT_EQ(foundation::json::string(posted.json, "post_id"), "fb-a_" + id);

    // Comparing the whole set also shows that no third file is left beside the picture and its
    // text.
    EXPECT_EQ(outbox(), (std::set<std::string>{id + ".jpg", id + ".txt"}));
    EXPECT_EQ(read(id + ".jpg"), picture);
    EXPECT_EQ(read(id + ".txt"), "To: Facebook, the timeline of Alice A (fb-a)\nPhoto: " + id +
                                     ".jpg\n\nGolden hour #sunset\n");
    // Both are the owner's alone, as the outbox's mails are.
    for (const auto& name : outbox()) {
        // The comparison is exact: one bit for the group or for others would fail it.
        const auto mode =
            std::filesystem::status(world->service->world().mailDirectory() / name).permissions();
        EXPECT_EQ(mode, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write)
            << name;
    }

    // A photo without a message, the token as a parameter: the message is empty.
    Answer bare = postPhoto("", {{"access_token", "fbt-a"}}, "source", picture);
    ASSERT_EQ(bare.status, 200) << bare.body;
    const std::string second = foundation::json::string(bare.json, "id");
    // A new id for each post keeps the second from overwriting the files of the first.
    EXPECT_NE(second, id);
    // The three line ends close the photo line, the blank line and the empty message.
    EXPECT_EQ(read(second + ".txt"),
              "To: Facebook, the timeline of Alice A (fb-a)\nPhoto: " + second + ".jpg\n\n\n");
}

TEST_F(LocalServiceFacebookPhotoTest, ThePostsTheNetworkRefusesLeaveNothing) {
    const std::string picture = localservicetest::Harness::jpeg(64, 64);
    // The label, the four arguments of postPhoto and the error code expected in the answer.
    struct Case {
        const char* what;
        std::string authorization;
        Json fields;
        std::string part;
        std::string picture;
        int code;
    };
    // Each row spoils one thing and leaves the rest valid, so the code can be traced to it: 190
    // for the token, 324 for the picture, 100 for the message. The long message is 65537 bytes,
    // one over the cap.
    const Case refusals[] = {
        {"no token", "", {{"message", "hi"}}, "source", picture, 190},
        {"an empty token", "OAuth ", {{"message", "hi"}}, "source", picture, 190},
        {"a token of no session", "OAuth guessed", {{"message", "hi"}}, "source", picture, 190},
        {"a Twitter token", "OAuth twt-a", {{"message", "hi"}}, "source", picture, 190},
        {"no picture", "OAuth fbt-a", {{"message", "hi"}}, "", "", 324},
        {"the picture under another name",
         "OAuth fbt-a",
         {{"message", "hi"}},
         "photo",
         picture,
         324},
        {"an empty picture", "OAuth fbt-a", {{"message", "hi"}}, "source", "", 324},
        {"not a JPEG", "OAuth fbt-a", {{"message", "hi"}}, "source", "GIF89a not a picture", 324},
        {"a message over 64 KiB",
         "OAuth fbt-a",
         {{"message", std::string(64 * 1024 + 1, 'a')}},
         "source",
         picture,
         100},
        {"a message that is not UTF-8",
         "OAuth fbt-a",
         {{"message", std::string("caf\xe9")}},
         "source",
         picture,
         100},
    };
    // The Twitter session is registered before the loop, so twt-a is refused as a token of the
    // other network and not as an unknown one.
    ASSERT_TRUE(world
                    ->postAsNetwork("/dev/networkSession/v1", {{"network", "twitter"},
                                                               {"identity", "tw-a"},
                                                               {"token", "twt-a"},
                                                               {"tokenSecret", "tws-a"}})
                    .ok());
    for (const auto& refusal : refusals) {
        SCOPED_TRACE(refusal.what);
        Answer answer =
            postPhoto(refusal.authorization, refusal.fields, refusal.part, refusal.picture);
        // Status and type are the same for all the refusals; only the code tells them apart.
        EXPECT_EQ(answer.status, 400) << answer.body;
        EXPECT_EQ(foundation::json::integer(answer.json["error"], "code"), refusal.code)
            << answer.body;
        EXPECT_EQ(foundation::json::string(answer.json["error"], "type"), "OAuthException");
    }
    // One check after the loop covers all ten refusals. It has to come before the next post, which
    // is accepted and writes files.
    EXPECT_TRUE(outbox().empty());
    // The cap itself is taken.
    Answer longest =
        postPhoto("OAuth fbt-a", {{"message", std::string(64 * 1024, 'a')}}, "source", picture);
    EXPECT_EQ(longest.status, 200) << longest.body;
}

}  // namespace
