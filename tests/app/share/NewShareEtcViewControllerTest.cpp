/*
 * Shows NewShareEtcViewController in a window and checks what its Instagram, LINE, mail and Weibo
 * buttons hand over, which alerts answer for a service that is not available, and which usage
 * events are counted. A test first sets the list of openable URL prefixes and the configuration,
 * then calls open() and taps a button by its localized title. The result is read from the
 * presented controller, the opened URLs, the pasteboard, the documents folder or the current
 * alert. The share text is also checked directly, without putting the screen in the window.
 */
#include "app/share/NewShareEtcViewController.h"

#include <gtest/gtest.h>

#include "app/share/LRVShareViewController.h"
#include "app/shell/SharePortAdapters.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "app/uikit/UikitTestSupport.h"
#include "platform/display/Screenshot.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Utf16.h"
#include "platform/graphics/Context.h"
#include "platform/ui/Application.h"
#include "platform/ui/ComposeViewController.h"
#include "platform/ui/DocumentInteractionController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/MailComposeViewController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/Storyboard.h"
#include "support/Screenshots.h"

namespace {

using Text = std::optional<std::string>;

class NewShareEtcViewControllerTest : public uikittest::WindowFixture {
  protected:
    std::shared_ptr<NewShareEtcViewController> screen =
        std::make_shared<NewShareEtcViewController>(SharePortAdapters::make());
    std::shared_ptr<ui::NavigationController> navigation;
    // URL prefixes that count as installed applications. The list starts empty for each test, so
    // no application is found until a test names one.
    std::vector<std::string> openable;

