// A new user joins with Facebook on a desktop with a window manager, the dialog in the browser
// (another X client with the keyboard). While it waits there she clicks back into the program's
// window to look at it, goes back to the browser and answers: the answer signs her in, as it
// does when she does not look. Looking is not coming back without an answer.

#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "NetworkSignInJourneyFixture.h"
#include "platform/display/DisplayWindow.h"
#include "platform/foundation/Localization.h"
#include "platform/kits/PendingSignIns.h"
#include "platform/ui/Application.h"
#include "support/EnvironmentSetting.h"
#include "support/ManagedDesktop.h"

namespace {

using foundation::localizedString;
using testsupport::ManagedDesktop;

class FacebookGlanceJourneyTest : public localservicetest::NetworkSignInJourneyFixture {
  protected:
    void TearDown() override {
        shown.reset();
        NetworkSignInJourneyFixture::TearDown();
        settings.clear();
    }

    static ui::ApplicationState state() {
        return ui::Application::sharedApplication().applicationState();
    }
    // Runs the main loop, looking at the window's input at each turn, until `done` holds.
    bool pumpUntil(const std::function<bool()>& done) {
        return runUntil([&] {
            shown->pump();
            return done();
        });
    }
    // A click of the person's at a point of the screen.
    bool clickAt(ui::Point point) {
        const ui::Point at = shown->windowFromPoint(point);
        return desktop.click(ours, int(at.x), int(at.y));
    }
    // The person clicks in the browser's window, which takes the keyboard from the program's.
    void goToTheBrowser() {
        ASSERT_TRUE(desktop.click(browser, 200, 200));
        ASSERT_TRUE(desktop.waitForActive(browser));
        ASSERT_TRUE(pumpUntil([] { return state() == ui::ApplicationState::Background; }));
    }

    // The program's window on a desktop with a window manager, active, on the first screen.
    void openOnTheDesktop() {
        // The environment that names the desktop to the window, set before the program sends
        // anything: setenv may move the list a getenv on the network's thread walks.
        settings.push_back(
            std::make_unique<testsupport::EnvironmentSetting>("DISPLAY", desktop.display()));
        settings.push_back(
            std::make_unique<testsupport::EnvironmentSetting>("SDL_VIDEODRIVER", "x11"));
        world->signUp("Bob");
        ASSERT_NO_FATAL_FAILURE(launch());
        shown = std::make_unique<display::DisplayWindow>(window);
        ASSERT_TRUE(shown->open()) << shown->lastError();
        ours = desktop.windowOf(::getpid(), "^Lirvane( |$)");
        ASSERT_NE(ours, 0u) << "the window is not on the X server";
        ASSERT_TRUE(desktop.waitForActive(ours));
        ASSERT_TRUE(pumpUntil([] { return state() == ui::ApplicationState::Active; }));
    }

