#include "app/service/LRVAccountManager.h"
#include "app/service/LirvaneSNSPhotoContributor.h"

#include <gtest/gtest.h>

#include "app/service/LRVAccountTestSupport.h"
#include "support/StandInService.h"
#include "support/TestFixture.h"

namespace {

using testsupport::CannedResponse;
using Text = std::optional<std::string>;

class LirvaneSNSPhotoContributorTest : public testsupport::Fixture {
  protected:
    void SetUp() override {
        Fixture::SetUp();
        service.useForAllEndpoints();
        // Signing in as 42 gives the session the token "token-42", which the post test looks for
        // in the request.
        accounttest::becomeMember(42);
    }
    testsupport::StandInService service;
};

TEST_F(LirvaneSNSPhotoContributorTest, PostFormFields) {
    struct Case {
        Text message;
        Text mentions;
    };
    // The second and third rows keep a missing caption apart from an empty one: std::nullopt must
    // send no text field at all, while "" must send the field with nothing in it. The last row
    // does the same for missing mentions.
    const Case cases[] = {
        {"Hello {{0}} #sea", R"({"0":{"identifier":7}})"},
        {std::nullopt, "{}"},
        {"", "{}"},
        {"caption", std::nullopt},
    };
    service.route(
        "POST", "/service/timelines/post/v2",
        CannedResponse::json({{"status", 1}, {"photo_id", 77}, {"url", "https://s/p/77"}}));
    for (const auto& c : cases) {
        // Forgets the previous row's request, so lastRequest can only return the one made in this
        // pass.
        service.clearRequests();
        std::optional<Json> answer;
        LirvaneSNSPhotoContributor::postPhotoData(
            LRVAccountManager::currentSession(), "JPEGDATA", std::string("tw-99"),
            std::string("fb-99"), c.message, c.mentions, [&](const Json& json) { answer = json; },
            nullptr);
        // The optional doubles as the arrival flag. Asserting here stops the test before the empty
        // value would be dereferenced.
        ASSERT_TRUE(runUntil([&] { return answer.has_value(); }));
        EXPECT_EQ(foundation::json::integer(*answer, "photo_id"), 77);
        auto request = service.lastRequest();
        ASSERT_TRUE(request);
        // The token travels twice, as a form field and as a header, and both must match the
        // session's member.
        EXPECT_EQ(request->formValue("token"), Text("token-42"));
        EXPECT_EQ(request->header("SNS_TOKEN"), Text("token-42"));
        EXPECT_EQ(request->formValue("text"), c.message);
        EXPECT_EQ(request->formValue("mentionUserIds"), c.mentions);
        const auto* photo = request->part("photo");
        ASSERT_NE(photo, nullptr);
        EXPECT_EQ(photo->fileName, "sorvenka.jpg");
        EXPECT_EQ(photo->contentType, "image/jpeg");
        EXPECT_EQ(photo->content, "JPEGDATA");
        // The outside networks' identifiers never leave the device with the post.
        EXPECT_EQ(request->body.find("tw-99"), std::string::npos);
        EXPECT_EQ(request->body.find("fb-99"), std::string::npos);
    }
}

TEST_F(LirvaneSNSPhotoContributorTest, PostFailureReachesTheCaller) {
    // The failure shows in both places, HTTP status 500 and a body with status 0. The error
    // callback must run and the success callback must not.
    service.route("POST", "/service/timelines/post/v2",
                  CannedResponse::json({{"status", 0}, {"error", {{"code", "err.500"}}}}, 500));
    std::optional<foundation::Error> failed;
    LirvaneSNSPhotoContributor::postPhotoData(
        LRVAccountManager::currentSession(), "JPEG", std::nullopt, std::nullopt, std::nullopt, "{}",
        [](const Json&) { ADD_FAILURE() << "no success"; },
        [&](const foundation::Error& error) { failed = error; });
    ASSERT_TRUE(runUntil([&] { return failed.has_value(); }));
}

TEST_F(LirvaneSNSPhotoContributorTest, DeleteReportsTheIdentifierPassed) {
    // The service answers with 999 although 55 is deleted, so the check below can tell that the
    // callback gets the caller's identifier and not the one in the answer.
    service.route("DELETE", "/service/timelines/post/v1",
                  CannedResponse::json({{"status", 1}, {"postIdentifier", 999}}));
    std::optional<std::int64_t> deleted;
    LirvaneSNSPhotoContributor::deletePostWithPostIdentifier(
        LRVAccountManager::currentSession(), 55,
        [&](std::int64_t identifier) { deleted = identifier; },
        [](const foundation::Error&) { ADD_FAILURE(); });
    ASSERT_TRUE(runUntil([&] { return deleted.has_value(); }));
    EXPECT_EQ(*deleted, 55);
    // Accepts the identifier from the query or, failing that, from the form. If it is in neither,
    // the result is "" and the comparison fails.
    EXPECT_EQ(service.lastRequest()
                  ->queryValue("postIdentifier")
                  .value_or(service.lastRequest()->formValue("postIdentifier").value_or("")),
              "55");
}

}  // namespace
