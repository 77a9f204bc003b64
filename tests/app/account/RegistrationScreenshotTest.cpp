// The registration and settings screens as they are drawn, against reference pictures.

#include <gtest/gtest.h>

#include "AccountScreensTestSupport.h"
#include "app/account/LRVCelebrityFollowViewController.h"
#include "app/account/LRVCelebrityTableViewCell.h"
#include "app/account/LRVEmailLoginViewController.h"
#include "app/account/LRVWelcomeViewController.h"
#include "app/service/LRVAccountTestSupport.h"
#include "app/social/SNSSettingBaseViewController.h"
#include "app/uikit/UIImage+ImageMask.h"
#include "platform/display/Screenshot.h"
#include "platform/foundation/Localization.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "support/Screenshots.h"

namespace {

using foundation::localizedString;

// Brings registration and settings screens into a fixed state and compares a capture of the window
// with a stored picture. The set-up paints a grid of coloured tiles on the root view, so that
// whatever a card or alert leaves uncovered is the same in each run. Tests first wait or advance
// time until animations are over, then call matches, which lays out, captures and compares. A
// derived fixture starts at the suggestions with their icons already loaded.
class RegistrationScreenshotTest : public accountscreens::ScreenFixture {
  protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        // A screen of the application behind the flow: photos in a grid.
        root->view()->setBackgroundColor(graphics::Color::rgb255(236, 240, 244));
        for (int row = 0; row < 6; ++row) {
            for (int column = 0; column < 3; ++column) {
                // Tiles are 101 by 88 at steps of 105 and 92, which leaves gaps of 4. The last
                // one, row 5 and column 2, lies at x 214 and y 484 with the colour 140, 190, 140.
                auto photo = std::make_shared<ui::View>(
                    ui::Rect{4 + column * 105.0, 24 + row * 92.0, 101, 88});
                photo->setBackgroundColor(
                    graphics::Color::rgb255(90 + 25 * column, 140 + 10 * row, 200 - 12 * row));
                root->view()->addSubview(photo);
            }
        }
    }
    // Layout runs first so that changes still pending are in the capture. The picture is taken at
    // scale 2 and looked up under account/.
    bool matches(const std::string& name) {
        window->layoutIfNeeded();
        return testsupport::matchesScreenshot(display::Screenshot::capture(*window, 2),
                                              "account/" + name);
    }
};

TEST_F(RegistrationScreenshotTest, TheWelcomeCardOverTheScreenThatAskedWithFacebookOn) {
    openFacebookSession("fb-1", "FB Name");
    showWelcome(7);
    advance(1);
    // Checked apart from the picture, so a button in the wrong state is told from a mere
    // difference in drawing.
    EXPECT_TRUE(topScreen<LRVWelcomeViewController>()->isFacebookButtonOn());
    EXPECT_TRUE(matches("welcome_like_facebook.png"));
}

TEST_F(RegistrationScreenshotTest, TheLoginScreenWithAnIDTyped) {
    showWelcome(7);
    ASSERT_TRUE(tapOn(localizedString("WELCOME_NEW_SIGNUP_WITH_LOGIN_LABEL_NEW")));
    advance(1.1);
    auto login = topScreen<LRVEmailLoginViewController>();
    ASSERT_NE(login, nullptr);
    ASSERT_TRUE(typeInto("Public ID or e-mail address", "alice@example.com"));
    login->tapHandler();
    advance(1);
    EXPECT_TRUE(matches("login_id_typed.png"));
}

