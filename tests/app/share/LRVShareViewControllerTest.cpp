#include "app/share/LRVShareViewController.h"

#include <gtest/gtest.h>

#include "app/service/IncentiveDataManager.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVAccountTestSupport.h"
#include "app/service/LRVApplicationMetadata.h"
#include "app/service/LRVMutableUserAccount.h"
#include "app/service/LRVUserAccount.h"
#include "app/share/LRVShareUsersConfigure.h"
#include "app/share/NewShareEtcViewController.h"
#include "app/shell/LRVStoryboards.h"
#include "app/social/LRVFBManager.h"
#include "app/social/LRVHashtag.h"
#include "app/social/LRVRegistrationNavigationController.h"
#include "app/social/LRVShareMentionUsersDataSource.h"
#include "app/social/LRVTWManager.h"
#include "app/social/PreviewImageView.h"
#include "app/social/ReplyTextView.h"
#include "app/social/ReplyTextViewInternal.h"
#include "app/support/LRVApplicationMetadataDefaults.h"
#include "app/uikit/BaseScreenSupport.h"
#include "app/uikit/KVTAlertButton.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "app/uikit/KVTInsetLabel.h"
#include "app/uikit/LRVToggleButton.h"
#include "app/uikit/UikitTestSupport.h"
#include "platform/display/Screenshot.h"
#include "platform/foundation/ArchiveValue.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/KeyedArchive.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/kits/DesktopHandoff.h"
#include "platform/kits/FacebookSession.h"
#include "platform/kits/MixiClient.h"
#include "platform/kits/TwitterClient.h"
#include "platform/net/FormURLEncoding.h"
#include "platform/ui/Application.h"
#include "platform/ui/ComposeViewController.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"
#include "support/FacebookBrowser.h"
#include "support/Screenshots.h"
#include "support/StandInService.h"

namespace {

using testsupport::CannedResponse;
using Text = std::optional<std::string>;

constexpr const char* kPostPath = "/service/timelines/post/v2";
constexpr const char* kTweetPath = "/twitter/statuses/update_with_media.json";
constexpr const char* kPhotosPath = "/facebook/me/photos";

// A 640-point square photo with a soft diagonal gradient.
graphics::Image photo() {
    const int side = 320;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(side) * side * 4);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            auto* p = &pixels[(static_cast<std::size_t>(y) * side + x) * 4];
            // Multiplying before dividing matters in integer arithmetic, since x / side is 0 for
            // every x here. Red runs from 90 to 90 + 319 * 120 / 320 = 209, green from 140 to 219
            // and blue from 200 down to 141, so no value leaves the range of a byte.
            p[0] = static_cast<std::uint8_t>(90 + x * 120 / side);
            p[1] = static_cast<std::uint8_t>(140 + y * 80 / side);
            p[2] = static_cast<std::uint8_t>(200 - (x + y) * 60 / (2 * side));
            p[3] = 255;
        }
    }
    return graphics::Image(side, side, std::move(pixels));
}

class LRVShareViewControllerTest : public uikittest::WindowFixture {
  protected:
    testsupport::StandInService service;
    std::shared_ptr<LRVShareViewController> screen;
    std::shared_ptr<ui::NavigationController> navigation;

    void SetUp() override {
        WindowFixture::SetUp();
        service.useForAllEndpoints();
        // The screen is made from a storyboard scene, so the scenes have to be registered before
        // open() asks for one.
        LRVStoryboards::registerScenes();
        auto& config = foundation::Config::shared();
        config.set("site.baseURL", "https://site.test");
        config.set("twitter.consumerKey", "key");
        config.set("twitter.consumerSecret", "secret");
        // The incentive of a post is already granted unless a test says otherwise.
        service.route("POST", "/service/incentive/add/v1", CannedResponse::json({{"status", 1}}));
        answerPost({{"status", 1}, {"photo_id", "77"}, {"url", "https://site.test/p/77"}});
    }
    void TearDown() override {
        // The overlay is shared and would outlive the test. The screen and its navigation are let
        // go before the base fixture takes the window down.
        ui::ProgressOverlay::dismiss();
        screen.reset();
        navigation.reset();
        WindowFixture::TearDown();
    }
    // A later route for the same path replaces the earlier one, so a test can override the success
    // that SetUp registers.
    void answerPost(const Json& answer, int status = 200) {
        service.route("POST", kPostPath, CannedResponse::json(answer, status));
    }
    // Prepares both sides of a linked account: the local session with its toggle, and the
    // service's list of links that the screen asks for when a member opens it. The two have to
    // agree, because a list without Twitter turns the toggle off. The path ends in "token-42",
    // which fits the member that open() logs in.
    void linkTwitter() {
        auto& twitter = LRVTWManager::sharedManager();
        twitter.setCurrentTwitterID("tw-1", "TW", "tw-token", "tw-secret", "tw_screen",
                                    std::nullopt);
        LRVShareUsersConfigure::standardConfigure().setTwitterToggleButtonOn(true);
        service.route("GET", "/service/accounts/getLinkid/v1/token-42",
                      CannedResponse::json({{"status", 1},
                                            {"twitterId", "tw-1"},
                                            {"twitterToken", "tw-token"},
                                            {"twitterTokenSecret", "tw-secret"},
                                            {"twitterScreenName", "tw_screen"}}));
    }
    // With member false nobody is logged in, but nobody is logged out either, so a test that mixes
    // both kinds has to open the device-only screens first. The photo is set before the push, and
    // the waits at the end let the first requests and the layout finish.
    void open(bool member = true) {
        if (member)
            accounttest::becomeMember(42);
        screen = BaseScreenSupport::instantiate<LRVShareViewController>(
            LRVShareViewController::kStoryboardName, LRVShareViewController::kIdentifier);
        ASSERT_TRUE(screen);
        screen->setEditImage(photo());
        navigation =
            std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
        window->setRootViewController(navigation);
        navigation->pushViewController(screen, false);
        advance(0.5);
        runUntilQuiet();
        ui::View::layoutPendingViews();
    }
    static bool type(const std::string& text) { return ui::Keyboard::shared().insertText(text); }
    std::size_t requestsTo(const std::string& path) const {
        std::size_t n = 0;
        for (const auto& request : service.requests())
            n += request.path == path;
        return n;
    }
    // Sharing to the end sets this stored flag, so tests use it as the sign that the screen went
    // on to the timeline. It survives the screen, so a loop has to clear it between cases.
    static bool timelineFlag() {
        return foundation::UserDefaults::standard().boolForKey("TIMELINE_AFTER_SHOOTING");
    }
    static std::vector<std::string> stampNames() {
        std::vector<std::string> names;
        for (const auto& stamp : uikittest::stamps())
            names.push_back(stamp.name);
        return names;
    }
    // How often the usage event of `code` was stamped.
    static long count(const std::vector<std::string>& names, const std::string& code) {
        // Stamps are recorded by event name, so the code is turned into its name before comparing.
        return std::count(names.begin(), names.end(), uikittest::eventName(code));
    }
};