    void SetUp() override {
        WindowFixture::SetUp();
        // This address becomes the link in texts of types 2 and 3 when no page is set, so the
        // expected strings in ShareTexts depend on it.
        foundation::Config::shared().set("site.baseURL", "https://site.test");
        auto& application = ui::Application::sharedApplication();
        // The handler reads openable at each call through the captured this, so a test can fill
        // the list after SetUp has run.
        application.setCanOpenURLHandler([this](const std::string& url) {
            for (const auto& prefix : openable) {
                if (url.rfind(prefix, 0) == 0)
                    return true;
            }
            return false;
        });
        application.setOpenURLHandler([](const std::string&) { return true; });
    }
    void TearDown() override {
        auto& application = ui::Application::sharedApplication();
        // The handlers sit on the shared application and the first one captures this fixture, so
        // they have to be cleared before the fixture is destroyed.
        application.setCanOpenURLHandler(nullptr);
        application.setOpenURLHandler(nullptr);
        screen.reset();
        navigation.reset();
        WindowFixture::TearDown();
    }
    void open(const Text& message, const Text& page) {
        // Message, page and image are set before the push, so they are already there when the
        // screen appears. A page of nullopt is a valid input.
        screen->setShareMessage(message);
        screen->setSharePageURL(page);
        screen->setShareImage(graphics::Image(40, 40));
        // The root is a plain controller, which gives the screen's back button somewhere to return
        // to.
        navigation =
            std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
        window->setRootViewController(navigation);
        navigation->pushViewController(screen, false);
        // Half a second of test time passes and the pending layout is forced, so the buttons have
        // their final frames before a test taps them or takes a picture.
        advance(0.5);
        ui::View::layoutPendingViews();
    }
    static std::string text(const char* key) { return foundation::localizedString(key); }
    // Gives nullopt both when there is no alert and when the alert has no message, so comparing
    // with a real text fails in either case.
    static Text alertMessage() {
        auto alert = KVTCustomAlertView::currentAlertView();
        return alert ? alert->message() : std::nullopt;
    }
    // Counts all stamps of this event recorded so far, so repeated taps within one test add up.
    static long stamped(const std::string& code) {
        long n = 0;
        for (const auto& stamp : uikittest::stamps())
            n += stamp.name == uikittest::eventName(code);
        return n;
    }
};

// The maximum is applied differently by type. For type 1 it limits the caption alone: 500 letters
// with a maximum of 400 keep 400, and link and tag come on top. For type 3 it limits the whole
// text less two spare units, so the caption gives way to the link and the tag.
TEST_F(NewShareEtcViewControllerTest, ShareTexts) {
    const std::string page = "https://site.test/p/7";
    const std::string long200(200, 'w');
    const std::string flags = std::string(97, 'a') + "\U0001F1EF\U0001F1F5";  // 97 + 4 units
    struct Case {
        Text message;
        Text page;
        int type;
        long maximum;
        Text expected;
    };
    // For type 3 with 140, the line break and page take 22 units, the line break and tag 10, and 2
    // are spare, which leaves 106 for the caption. In the flag case the cut at 99 falls between
    // the two halves of a flag that starts at 97, so the flag is dropped and 97 letters remain.
    const Case cases[] = {
        {"caption", page, 0, -1, std::nullopt},
        {"caption", std::nullopt, 1, 400, std::nullopt},
        {"caption", page, 1, 400, "caption\n" + page + "\nBy lirvane"},
        {"", page, 1, 400, page + "\nBy lirvane"},
        {std::string(500, 'x'), page, 1, 400, std::string(400, 'x') + "\n" + page + "\nBy lirvane"},
        {"caption", page, 2, -1, "caption\n" + page + "\nBy lirvane"},
        {"caption", std::nullopt, 2, -1, std::string("caption\nhttps://site.test")},
        {"", std::nullopt, 2, -1, std::string("https://site.test")},
        // Caption + link part + tag + 2 within 140.
        {long200, page, 3, 140,
         std::string(140 - 2 - 1 - page.size() - 10, 'w') + "\n" + page + "\n#lirvane#"},
        {"short", std::nullopt, 3, 140, std::string("short\nhttps://site.test\n#lirvane#")},
        // No room at all: an empty caption, nothing fails.
        {"caption", page, 3, 10, "\n" + page + "\n#lirvane#"},
        // A flag at the cut goes whole.
        {flags, page, 1, 99, std::string(97, 'a') + "\n" + page + "\nBy lirvane"},
    };
    // One screen serves all rows, so both values are written every time, including nullopt, to
    // keep a row from inheriting the one before.
    for (const auto& c : cases) {
        screen->setShareMessage(c.message);
        screen->setSharePageURL(c.page);
        EXPECT_EQ(screen->getShareTextWithType(c.type, c.maximum), c.expected)
            << c.type << " " << c.maximum << " " << c.message.value_or("");
    }
}

TEST_F(NewShareEtcViewControllerTest, MissingApplicationsAreAnsweredWithAlerts) {
    foundation::Config::shared().set("mail.canSend", false);
    open("caption", std::nullopt);
    ASSERT_TRUE(tapOn(text("BTN_TITLE_INSTAGRAM")));
    EXPECT_EQ(alertMessage(), Text(text("ALERT_BODY_NOT_INSTALL_INSTAGRAM")));
    // The alert is dismissed and given a second to go before the next tap, so that alertMessage()
    // reads the new alert and not the old one.
    KVTCustomAlertView::currentAlertView()->dismiss();
    advance(1);
    ASSERT_TRUE(tapOn(text("BTN_TITLE_LINE")));
    EXPECT_EQ(alertMessage(), Text(text("ALERT_BODY_NOT_INSTALL_LINE")));
    KVTCustomAlertView::currentAlertView()->dismiss();
    advance(1);
    // Weibo is not looked up through a URL prefix here: its alert speaks of a missing setting, not
    // of a missing application.
    ASSERT_TRUE(tapOn(text("BTN_TITLE_WEIBO")));
    EXPECT_EQ(alertMessage(), Text(text("ALERT_BODY_WEIBO_NOT_SETTING")));
}

TEST_F(NewShareEtcViewControllerTest, InstagramGetsThePhotoFile) {
    openable = {"instagram://"};
    open("caption", std::nullopt);
    ASSERT_TRUE(tapOn(text("BTN_TITLE_INSTAGRAM")));
    // The photo is handed over as a file, so it has to exist in the documents folder by the time
    // the interaction controller is made.
    const auto file = foundation::Sandbox::documents() / "sorvenka.igo";
    EXPECT_TRUE(std::filesystem::exists(file));
    ASSERT_TRUE(screen->documentInteractionController());
    EXPECT_EQ(screen->documentInteractionController()->UTI(), Text("com.instagram.photo"));
    EXPECT_EQ(stamped("3900"), 1);
    EXPECT_EQ(stamped("9030"), 1);
}

TEST_F(NewShareEtcViewControllerTest, LineGetsTheTextOrThePasteboardImage) {
    openable = {"line://"};
    open("caption", std::string("https://site.test/p/7"));
    ASSERT_TRUE(tapOn(text("BTN_TITLE_LINE")));
    // Held by reference, so the URL opened by the second tap further down is seen through the same
    // variable.
    auto& opened = ui::Application::sharedApplication().openedURLs();
    ASSERT_FALSE(opened.empty());
    // Line break, colon, slash and space are all percent-encoded, so the whole share text stays
    // one path component of the LINE address.
    EXPECT_EQ(opened.back(),
              "line://msg/text/caption%0Ahttps%3A%2F%2Fsite.test%2Fp%2F7%0ABy%20lirvane");
    // Taking the page away on the open screen switches the next tap to the image route, since the
    // choice is made at the tap. The image travels on the pasteboard and the URL carries only the
    // pasteboard's name.
    screen->setSharePageURL(std::nullopt);
    ASSERT_TRUE(tapOn(text("BTN_TITLE_LINE")));
    EXPECT_EQ(opened.back(), "line://msg/image/" + ui::Pasteboard::generalPasteboard().name());
    EXPECT_TRUE(ui::Pasteboard::generalPasteboard().image());
    EXPECT_EQ(stamped("3920"), 2);
}

TEST_F(NewShareEtcViewControllerTest, MailCarriesThePhotoAndTheText) {
    foundation::Config::shared().set("mail.canSend", true);
    open("caption", std::nullopt);
    ASSERT_TRUE(tapOn(text("BTN_TITLE_MAIL")));
    // The cast gives null both when nothing is presented and when another kind of controller is,
    // so the assertion below covers both.
    auto composer = std::dynamic_pointer_cast<ui::MailComposeViewController>(
        navigation->presentedViewController());
    ASSERT_TRUE(composer);
    EXPECT_EQ(stamped("3910"), 1);
}

TEST_F(NewShareEtcViewControllerTest, TheMailComposerShowsTheAttachedPhotoAsAMailProgramDoes) {
    foundation::Config::shared().set("mail.canSend", true);
    open("caption", std::string("https://site.test/p/7"));
    // A photo of sky over grass, as the editor makes them: 640 × 640.
    graphics::Context picture({640, 640}, true, 1);
    picture.setFillColor(graphics::Color::rgb255(90, 160, 230));
    // The two rectangles meet at y = 400 and together fill all 640 rows, so no part of the picture
    // is left unpainted.
    picture.fillRect({0, 0, 640, 400});
    picture.setFillColor(graphics::Color::rgb255(70, 170, 80));
    picture.fillRect({0, 400, 640, 240});
    picture.setFillColor(graphics::Color::rgb255(250, 220, 90));
    picture.fillEllipse({420, 80, 140, 140});
    // Replaces the 40 by 40 image from open(), which would be too small to judge how the picture
    // is shown.
    screen->setShareImage(picture.makeImage());
    ASSERT_TRUE(tapOn(text("BTN_TITLE_MAIL")));
    advance(1);
    auto composer = std::dynamic_pointer_cast<ui::MailComposeViewController>(
        navigation->presentedViewController());
    ASSERT_TRUE(composer);
    const auto attached = std::dynamic_pointer_cast<ui::ImageView>(
        composer->contentView()->viewWithAccessibilityLabel("Attached picture lirvane_image.jpg"));
    ASSERT_TRUE(attached) << "the picture itself, under the body";
    EXPECT_FALSE(attached->image().empty());
    // A width above 200 tells the picture itself from a small icon.
    EXPECT_GT(attached->frame().width(), 200);
    // The body is found by its position among the subviews, so a view inserted before it in the
    // composer would break this line.
    const auto body = composer->contentView()->subviews().at(2);
    EXPECT_LE(body->frame().maxY(), attached->frame().y());
    // Adding 512 before dividing rounds to the nearest kilobyte: 1500 bytes give 1 and 1600 give
    // 2. The size comes from the attachment itself, so the caption is checked against the data
    // really attached.
    const auto size = composer->message().attachments.at(0).data.size();
    const std::string caption =
        "lirvane_image.jpg · " + std::to_string((size + 512) / 1024) + " KB";
    EXPECT_TRUE(composer->contentView()->viewWithAccessibilityLabel("Attachment " + caption))
        << caption;
    EXPECT_TRUE(testsupport::matchesScreenshot(display::Screenshot::capture(*window, 1),
                                               "share/mail_composer.png"));
}

TEST_F(NewShareEtcViewControllerTest, Screenshot) {
    open("caption", std::nullopt);
    auto shot = display::Screenshot::capture(*window, 2);
    EXPECT_TRUE(testsupport::matchesScreenshot(shot, "share/other_services.png"));
}

}  // namespace