// Set-up ends with the alert showing over four loaded suggestions: one test takes the picture
// there, the other closes the alert and unticks a row first.
class SuggestionsScreenshotTest : public RegistrationScreenshotTest {
  protected:
    void SetUp() override {
        RegistrationScreenshotTest::SetUp();
        // The flow is opened directly at the suggestions, past the sign-up that would have made
        // the user a member, so the member is made here.
        accounttest::becomeMember(accounts->addMember({.displayName = "Me"}));
        struct Suggestion {
            const char* identifier;
            const char* name;
            int candidateType;
            graphics::Color icon;
        };
        // Each icon has a colour of its own, so a picture in the wrong row would show up in the
        // comparison.
        const Suggestion suggestions[] = {
            {"11", "Hana (your friend)", 1, graphics::Color::rgb255(232, 150, 90)},
            {"12", "Kenji", 0, graphics::Color::rgb255(90, 150, 210)},
            {"13", "Mia", 0, graphics::Color::rgb255(120, 190, 120)},
            {"14", "Sora", 0, graphics::Color::rgb255(170, 120, 200)},
        };
        Json candidates = Json::array();
        // Each icon is served under its identifier, for example /storage/icons/11.png, and what
        // serveIcon returns goes into the candidate's iconFile.
        for (const Suggestion& s : suggestions)
            candidates.push_back(
                Json{{"identifier", s.identifier},
                     {"displayName", s.name},
                     {"candidateType", s.candidateType},
                     {"iconFile",
                      serveIcon(std::string("/storage/icons/") + s.identifier + ".png", s.icon)}});
        accounts->setCandidates(candidates);
        auto flow = LRVRegistrationNavigationController::registrationNavigationControllerWithType(
            LRVRegistrationNavigationController::ViewTypeCelebrity);
        ASSERT_TRUE(LRVRegistrationNavigationController::showWithNavigationController(flow, root, 9,
                                                                                      nullptr));
        advance(0.31);
        ASSERT_TRUE(waitFor([] { return KVTCustomAlertView::currentAlertView() != nullptr; }));
        // Every icon has come in, in place of the member's picture, before the picture is taken.
        auto screen = topScreen<LRVCelebrityFollowViewController>();
        // Rows may show this picture until their own has loaded, so an image that is merely not
        // empty does not prove that the icon is in.
        const graphics::Image placeholder = ImageMask::defaultUserIcon("sns_usericon_mask.png");
        ASSERT_TRUE(waitFor([&] {
            // One row that is missing, empty or still on the placeholder makes the whole check
            // false, and the wait goes on until all four pass together.
            for (int row = 0; row < 4; ++row) {
                auto cell = std::dynamic_pointer_cast<LRVCelebrityTableViewCell>(
                    screen->tableView()->cellForRowAtIndexPath(
                        ui::IndexPath::indexPathForRow(row, 0)));
                if (!cell || cell->accountIcon()->image().empty() ||
                    cell->accountIcon()->image() == placeholder)
                    return false;
            }
            return true;
        }));
        advance(1);
    }
};

TEST_F(SuggestionsScreenshotTest, TheAlertOverTheSuggestions) {
    // The wording for suggestions with friends is expected; Hana is the one candidate given type
    // 1.
    EXPECT_EQ(alertMessage(), localizedString("SNSWELCOME_BULKFOLLOW_CUSTOMALERT_MSG_WITHFRIENDS"));
    EXPECT_TRUE(matches("suggestions_alert.png"));
}

TEST_F(SuggestionsScreenshotTest, TheSuggestionsWithOneUnticked) {
    ASSERT_TRUE(tapOn(localizedString("SNSWELCOME_BULKFOLLOW_CUSTOMALERT_BTN_TEXT")));
    // The alert must be gone before the row beneath it is tapped.
    advance(1);
    ASSERT_TRUE(tapOn("Follow Kenji"));
    advance(1);
    EXPECT_TRUE(matches("suggestions_one_unticked.png"));
}

TEST_F(RegistrationScreenshotTest, ASettingsScreenWithTitleBackAndNext) {
    auto screen = std::make_shared<SNSSettingBaseViewController>();
    auto navigation = std::make_shared<ui::NavigationController>(screen);
    // The screen takes the place of the window's root, so neither the tile grid nor the
    // registration flow is part of this picture.
    window->setRootViewController(navigation);
    screen->setNavigationBarTitle("Refresh your account");
    // The returned button is not needed: the call is made for its effect on the bar, while the
    // next button is kept to be given a title.
    screen->getNavigationBarBackBtn();
    auto next = screen->getNavigationBarNextBtn();
    next->setTitle(std::string("Next"), ui::ControlStateNormal);
    advance(1);
    EXPECT_TRUE(matches("settings_base_title_back_next.png"));
}

}  // namespace