TEST_F(LRVShareViewControllerTest, MemberSeesOwnToggleOnAndCannotSwitchItOff) {
    // Stored as off beforehand, to show that opening the screen as a member turns it back on, in
    // the stored setting as well as on the button.
    LRVShareUsersConfigure::standardConfigure().setLirvaneToggleButtonOn(false);
    open();
    EXPECT_TRUE(screen->lirvaneToggleButton()->on());
    EXPECT_TRUE(LRVShareUsersConfigure::standardConfigure().lirvaneToggleButtonOn());
    // The tap's own result is not asserted; what counts is that the toggle is still on afterwards.
    tapOn("Lirvane");
    EXPECT_TRUE(screen->lirvaneToggleButton()->on());
    EXPECT_FALSE(screen->facebookToggleButton()->on());
    EXPECT_FALSE(screen->twitterToggleButton()->on());
    EXPECT_FALSE(screen->mixiToggleButton()->on());
}

// Without an account the own toggle can be switched both ways, and the tap off also reaches the
// stored setting.
TEST_F(LRVShareViewControllerTest, DeviceOnlyUserSwitchesTheOwnToggle) {
    open(false);
    ASSERT_TRUE(screen->lirvaneToggleButton()->on());
    ASSERT_TRUE(tapOn("Lirvane"));
    EXPECT_FALSE(screen->lirvaneToggleButton()->on());
    EXPECT_FALSE(LRVShareUsersConfigure::standardConfigure().lirvaneToggleButtonOn());
    ASSERT_TRUE(tapOn("Lirvane"));
    EXPECT_TRUE(screen->lirvaneToggleButton()->on());
}

TEST_F(LRVShareViewControllerTest, LinkRemovedElsewhereTurnsTwitterOff) {
    linkTwitter();
    // Replaces the list from linkTwitter with one that has no Twitter fields, as if the link had
    // been removed elsewhere.
    service.route("GET", "/service/accounts/getLinkid/v1/token-42",
                  CannedResponse::json({{"status", 1}}));
    open();
    // Waiting for the request first shows that the screen did ask; the toggle then changes once
    // the answer has been handled.
    ASSERT_TRUE(
        runUntil([&] { return requestsTo("/service/accounts/getLinkid/v1/token-42") > 0; }));
    ASSERT_TRUE(runUntil(
        [] { return !LRVShareUsersConfigure::standardConfigure().twitterToggleButtonOn(); }));
    EXPECT_FALSE(screen->twitterToggleButton()->on());
}

TEST_F(LRVShareViewControllerTest, MemberPostsCaptionWithMentionAndHashtagThenGoesToTimeline) {
    service.route("GET", "/service/mentions/*",
                  CannedResponse::json(
                      {{"status", 1},
                       {"mentionUserDtoList",
                        {{{"identifier", 8}, {"displayName", "Abby"}, {"lirvaneId", "abby"}}}}}));
    open();
    ASSERT_TRUE(ui::Keyboard::shared().isVisible());
    // The unfinished "@ab" at the caret is what starts the search for users.
    ASSERT_TRUE(type("Sunset with @ab"));
    ASSERT_TRUE(runUntil([&] { return screen->searchResultVisible(); }));
    ASSERT_TRUE(tapOn("Abby"));
    EXPECT_FALSE(screen->searchResultVisible());
    ASSERT_TRUE(type("#sea"));
    // The tap put the display name and a space in place of "@ab", so "#sea" follows as a word of
    // its own.
    EXPECT_EQ(screen->commentView()->text(), "Sunset with Abby #sea");

    ASSERT_TRUE(tapOn(foundation::localizedString("C_POST_SHARE")));
    ASSERT_TRUE(runUntil([&] { return timelineFlag(); }));
    // Other requests, such as the incentive's, can come after the post, so the last one need not
    // be it. The loop picks the latest request made to the post's path.
    auto post = service.lastRequest();
    for (const auto& request : service.requests()) {
        if (request.path == kPostPath)
            post = request;
    }
    ASSERT_TRUE(post);
    EXPECT_EQ(post->path, kPostPath);
    // The name shown on the screen is replaced in the posted text by a marked identifier, 8 for
    // Abby. The same identifier is also listed in mentionUserIds.
    EXPECT_EQ(post->formValue("text"), Text("Sunset with <-{{->id8<-}}-> #sea"));
    EXPECT_NE(post->formValue("mentionUserIds").value_or("").find("8"), std::string::npos);
    ASSERT_NE(post->part("photo"), nullptr);
    EXPECT_EQ(screen->sharePageURL(), Text("https://site.test/p/77"));
    // The caption's hashtag is offered next time.
    bool stored = false;
    // No wait follows, so this search has to call its success handler before it returns.
    screen->mentionUsersDataSource()->searchHasttags(
        "se", [&] { stored = true; }, [](const foundation::Error*) {});
    EXPECT_TRUE(stored);
    const auto names = stampNames();
    EXPECT_EQ(count(names, "9020"), 1);
    EXPECT_EQ(count(names, "6231"), 2);
    EXPECT_EQ(requestsTo("/service/incentive/add/v1"), 1u);
    EXPECT_EQ(count(names, "4530"), 1);
}

