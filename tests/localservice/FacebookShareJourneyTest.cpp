// A member who joined with Facebook shares a shot with Facebook too, in the seeded local
// world: the share screen's Facebook switch asks Facebook (its dialog, in the browser) to let
// the application post, the photo goes to the service and to the Facebook stand-in, and the
// member is back on Home with the post on top; the stand-in keeps the photo and its text in
// the world's outbox. By touches and typing.

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "NetworkSignInJourneyFixture.h"
#include "app/camera/NewMainViewController.h"
#include "app/service/Post.h"
#include "app/share/LRVShareViewController.h"
#include "app/support/UserDefaultManager.h"
#include "app/timeline/TimelineViewController.h"
#include "app/uikit/LRVToggleButton.h"
#include "platform/graphics/ImageIO.h"
#include "platform/media/CaptureDevice.h"
#include "platform/media/PatternCameraSource.h"
#include "platform/ui/Keyboard.h"

namespace {

using foundation::localizedString;

class FacebookShareJourneyTest : public localservicetest::NetworkSignInJourneyFixture {
  protected:
    FacebookShareJourneyTest() { seeded_ = true; }
    void SetUp() override {
        NetworkSignInJourneyFixture::SetUp();
        auto& config = foundation::Config::shared();
        config.set("device.systemVersion", "8.1");
        config.set("photos.authorization", "authorized");
        media::CaptureDevice::setDevices({std::make_shared<media::CaptureDevice>(
            "pattern:back", "Back Camera", media::CaptureDevicePosition::Back,
            std::make_shared<media::PatternCameraSource>(320, 240))});
        UserDefaultManager::sharedManager().setBoolValue(true, "KEY_SHOW_GUIDANCE_FILTER");
    }
    void TearDown() override {
        letTheEditorGo(editor_);
        NetworkSignInJourneyFixture::TearDown();
    }
    // The outbox's files whose names begin with `prefix`.
    std::vector<std::filesystem::path> outbox(const std::string& prefix) const {
        std::vector<std::filesystem::path> found;
        std::error_code ec;
        for (const auto& entry :
             std::filesystem::directory_iterator(world->service->world().mailDirectory(), ec))
            if (entry.path().filename().string().rfind(prefix, 0) == 0)
                found.push_back(entry.path());
        std::sort(found.begin(), found.end());
        return found;
    }
    static std::string contentsOf(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::shared_ptr<NewMainViewController> editor_;
};

TEST_F(FacebookShareJourneyTest, ASharedShotReachesHomeAndFacebook) {
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_TRUE(tapOn(localizedString("ROM_HOME_BUTTON_TITLE_FACEBOOK")));
    ASSERT_NO_FATAL_FAILURE(continueOnFacebookAs("Continue as a new Facebook member"));
    ASSERT_NO_FATAL_FAILURE(finishOnHome());
    ASSERT_NO_FATAL_FAILURE(expectMemberOf("facebook"));
    const std::int64_t alice = LRVAccountManager::currentAccount().SNSIdentifier().value_or(0);
    const std::string name =
        db().text("SELECT name FROM network_sessions WHERE network = 'facebook'").value_or("");
    const std::string identity =
        db().text("SELECT identity FROM network_sessions WHERE network = 'facebook'").value_or("");

    // A shot, as it comes from the camera, finished in the editor.
    ASSERT_TRUE(tapOn("Camera"));
    advance(0.5);
    auto camera = std::dynamic_pointer_cast<ui::NavigationController>(window->rootViewController());
    ASSERT_TRUE(camera);
    ASSERT_TRUE(tapOn("Shutter"));
    ASSERT_TRUE(waitFor([&] {
        return std::dynamic_pointer_cast<NewMainViewController>(camera->topViewController()) !=
               nullptr;
    }));
    editor_ = std::dynamic_pointer_cast<NewMainViewController>(camera->topViewController());
    // The service's filter news shows over the editor first.
    ASSERT_TRUE(waitFor([] { return KVTCustomAlertView::currentAlertView() != nullptr; }));
    advance(0.5);
    ASSERT_TRUE(tapOn(localizedString("ALERT_BUTTON_OK")));
    advance(1);
    ASSERT_TRUE(tapOn("Finish"));
    ASSERT_TRUE(waitFor([&] {
        return std::dynamic_pointer_cast<LRVShareViewController>(camera->topViewController()) !=
               nullptr;
    }));
    auto share = std::dynamic_pointer_cast<LRVShareViewController>(camera->topViewController());
    advance(0.5);
    ui::View::layoutPendingViews();

    // The caption, and Facebook switched on: Facebook asks in the browser whether the
    // application may post for her, and she agrees as herself.
    ASSERT_TRUE(tapOn(localizedString("C_POST_PLACE_HOLDER")));
    ASSERT_TRUE(ui::Keyboard::shared().insertText("Harbour lights #sunset"));
    advance(0.5);
    const std::size_t asked = browserAsked.size();
    ASSERT_TRUE(tapOn("Facebook"));
    ASSERT_TRUE(waitFor([&] { return browserAsked.size() > asked; }));
    std::string answer;
    ASSERT_NO_FATAL_FAILURE(answerOfFacebookDialog("Continue as " + name, &answer));
    EXPECT_TRUE(ui::Application::sharedApplication().openURLFromOutside(answer, std::nullopt));
    ASSERT_TRUE(waitFor([&] { return share->facebookToggleButton()->on(); }));
    advance(1);
    ui::View::layoutPendingViews();
    EXPECT_TRUE(looksLike("facebook_share_switched_on.png"));

    // Shared: the post is on top of her Home, and Facebook has the photo and its text.
    ASSERT_TRUE(tapOn(localizedString("C_POST_SHARE")));
    ASSERT_TRUE(waitFor([&] {
        return std::dynamic_pointer_cast<LRVMainTabBarController>(window->rootViewController()) !=
               nullptr;
    }));
    const auto post = db().integer("SELECT id FROM posts WHERE member_id = ?", {alice});
    ASSERT_TRUE(post);
    EXPECT_EQ(db().text("SELECT text FROM posts WHERE id = ?", {*post}), "Harbour lights #sunset");
    auto timeline = std::dynamic_pointer_cast<TimelineViewController>(home()->topViewController());
    ASSERT_TRUE(timeline);
    ASSERT_TRUE(waitFor([&] {
        return !timeline->isLoading() && !timeline->timelineItems().empty() &&
               timeline->timelineItems()[0]->identifier() == post;
    }));
    const auto texts = outbox("facebook-");
    ASSERT_EQ(texts.size(), 2u);
    ASSERT_EQ(texts[1].extension(), ".txt");
    const std::string stem = texts[1].stem().string();
    EXPECT_EQ(texts[0].filename(), stem + ".jpg");
    EXPECT_EQ(contentsOf(texts[1]), "To: Facebook, the timeline of " + name + " (" + identity +
                                        ")\nPhoto: " + stem + ".jpg\n\nHarbour lights #sunset\n");
    const std::string jpeg = contentsOf(texts[0]);
    auto photo = graphics::decodeImage(
        std::span(reinterpret_cast<const std::uint8_t*>(jpeg.data()), jpeg.size()));
    ASSERT_TRUE(photo);
    EXPECT_EQ(photo->width(), 640);
    EXPECT_EQ(photo->height(), 640);
}

}  // namespace