    ManagedDesktop desktop;
    std::vector<std::unique_ptr<testsupport::EnvironmentSetting>> settings;
    std::unique_ptr<display::DisplayWindow> shown;
    ManagedDesktop::WindowID ours = 0;
    ManagedDesktop::WindowID browser = 0;
};

TEST_F(FacebookGlanceJourneyTest, AnAnswerGivenAfterALookAtTheWindowSignsIn) {
    if (desktop.start(sandbox() / "desktop").empty())
        GTEST_SKIP() << desktop.why();
    ASSERT_NO_FATAL_FAILURE(openOnTheDesktop());

    // The first screen's Facebook button: the dialog goes to the browser, whose window comes up
    // beside the program's with the keyboard.
    ASSERT_TRUE(tapOn(localizedString("ROM_HOME_BUTTON_TITLE_FACEBOOK")));
    ASSERT_TRUE(waitFor([&] { return !browserAsked.empty(); }));
    browser = desktop.openOtherWindow(700, 100, 400, 400);
    ASSERT_NO_FATAL_FAILURE(goToTheBrowser());

    // A look at the program: a click in its window (on the status bar, where nothing answers),
    // a moment there, and back to the browser.
    ASSERT_TRUE(clickAt({160, 10}));
    ASSERT_TRUE(desktop.waitForActive(ours));
    ASSERT_TRUE(pumpUntil([&] { return state() != ui::ApplicationState::Background; }));
    advance(1);
    EXPECT_NE(state(), ui::ApplicationState::Active) << "the look counted as coming back";
    ASSERT_NO_FATAL_FAILURE(goToTheBrowser());

    // The answer, given in the browser, reaches the program, which asks for its window to come
    // forward with the question whose account it is. A window manager may leave the keyboard
    // where the person was at work a moment ago and only mark the window (openbox does within
    // half a second of her last input, which a test comes well within): she clicks it, where
    // nothing answers.
    std::string answer;
    ASSERT_NO_FATAL_FAILURE(answerOfFacebookDialog("Continue as a new Facebook member", &answer));
    shown->comeForward();
    EXPECT_TRUE(ui::Application::sharedApplication().openURLFromOutside(answer, std::nullopt));
    ASSERT_TRUE(clickAt({160, 10}));
    ASSERT_TRUE(desktop.waitForActive(ours));
    ASSERT_NO_FATAL_FAILURE(confirmFacebookAccount());
    ASSERT_NO_FATAL_FAILURE(finishOnHome());
    expectMemberOf("facebook");
    EXPECT_TRUE(pumpUntil([] { return state() == ui::ApplicationState::Active; }));
}

// She closes the dialog's page in the browser instead, comes back to the program's window and
// clicks the Facebook button again: the first click back at the window is only a look, the next
// gives the first sign-in up and opens the dialog anew, at once.
TEST_F(FacebookGlanceJourneyTest, ASecondTryAfterThePageWasClosedOpensTheDialogAgain) {
    if (desktop.start(sandbox() / "desktop").empty())
        GTEST_SKIP() << desktop.why();
    ASSERT_NO_FATAL_FAILURE(openOnTheDesktop());
    const std::string facebook = localizedString("ROM_HOME_BUTTON_TITLE_FACEBOOK");
    ASSERT_TRUE(tapOn(facebook));
    ASSERT_TRUE(waitFor([&] { return browserAsked.size() == 1; }));
    const auto firstState = kits::PendingSignIns::stateIn(browserAsked[0]).value_or("");
    ASSERT_FALSE(firstState.empty());
    browser = desktop.openOtherWindow(700, 100, 400, 400);
    ASSERT_NO_FATAL_FAILURE(goToTheBrowser());

    // The page is closed there; the browser's window stays. Back at the program, the click that
    // brings the keyboard back lands on the Facebook button, under the wait's cover: a look.
    const auto button = find(facebook);
    ASSERT_NE(button, nullptr);
    const ui::Point centre = centreOf(*button);
    ASSERT_TRUE(clickAt({centre.x - 40, centre.y}));
    ASSERT_TRUE(desktop.waitForActive(ours));
    ASSERT_TRUE(pumpUntil([&] { return state() != ui::ApplicationState::Background; }));
    advance(1);
    EXPECT_EQ(browserAsked.size(), 1u);
    EXPECT_TRUE(kits::PendingSignIns::shared().waitsFor(firstState));

    // The next click on it is the second try (the pointer moves on the way: the desktop's
    // click waits for it to arrive).
    ASSERT_TRUE(clickAt(centre));
    EXPECT_TRUE(pumpUntil([&] { return browserAsked.size() == 2; })) << "the dialog opened again";
    EXPECT_FALSE(kits::PendingSignIns::shared().waitsFor(firstState)) << "the first was given up";
    ASSERT_EQ(browserAsked.size(), 2u);
    EXPECT_NE(kits::PendingSignIns::stateIn(browserAsked[1]), firstState);
    EXPECT_TRUE(ui::ProgressOverlay::isVisible()) << "the second try waits";
}

}  // namespace