TEST_F(LRVShareViewControllerTest, OwnPostFailureShowsOnlyItsMessage) {
    // Twitter is on so that a next step exists. The tweet carries the page of the own post, so a
    // failed post must end the share before any tweet goes out.
    linkTwitter();
    answerPost({{"status", 0}, {"error", {{"code", "err.500"}}}}, 500);
    open();
    ASSERT_TRUE(runUntil([&] { return screen->twitterToggleButton()->on(); }));
    ASSERT_TRUE(tapOn(foundation::localizedString("C_POST_SHARE")));
    ASSERT_TRUE(runUntil([] { return KVTCustomAlertView::currentAlertView() != nullptr; }));
    auto alert = KVTCustomAlertView::currentAlertView();
    EXPECT_EQ(alert->message(), Text(foundation::localizedString("HUD_MESSAGE_ERROR_08")));
    EXPECT_EQ(requestsTo(kTweetPath), 0u);
    EXPECT_FALSE(timelineFlag());
    EXPECT_EQ(count(stampNames(), "6231"), 0);
    // The alert closes by itself after two seconds.
    advance(2.5);
    EXPECT_EQ(KVTCustomAlertView::currentAlertView(), nullptr);
}

// Own service ok; Twitter ok, cancelled (compose sheet closed) or failed (duplicate).
TEST_F(LRVShareViewControllerTest, TwitterStepOutcomes) {
    struct Case {
        const char* name;
        CannedResponse answer;
        bool cancelSheet;
        bool error;
    };
    // A 401 with code 89 opens the compose sheet, and closing that sheet counts as a skipped step:
    // the share still ends at the timeline. A 403 with code 187 shows the alert and keeps the user
    // on the screen.
    const Case cases[] = {
        {"ok", CannedResponse::json({{"id_str", "1"}}), false, false},
        {"cancel", CannedResponse::json({{"errors", {{{"code", 89}}}}}, 401), true, false},
        {"fail", CannedResponse::json({{"errors", {{{"code", 187}}}}}, 403), false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The flag and the recorded requests outlive a screen. A true left over from the case
        // before would end the wait for the timeline before this case had done anything.
        foundation::UserDefaults::standard().setBool(false, "TIMELINE_AFTER_SHOOTING");
        service.clearRequests();
        linkTwitter();
        service.route("POST", kTweetPath, c.answer);
        open();
        ASSERT_TRUE(runUntil([&] { return screen->twitterToggleButton()->on(); }));
        ASSERT_TRUE(tapOn(foundation::localizedString("C_POST_SHARE")));
        ASSERT_TRUE(runUntil([&] { return requestsTo(kTweetPath) > 0; }));
        auto tweet = service.lastRequest();
        // No caption was typed, so the status is the address of the post's page alone.
        EXPECT_EQ(tweet->formValue("status"), Text("https://site.test/p/77"));
        if (c.cancelSheet) {
            std::shared_ptr<ui::ComposeViewController> sheet;
            ASSERT_TRUE(runUntil([&] {
                sheet = std::dynamic_pointer_cast<ui::ComposeViewController>(
                    navigation->presentedViewController());
                return sheet != nullptr;
            }));
            // Gives the sheet time to finish appearing before the button is pressed, and the next
            // wait gives it time to go away.
            advance(1);
            sheet->pressCancel();
            advance(1);
        }
        if (c.error) {
            ASSERT_TRUE(runUntil([] { return KVTCustomAlertView::currentAlertView() != nullptr; }));
            EXPECT_EQ(KVTCustomAlertView::currentAlertView()->message(),
                      Text(foundation::format(foundation::localizedString("HUD_MESSAGE_ERROR_25"),
                                              "tw_screen")));
            // The flag is read after the screen has come to rest, so a late move to the timeline
            // would still be caught.
            runUntilQuiet();
            EXPECT_FALSE(timelineFlag());
            // Longer than the alert's two seconds, so it is gone before the next case looks for
            // one.
            advance(3);
        } else {
            ASSERT_TRUE(runUntil([&] { return timelineFlag(); }));
        }
        // Drops the screen and gives the window its first root again, so the next case opens a new
        // screen and not one that remembers an earlier post.
        screen.reset();
        navigation.reset();
        window->setRootViewController(root);
    }
}

// After a failed tweet the screen stays; pressing share again tweets the photo with the page
// of the post already made, and posts nothing to the service a second time.
TEST_F(LRVShareViewControllerTest, ARetryAfterAFailedTweetPostsThePhotoOnce) {
    linkTwitter();
    service.route("POST", kTweetPath, CannedResponse::json({{"errors", {{{"code", 187}}}}}, 403));
    open();
    ASSERT_TRUE(runUntil([&] { return screen->twitterToggleButton()->on(); }));
    ASSERT_TRUE(tapOn(foundation::localizedString("C_POST_SHARE")));
    ASSERT_TRUE(runUntil([] { return KVTCustomAlertView::currentAlertView() != nullptr; }));
    // The alert has to be gone before the button is tapped again, and it closes by itself within
    // this time.
    advance(3);
    ASSERT_EQ(KVTCustomAlertView::currentAlertView(), nullptr);
    EXPECT_FALSE(timelineFlag()) << "the screen stays";
    EXPECT_EQ(requestsTo(kPostPath), 1u);
    EXPECT_EQ(requestsTo(kTweetPath), 1u);

    // Replaces the failing answer, so the second press gets through. The screen has kept the first
    // post's page and goes straight to the tweet.
    service.route("POST", kTweetPath, CannedResponse::json({{"id_str", "2"}}));
    ASSERT_TRUE(tapOn(foundation::localizedString("C_POST_SHARE")));
    ASSERT_TRUE(runUntil([&] { return timelineFlag(); }));
    EXPECT_EQ(requestsTo(kPostPath), 1u) << "the photo went to the service once";
    EXPECT_EQ(requestsTo(kTweetPath), 2u);
    EXPECT_EQ(service.lastRequest()->formValue("status"), Text("https://site.test/p/77"))
        << "the first post's page";
    EXPECT_EQ(count(stampNames(), "9020"), 1) << "one post stamp";
}

TEST_F(LRVShareViewControllerTest, DeviceOnlyUserWithTwitterOnlySeesSuccessThenTimeline) {
    auto& twitter = LRVTWManager::sharedManager();
    // linkTwitter isn't used here, because the list of links it routes belongs to a member's token
    // and this user has none.
    twitter.setCurrentTwitterID("tw-1", "TW", "tw-token", "tw-secret", "tw_screen", std::nullopt);
    LRVShareUsersConfigure::standardConfigure().setTwitterToggleButtonOn(true);
    service.route("POST", kTweetPath, CannedResponse::json({{"id_str", "1"}}));
    open(false);
    ASSERT_TRUE(tapOn("Lirvane"));  // own toggle off
    ASSERT_TRUE(screen->twitterToggleButton()->on());
    ASSERT_TRUE(type("Evening"));
    ASSERT_TRUE(tapOn(foundation::localizedString("C_POST_SHARE")));
    ASSERT_TRUE(
        runUntil([&] { return ui::ProgressOverlay::isVisible() && requestsTo(kTweetPath); }));
    EXPECT_EQ(requestsTo(kPostPath), 0u);
    // No post was made, so the photo has no page. The site's base address from the configuration
    // takes its place, on its own line below the caption.
    EXPECT_EQ(service.lastRequest()->formValue("status"), Text("Evening\nhttps://site.test"));
    // The success message first, the timeline 0.4 s later.
    ASSERT_TRUE(runUntil([&] { return count(stampNames(), "6231") == 2; }));
    EXPECT_FALSE(timelineFlag());
    advance(0.5);
    EXPECT_TRUE(timelineFlag());
}

TEST_F(LRVShareViewControllerTest, DeviceOnlyUserWithOwnToggleGoesThroughRegistration) {
    bool registered = false;
    open(false);
    ASSERT_TRUE(tapOn(foundation::localizedString("C_POST_SHARE")));
    ASSERT_TRUE(runUntil([] {
        return LRVRegistrationNavigationController::shownNavigationController() != nullptr;
    }));
    EXPECT_EQ(requestsTo(kPostPath), 0u);
    // Signing up closes the flow; the share runs without a second press.
    accounttest::becomeMember(42);
    registered = true;
    LRVRegistrationNavigationController::dismiss();
    ASSERT_TRUE(runUntil([&] { return registered && requestsTo(kPostPath) == 1; }));
    ASSERT_TRUE(runUntil([&] { return timelineFlag(); }));
    advance(1);
}

TEST_F(LRVShareViewControllerTest, ClosingRegistrationWithoutAccountPostsNothing) {
    open(false);
    ASSERT_TRUE(tapOn(foundation::localizedString("C_POST_SHARE")));
    ASSERT_TRUE(runUntil([] {
        return LRVRegistrationNavigationController::shownNavigationController() != nullptr;
    }));
    LRVRegistrationNavigationController::dismiss();
    // A post that must not happen can't be waited for, so the test lets time pass and the requests
    // settle before it counts them.
    advance(1);
    runUntilQuiet();
    EXPECT_EQ(requestsTo(kPostPath), 0u);
    EXPECT_EQ(navigation->topViewController(), screen);
}

TEST_F(LRVShareViewControllerTest, OtherServicesGetTheCaptionPhotoAndSharePage) {
    open();
    ASSERT_TRUE(type("Caption"));
    ASSERT_TRUE(tapOn(foundation::localizedString("C_POST_GOTO_ETC")));
    advance(1);
    auto etc =
        std::dynamic_pointer_cast<NewShareEtcViewController>(navigation->topViewController());
    ASSERT_TRUE(etc);
    EXPECT_EQ(etc->shareMessage(), Text("Caption"));
    // Nothing has been posted at this point, so there is no page to hand over, just the caption
    // and the photo.
    EXPECT_FALSE(etc->sharePageURL());
    EXPECT_EQ(etc->shareImage().width(), screen->editImage().width());
}

TEST_F(LRVShareViewControllerTest, Screenshot) {
    service.route("GET", "/service/mentions/*",
                  CannedResponse::json(
                      {{"status", 1},
                       {"mentionUserDtoList",
                        {{{"identifier", 8}, {"displayName", "Abby"}, {"lirvaneId", "abby"}},
                         {{"identifier", 9}, {"displayName", "Abel"}, {"lirvaneId", "abel"}}}}}));
    linkTwitter();
    open();
    ASSERT_TRUE(runUntil([&] { return screen->twitterToggleButton()->on(); }));
    // The text ends in "@ab", so the list opens for the word at the caret, while the mention and
    // the hashtag on the first line stand finished in the same picture.
    ASSERT_TRUE(type("Sunset with @mika_t and #sea\nhello @ab"));
    ASSERT_TRUE(runUntil([&] { return screen->searchResultVisible(); }));
    // Lets the list finish appearing and the layout settle; otherwise the picture would depend on
    // when it was taken.
    advance(1);
    ui::View::layoutPendingViews();
    auto shot = display::Screenshot::capture(*window, 2);
    EXPECT_TRUE(testsupport::matchesScreenshot(shot, "share/share_screen.png"));
}

// The share's error alert is as wide as its message asks, up to the width of an alert: a
// short one stands on one line, a long one wraps, centred on every line; either closes by
// itself after two seconds.
TEST_F(LRVShareViewControllerTest, TheErrorAlertFitsItsMessage) {
    struct Case {
        const char* message;
        double minimumWidth, maximumWidth;
        int lines;
        const char* reference;
    };
    // The range from 279.5 to 280.5 pins the width at 280 with half a point to spare. The short
    // message must stay at 270 or below, which shows that the alert shrinks to fit.
    const Case cases[] = {
        {"Could not share.", 150, 270, 1, "share/error_alert_short.png"},
        {"Could not share with Facebook.", 279.5, 280.5, 2, "share/error_alert_facebook.png"},
        {"Could not post the photo. Please try again later, or share it from your profile.", 279.5,
         280.5, 4, "share/error_alert_long.png"},
    };
    uikittest::launchAppearance();
    open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        screen->showErrorMessage(c.message);
        // Long enough for the alert to appear and well short of the two seconds after which it
        // closes.
        advance(0.5);
        auto alert = KVTCustomAlertView::currentAlertView();
        ASSERT_TRUE(alert);
        const ui::Rect frame = alert->frame();
        EXPECT_GE(frame.width(), c.minimumWidth);
        EXPECT_LE(frame.width(), c.maximumWidth);
        EXPECT_NEAR(frame.x() + frame.width() / 2, window->bounds().width() / 2, 0.5) << "centred";
        auto label = alert->messageLabel();
        ASSERT_TRUE(label && !label->isHidden());
        // The number of lines is the label's height divided by the height of one line in the
        // 18-point bold font. The tolerance of 0.3 absorbs rounding but can't hide a line too many
        // or too few.
        const double line = graphics::Font::boldSystemFont(18).lineHeight();
        EXPECT_NEAR(label->frame().height() / line, c.lines, 0.3);
        // The padding takes 40 points of the width, so an alert 280 wide leaves 240 for its text.
        EXPECT_NEAR(label->frame().width(), frame.width() - 40, 0.01) << "inside the padding";
        EXPECT_EQ(label->textAlignment(), graphics::TextAlignment::Center) << "on every line";
        ui::View::layoutPendingViews();
        EXPECT_TRUE(
            testsupport::matchesScreenshot(display::Screenshot::capture(*window, 2), c.reference));
        // Together with the half second above this makes three seconds, so the alert has closed
        // before the next message is shown.
        advance(2.5);
        EXPECT_EQ(KVTCustomAlertView::currentAlertView(), nullptr);
    }
}