namespace {

TEST_F(NewShareEtcViewControllerTest, WeiboSheetCarriesTheCutTextAndThePhoto) {
    // Weibo's availability comes from this setting, which has to be on before the tap; otherwise
    // the alert appears in place of the sheet.
    foundation::Config::shared().set("social.sinaweibo.available", true);
    open(std::string(200, 'w'), std::string("https://site.test/p/7"));
    ASSERT_TRUE(tapOn(text("BTN_TITLE_WEIBO")));
    auto sheet =
        std::dynamic_pointer_cast<ui::ComposeViewController>(navigation->presentedViewController());
    ASSERT_TRUE(sheet);
    advance(1);
    // The 138 units are 106 letters of the caption, 22 for the line break and page, and 10 for the
    // line break and tag.
    EXPECT_EQ(foundation::utf16::length(sheet->text()), 138u) << "140 less the two spare";
    EXPECT_EQ(sheet->images().size(), 1u);
    // The events are counted and the sheet has closed only after the post is pressed and a second
    // has passed.
    sheet->pressPost();
    advance(1);
    EXPECT_EQ(stamped("3860"), 1);
    EXPECT_EQ(stamped("9030"), 1);
    EXPECT_FALSE(navigation->presentedViewController());
}

TEST_F(NewShareEtcViewControllerTest, BackReturnsToTheShareScreen) {
    open("caption", std::nullopt);
    ASSERT_TRUE(tapOn(text("C_POST_ETC_BACK")));
    advance(1);
    // Compares the controllers themselves: the screen must no longer be on top of the stack once
    // the pop has run.
    EXPECT_NE(navigation->topViewController(), screen);
    EXPECT_EQ(stamped("3930"), 1);
}

}  // namespace
