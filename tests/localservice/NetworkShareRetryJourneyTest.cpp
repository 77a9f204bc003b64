// A member who joined with Facebook shares a photo to the service and to Facebook; the local
// world's Facebook cannot keep the photo (its outbox is blocked), so that share fails and the
// screen stays. Pressing share again tries Facebook again and leaves the service's post as it
// was: one post, not two.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "NetworkSignInJourneyFixture.h"
#include "app/uikit/LRVToggleButton.h"

namespace {

using foundation::localizedString;

class NetworkShareRetryJourneyTest : public localservicetest::NetworkSignInJourneyFixture {
  protected:
    // Where the stand-in keeps a posted photo becomes a plain file, so every photo post to
    // Facebook fails there.
    void blockTheOutbox() {
        const auto outbox = world->service->world().mailDirectory();
        std::error_code ec;
        std::filesystem::remove_all(outbox, ec);
        std::ofstream(outbox) << "not a folder";
        ASSERT_TRUE(std::filesystem::is_regular_file(outbox));
    }
    std::int64_t postsOf(std::int64_t member) {
        return db()
            .integer("SELECT COUNT(*) FROM posts WHERE member_id = ?", {member})
            .value_or(-1);
    }
    // The Facebook dialog the browser shows, answered as `name`, its answer handed back.
    void continueInBrowserAs(const std::string& name) {
        std::string answer;
        ASSERT_NO_FATAL_FAILURE(answerOfFacebookDialog("Continue as " + name, &answer));
        EXPECT_TRUE(ui::Application::sharedApplication().openURLFromOutside(answer, std::nullopt));
    }
    // Share pressed: the share ends in its error alert, which closes by itself, and the
    // screen stays.
    void shareAndSeeItFail(LRVShareViewController& share) {
        const std::size_t asked = browserAsked.size();
        ASSERT_NO_FATAL_FAILURE(tapShareButton(share));
        ASSERT_TRUE(waitFor([] { return KVTCustomAlertView::currentAlertView() != nullptr; }))
            << shown();
        EXPECT_EQ(browserAsked.size(), asked) << "the right to post was given once";
        auto alert = KVTCustomAlertView::currentAlertView();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->message(),
                  std::optional<std::string>(localizedString("HUD_MESSAGE_ERROR_01")))
            << shown();
        advance(3);
        ASSERT_TRUE(waitFor([] { return KVTCustomAlertView::currentAlertView() == nullptr; }));
        ASSERT_TRUE(waitFor([] { return !ui::ProgressOverlay::isVisible(); })) << shown();
        EXPECT_TRUE(share.view()->window()) << "the screen stays";
    }
};

TEST_F(NetworkShareRetryJourneyTest, ARetryAfterAFailedFacebookShareLeavesOnePost) {
    std::int64_t member = 0;
    std::string name;
    ASSERT_NO_FATAL_FAILURE(joinWithFacebook(member, name));
    advance(5);

    auto share = openShare();
    ASSERT_TRUE(share);
    if (!share->facebookToggleButton()->on()) {
        const std::size_t asked = browserAsked.size();
        ASSERT_TRUE(tapOn("Facebook"));
        ASSERT_TRUE(waitFor([&] {
            return !ui::ProgressOverlay::isVisible() || browserAsked.size() > asked;
        })) << shown();
        // The right to post is asked in the browser, and given.
        ASSERT_GT(browserAsked.size(), asked) << shown();
        ASSERT_NO_FATAL_FAILURE(continueInBrowserAs(name));
        ASSERT_TRUE(waitFor([] { return !ui::ProgressOverlay::isVisible(); })) << shown();
    }
    ASSERT_TRUE(share->facebookToggleButton()->on());
    ASSERT_TRUE(share->lirvaneToggleButton()->on());
    ASSERT_NO_FATAL_FAILURE(blockTheOutbox());

    ASSERT_NO_FATAL_FAILURE(shareAndSeeItFail(*share));
    EXPECT_EQ(postsOf(member), 1);
    ASSERT_NO_FATAL_FAILURE(shareAndSeeItFail(*share));
    EXPECT_EQ(postsOf(member), 1) << "the photo is on the service once";
    ASSERT_NO_FATAL_FAILURE(shareAndSeeItFail(*share));
    EXPECT_EQ(postsOf(member), 1);
}

}  // namespace