// On a desktop no keys rise: the caption's suggestions show where they can be clicked all the
// same, and follow the caret into and out of the word being written.
TEST_F(LRVShareViewControllerTest, OnADesktopSuggestionsFollowTheCaret) {
    using Key = ui::Keyboard::Key;
    // Set before the screen opens, so that it comes up without keys covering it, which the
    // assertion after open() confirms.
    ui::Keyboard::shared().setPhysical(true);
    // The hashtag offered below comes from this stored entry, while the mention comes from the
    // routed answer.
    LRVHashtag::createOrUpdate("#sunset", LRVHashtag::kTypeViewed);
    service.route("GET", "/service/mentions/*",
                  CannedResponse::json(
                      {{"status", 1},
                       {"mentionUserDtoList",
                        {{{"identifier", 8}, {"displayName", "Abby"}, {"lirvaneId", "abby"}}}}}));
    struct Case {
        const char* name;
        std::string typed;
        std::vector<Key> keys;
        const char* offered;  // the first row; null when the list is hidden
    };
    // The caret decides, not the text: one step left from the end of "#su" hides the list and End
    // brings it back. In the last case "With @ab today" has 14 characters, so End puts the caret
    // at 14 and six steps left at 8, right behind "@ab".
    const std::vector<Case> cases = {
        {"a hashtag being typed", "Bars #su", {}, "#sunset"},
        {"left out of the hashtag's end", "Bars #su", {Key::Left}, nullptr},
        {"back to its end", "Bars #su", {Key::Left, Key::Left, Key::End}, "#sunset"},
        {"a mention being typed", "With @ab", {}, "Abby"},
        {"home", "With @ab", {Key::Home}, nullptr},
        {"into a mention before other words",
         "With @ab today",
         {Key::End, Key::Left, Key::Left, Key::Left, Key::Left, Key::Left, Key::Left},
         "Abby"},
    };
    open();
    auto caption = screen->commentView()->textView();
    ASSERT_TRUE(caption->isFirstResponder());
    ASSERT_FALSE(ui::Keyboard::shared().coversScreen());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one screen, so the caption is emptied first; otherwise text would pile
        // up and the caret would start somewhere else.
        screen->commentView()->clearAll();
        ASSERT_TRUE(type(c.typed));
        ASSERT_TRUE(runUntilQuiet());
        for (Key key : c.keys)
            ASSERT_TRUE(ui::Keyboard::shared().pressKey(key));
        // Waits a second time, since moving the caret can change what is offered just as typing
        // does.
        ASSERT_TRUE(runUntilQuiet());
        ui::View::layoutPendingViews();
        EXPECT_EQ(screen->searchResultVisible(), c.offered != nullptr);
        if (!c.offered)
            continue;
        const ui::Rect list = screen->mentionSearchTableView()->frame();
        // Both edges are measured in the screen's own view: the list starts no higher than the
        // caption's lower edge, and the next check keeps its end within the view.
        EXPECT_GE(list.y(),
                  screen->commentView()
                      ->convertRectToView(screen->commentView()->bounds(), screen->view().get())
                      .maxY());
        EXPECT_LE(list.maxY(), screen->view()->bounds().height());
        auto row = find(c.offered);
        ASSERT_TRUE(row);
        // Asks the window what lies at the middle of the row. If something covered the list, the
        // hit would be outside it and a click would miss.
        auto hit = window->hitTest(centreOf(*row));
        EXPECT_TRUE(hit && hit->isDescendantOfView(screen->mentionSearchTableView()));
    }
    // A click on a hashtag puts it in place of the one at the caret.
    screen->commentView()->clearAll();
    ASSERT_TRUE(type("Bars #su"));
    ASSERT_TRUE(tapOn("#sunset"));
    EXPECT_EQ(screen->commentView()->text(), "Bars #sunset");
    // "Bars " has 5 characters and "#sunset" has 7, so a caret at 12 stands right behind the
    // hashtag put in.
    EXPECT_EQ(caption->selectedRange().location, 12u);
    EXPECT_TRUE(caption->isFirstResponder());
    EXPECT_FALSE(screen->searchResultVisible());
    // Ending the editing puts the list away, as the keys going down would.
    ASSERT_TRUE(type(" #su"));
    ASSERT_TRUE(screen->searchResultVisible());
    ASSERT_TRUE(ui::Keyboard::shared().pressEscape());
    EXPECT_FALSE(caption->isFirstResponder());
    EXPECT_FALSE(screen->searchResultVisible());
    // A click behind it begins the editing with the list offered again.
    const ui::Rect end = caption->caretRectForPosition(caption->length());
    // The point lies 20 to the right of the caret's place at the end and halfway down its height,
    // beyond the text. The caret therefore lands at the end, which is in the unfinished hashtag.
    window->tap(caption->convertPointToView({end.x() + 20, end.y() + end.height() / 2}, nullptr));
    ASSERT_TRUE(caption->isFirstResponder());
    EXPECT_EQ(caption->selectedRange().location, caption->length());
    EXPECT_TRUE(screen->searchResultVisible());
}

}  // namespace

namespace {

// A member turning Twitter on links the session's account after confirming it.
TEST_F(LRVShareViewControllerTest, MemberLinksTwitterAfterConfirming) {
    struct Case {
        const char* name;
        Json uniqueCheck;
        bool pressOK;
        bool linked;
        bool sessionKept;
    };
    // With OK the outcome depends on the service's unique check. A refusal with err.004 leaves the
    // toggle off and also ends the Twitter session. Cancelling leaves the toggle off too but keeps
    // the session.
    const Case cases[] = {
        {"linked", {{"status", 1}}, true, true, true},
        {"taken", {{"status", 0}, {"error", {{"code", "err.004"}}}}, true, false, false},
        {"declined", {{"status", 1}}, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set again in each round, because the "taken" case ends with the session closed.
        LRVTWManager::sharedManager().setCurrentTwitterID("tw-1", "TW", "tw-token", "tw-secret",
                                                          "tw_screen", std::nullopt);
        LRVShareUsersConfigure::standardConfigure().setTwitterToggleButtonOn(false);
        // The service knows of no link and the stored toggle is off, so turning it on has to go
        // through the whole linking.
        service.route("GET", "/service/accounts/getLinkid/v1/token-42",
                      CannedResponse::json({{"status", 1}}));
        service.route("GET", "/twitter/account/verify_credentials.json",
                      CannedResponse::json({{"screen_name", "tw_screen"}}));
        service.route("GET", "/twitter/users/show.json",
                      CannedResponse::json({{"id_str", "tw-1"}, {"screen_name", "tw_screen"}}));
        service.route("POST", "/service/accounts/uniqueCheck/v1",
                      CannedResponse::json(c.uniqueCheck));
        service.route("POST", "/service/accounts/modify/v1", CannedResponse::json({{"status", 1}}));
        open();
        ASSERT_FALSE(screen->twitterToggleButton()->on());
        ASSERT_TRUE(tapOn("Twitter"));
        EXPECT_TRUE(screen->twitterToggleButton()->on()) << "shown on while linking";
        ASSERT_TRUE(runUntil([] { return KVTCustomAlertView::currentAlertView() != nullptr; }));
        auto alert = KVTCustomAlertView::currentAlertView();
        EXPECT_EQ(alert->message(),
                  Text(foundation::localizedString("ALERT_CONFIRM_LOGIN") + "\ntw_screen"));
        // The button is found by its title, so the same loop can press OK or cancel.
        const std::string button =
            foundation::localizedString(c.pressOK ? "ALERT_BUTTON_OK" : "ACTION_SHEET_MENU_CANCEL");
        for (const auto& b : alert->buttons()) {
            if (b->titleForState(ui::ControlStateNormal) == button)
                alert->pressButton(b);
        }
        advance(1);
        // The cases end differently: a link made shows in the stored setting, while a failed or
        // declined one shows as the button falling back to off.
        ASSERT_TRUE(runUntil([&] {
            return c.linked ? LRVShareUsersConfigure::standardConfigure().twitterToggleButtonOn()
                            : !screen->twitterToggleButton()->on();
        }));
        EXPECT_EQ(LRVShareUsersConfigure::standardConfigure().twitterToggleButtonOn(), c.linked);
        EXPECT_EQ(screen->twitterToggleButton()->on(), c.linked);
        EXPECT_EQ(LRVTWManager::sharedManager().isSessionOpen(), c.sessionKept);
        // Gives a remaining alert time to close before the screen is dropped and the next case
        // looks for its own.
        advance(3);
        screen.reset();
        navigation.reset();
        window->setRootViewController(root);
        service.clearRequests();
    }
}

}  // namespace

namespace {

// The questionnaire prompt: never on the first visit, once for a device-only user whose
// language is Japanese; a member only loses the keyboard.
TEST_F(LRVShareViewControllerTest, QuestionnairePrompt) {
    struct Case {
        bool member;
        const char* language;
        bool explained;
        bool prompt;
    };
    // The member's row has to stay last: open() logs a member in and nothing here logs him out, so
    // a device-only row after it would run as a member.
    const Case cases[] = {
        {false, "ja", false, false},
        {false, "ja", true, true},
        {false, "en", true, false},
        {true, "ja", true, false},
    };
    auto& defaults = foundation::UserDefaults::standard();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.member ? "member " : "device-only ") + c.language);
        // The language belongs to the account, so it is set before the screen opens and decides
        // about the prompt.
        LRVAccountManager::currentAccount().updateAccountWithTransactionIgnoreErrors(
            [&](LRVMutableUserAccount& account) { account.setDeviceLanguageCode(c.language); });
        // False stands for a first visit. Opening the screen sets it to true, which is checked
        // right after open().
        defaults.setBool(c.explained, "is_explanation");
        auto& metadata = LRVApplicationMetadata::sharedInstance().userDefaults();
        // Armed again for each case, because showing the prompt switches it off.
        metadata.setBool(true, "questantIsVisible");
        metadata.setString(std::string("Tell us about you"), "questantDialogMassage");
        open(c.member);
        EXPECT_TRUE(defaults.boolForKey("is_explanation"));
        auto alert = KVTCustomAlertView::currentAlertView();
        EXPECT_EQ(alert != nullptr, c.prompt);
        if (alert) {
            EXPECT_EQ(alert->message(), Text("Tell us about you"));
            EXPECT_FALSE(metadata.questantIsVisible()) << "offered once";
            alert->dismiss();
        }
        // On a first visit the keyboard comes up; on the later ones it stays down, with or without
        // the prompt.
        EXPECT_EQ(ui::Keyboard::shared().isVisible(), !c.explained);
        advance(1);
        screen.reset();
        navigation.reset();
        window->setRootViewController(root);
    }
}

}  // namespace

namespace {

// The links of Facebook and mixi from the share screen, and the photo preview.
class LRVShareViewControllerLinkTest : public LRVShareViewControllerTest {
  protected:
    void SetUp() override {
        LRVShareViewControllerTest::SetUp();
        // The return addresses below begin with "fb" and this number, so the two have to be
        // changed together.
        foundation::Config::shared().set("facebook.appID", "1234567890");
        kits::DesktopHandoff::shared().setHook([this](const std::string& url, bool open) {
            if (open)
                handed = url;
            return true;
        });
    }
    void TearDown() override {
        // The hook holds a pointer to this fixture, so it is taken off before the fixture is
        // destroyed.
        kits::DesktopHandoff::shared().setHook(nullptr);
        LRVShareViewControllerTest::TearDown();
    }
    // Reads one parameter of the address last handed to the browser, and gives an empty string if
    // it isn't there. Without a '?' the npos + 1 wraps to 0 and the whole text is parsed.
    std::string handedValue(const std::string& name) const {
        for (const auto& [key, value] :
             net::FormURLEncoding::parseQueryString(handed.substr(handed.find('?') + 1))) {
            if (key == name)
                return value;
        }
        return {};
    }
    // A Facebook login of "fb-1" ("FB Name") granted `scopes`, made the active one.
    void openFacebookSession(const std::string& scopes) {
        // The active session is shared, and an earlier case may have left one with other rights.
        // Closing it makes the new login start from nothing.
        if (auto previous = kits::FacebookSession::activeSession())
            previous->closeAndClearTokenInformation();
        // Emptied so that the address answered below is the one of this login.
        handed.clear();
        auto& defaults = LRVFBManager::sharedManager().defaults();
        defaults.setFacebookID("fb-1");
        defaults.setFacebookName("FB Name");
        defaults.setFacebookToken("fb-token");
        auto session = kits::FacebookSession::make({"public_profile"});
        session->open(kits::FacebookSession::LoginBehavior::WithFallbackToWebView, nullptr);
        ASSERT_TRUE(
            testsupport::answerFacebookDialog(*session, handed, service, "fb-token", scopes));
        kits::FacebookSession::setActiveSession(session);
        // Checks the state that the tests build on. The session counts as open because both a
        // login and the stored identifier are there.
        ASSERT_TRUE(LRVFBManager::sharedManager().isSessionOpen());
    }
    static LRVShareUsersConfigure& stored() { return LRVShareUsersConfigure::standardConfigure(); }
    // Gives the overlay's text when it is visible and shows an error, and nothing when it is
    // hidden or shows another kind. The overlay is looked into after the visibility check, so a
    // hidden one isn't touched.
    static std::optional<std::string> overlayError() {
        auto overlay = ui::ProgressOverlay::sharedView();
        if (!ui::ProgressOverlay::isVisible() || overlay->kind() != ui::ProgressOverlayKind::Error)
            return std::nullopt;
        return overlay->status();
    }
    std::string handed;
};

// A device-only user's Facebook toggle follows the login with publishing rights: granted
// (already held), cancelled (silently off) or failed (off with the error shown).
TEST_F(LRVShareViewControllerLinkTest, FacebookLoginOutcomesOfADeviceOnlyUser) {
    struct Case {
        const char* name;
        const char* scopes;
        const char* answer;  // the browser's return from the permission request
        bool on;
        bool errorShown;
    };
    // The first case already holds publish_actions, so the tap needs no trip to the browser and
    // the answer is null. The other two lack it and have to ask: a refusal by the user turns the
    // toggle off without a word, while a server error also shows its message.
    const Case cases[] = {
        {"granted", "public_profile,user_friends,email,publish_actions", nullptr, true, false},
        {"cancelled", "public_profile,user_friends,email",
         "error=access_denied&error_reason=user_denied", false, false},
        {"failed", "public_profile,user_friends,email", "error=server_error&error_code=2", false,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        openFacebookSession(c.scopes);
        stored().setFacebookToggleButtonOn(false);
        open(false);
        ASSERT_FALSE(screen->facebookToggleButton()->on());
        // The login above left its address here. Emptied, it fills again once the permission
        // request goes out, which is what the wait below looks for.
        handed.clear();
        ASSERT_TRUE(tapOn("Facebook"));
        if (c.answer) {
            EXPECT_TRUE(screen->facebookToggleButton()->on()) << "shown on while asking";
            ASSERT_TRUE(runUntil([&] { return !handed.empty(); }));
            EXPECT_NE(handedValue("scope").find("publish_actions"), std::string::npos);
            // The state of this request is echoed in the return, so the session can match the
            // answer to it.
            EXPECT_TRUE(kits::FacebookSession::activeSession()->handleOpenURL(
                std::string("fb1234567890://authorize/?") + c.answer +
                "&state=" + handedValue("state")));
        }
        // The stored setting was off at the start, so for the two failing cases this wait may end
        // at once. The half second after it gives the button time to fall back.
        ASSERT_TRUE(runUntil([&] { return stored().facebookToggleButtonOn() == c.on; }));
        advance(0.5);
        EXPECT_EQ(screen->facebookToggleButton()->on(), c.on);
        EXPECT_EQ(overlayError().has_value(), c.errorShown);
        if (c.errorShown) {
            EXPECT_EQ(overlayError(), Text(foundation::localizedString("HUD_MESSAGE_ERROR_07")))
                << overlayError().value_or("none");
        }
        // The overlay is shared, and an error left standing would be read as the next case's.
        ui::ProgressOverlay::dismiss();
        advance(3);
        screen.reset();
        navigation.reset();
        window->setRootViewController(root);
    }
}

// A member turning Facebook on confirms the login's account, which is then linked.
TEST_F(LRVShareViewControllerLinkTest, MemberLinksFacebookAfterConfirming) {
    // The publishing right is granted with the login, so this test has no permission request to
    // answer in the browser.
    openFacebookSession("public_profile,user_friends,email,publish_actions");
    stored().setFacebookToggleButtonOn(false);
    // The member has no link at first, so the tap has to lead through the confirmation and the
    // change of account.
    service.route("GET", "/service/accounts/getLinkid/v1/token-42",
                  CannedResponse::json({{"status", 1}}));
    service.route("GET", "/facebook/me",
                  CannedResponse::json({{"id", "fb-1"}, {"name", "FB Name"}}));
    service.route("POST", "/service/accounts/uniqueCheck/v1",
                  CannedResponse::json({{"status", 1}}));
    service.route("POST", "/service/accounts/modify/v1", CannedResponse::json({{"status", 1}}));
    open();
    ASSERT_TRUE(tapOn("Facebook"));
    ASSERT_TRUE(runUntil([] { return KVTCustomAlertView::currentAlertView() != nullptr; }));
    auto alert = KVTCustomAlertView::currentAlertView();
    EXPECT_EQ(alert->title(), Text(foundation::localizedString("ACCOUNT_SNS_FACEBOOK_TITLE")));
    EXPECT_EQ(alert->message(),
              Text(foundation::localizedString("ALERT_CONFIRM_LOGIN") + "\nFB Name"));
    EXPECT_TRUE(uikittest::pressAlertButton(foundation::localizedString("ALERT_BUTTON_OK")));
    advance(1);
    ASSERT_TRUE(runUntil([] { return stored().facebookToggleButtonOn(); }));
    EXPECT_TRUE(screen->facebookToggleButton()->on());
    // The toggle alone could have changed just on the device. The link counts as made when the
    // request that modifies the account carries the Facebook identifier "fb-1".
    bool linked = false;
    for (const auto& request : service.requests()) {
        if (request.path == "/service/accounts/modify/v1")
            linked = request.formValue("facebookId") == Text("fb-1");
    }
    EXPECT_TRUE(linked);
}

// mixi: the authorisation in the browser; a success turns mixi on, a refusal leaves it off
// with the mixi message.
TEST_F(LRVShareViewControllerLinkTest, MixiAuthorisationOutcomes) {
    service.route("POST", "/mixi/token",
                  CannedResponse::json({{"access_token", "a"},
                                        {"refresh_token", "r"},
                                        {"expires_in", 900},
                                        {"scope", "r_profile w_photo"}}));
    service.route("GET", "/mixi/people/@me/@self",
                  CannedResponse::json({{"entry", {{"displayName", "Taro"}}}}));
    stored().setMixiToggleButtonOn(false);
    open();
    // The refusal comes first and leaves the toggle off, so the second tap asks again. The other
    // way round, the second tap would turn mixi off without asking.
    for (const bool allow : {false, true}) {
        SCOPED_TRACE(allow ? "allowed" : "refused");
        handed.clear();
        ASSERT_TRUE(tapOn("mixi"));
        EXPECT_TRUE(screen->mixiToggleButton()->on()) << "shown on while asking";
        // There is no wait before this check, so the address has to be handed over during the tap
        // itself.
        ASSERT_FALSE(handed.empty());
        // mixi returns the browser to the product's site.
        EXPECT_TRUE(kits::MixiClient::shared().handleOpenURL(
            "https://site.test?" + std::string(allow ? "code=c" : "error=access_denied") +
            "&state=" + handedValue("state")));
        // After a refusal the stored setting is still off, so this can pass at once; the half
        // second below lets the button and the message follow.
        ASSERT_TRUE(runUntil([&] { return stored().mixiToggleButtonOn() == allow; }));
        advance(0.5);
        EXPECT_EQ(screen->mixiToggleButton()->on(), allow);
        EXPECT_EQ(overlayError(),
                  allow ? std::nullopt
                        : Text(foundation::localizedString("SHAREVIEW_ALERT_MIXI_POST_FAILED")));
        ui::ProgressOverlay::dismiss();
        advance(3);
    }
    // On: a tap turns it off without asking.
    handed.clear();
    ASSERT_TRUE(tapOn("mixi"));
    EXPECT_FALSE(stored().mixiToggleButtonOn());
    EXPECT_FALSE(screen->mixiToggleButton()->on());
    EXPECT_TRUE(handed.empty());
}

TEST_F(LRVShareViewControllerLinkTest, ThePhotoOpensItsPreview) {
    // The application is shared and gets a delegate with the test's window just for this test. The
    // last line takes it away again so that later tests don't find it.
    auto application = std::make_shared<ui::ApplicationDelegate>();
    application->setWindow(window);
    ui::Application::sharedApplication().setDelegate(application);
    open();
    ASSERT_TRUE(tapOn("Photo"));
    auto preview = PreviewImageView::current();
    ASSERT_TRUE(preview);
    advance(1);
    EXPECT_EQ(preview->scrollViews().size(), 1u) << "the one photo";
    // The stamp may arrive after the preview is on the screen, so it is waited for instead of
    // being read once.
    EXPECT_TRUE(runUntil([] { return count(stampNames(), "6230") == 1; }));
    PreviewImageView::dismiss();
    ui::Application::sharedApplication().setDelegate(nullptr);
}

}  // namespace
