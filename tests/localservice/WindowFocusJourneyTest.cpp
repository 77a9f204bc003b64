// A member registers an e-mail address in a real window on an X server of the test's own
// (Xvfb), goes to another application to read the confirmation mail (another X client takes
// the keyboard) and clicks back into the window: the confirmation screen moves on to the
// account settings, as it does when a phone comes back from the mail application.

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "JourneyFixture.h"
#include "MailRegistration.h"
#include "app/account/SendConfirmMailViewController.h"
#include "app/shell/AccountPortAdapters.h"
#include "platform/display/DisplayWindow.h"
#include "platform/foundation/Localization.h"
#include "platform/ui/Application.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "support/ChildProcess.h"
#include "support/EnvironmentSetting.h"

// Last: Xlib's macros.
#include <X11/Xlib.h>

namespace {

using testsupport::ChildProcess;

class WindowFocusJourneyTest : public localservicetest::JourneyFixture {
  protected:
    void SetUp() override {
        JourneyFixture::SetUp();
        SettingMailBaseViewController::registerStoryboard(AccountPortAdapters::make());
    }
    void TearDown() override {
        if (other_)
            XCloseDisplay(other_);
        other_ = nullptr;
        desktop_.reset();
        server_.finish(SIGTERM);
        JourneyFixture::TearDown();
        settings_.clear();
    }

    // A click of the X server's pointer (XTest, by xdotool) at a point of the screen.
    bool click(ui::Point point) {
        const ui::Point at = desktop_->windowFromPoint(point);
        return ChildProcess::run(
                   {xdotool_, "mousemove", "--window", windowID_, "--sync",
                    std::to_string(int(at.x)), std::to_string(int(at.y)), "click", "1"},
                   {{"DISPLAY", display_}})
            .has_value();
    }

    // Waits for the application to be active or not, looking at the window's input meanwhile:
    // what the window system sends in answer to the window's own requests (the keyboard
    // given on a click) can have been read already, when the program's clock looks again.
    bool waitForActive(bool active) {
        auto& application = ui::Application::sharedApplication();
        return runUntil([&] {
            desktop_->pump();
            return (application.applicationState() == ui::ApplicationState::Active) == active;
        });
    }

    template <class Screen>
    std::shared_ptr<Screen> topIs() const {
        return std::dynamic_pointer_cast<Screen>(navigation->topViewController());
    }

    std::string display_;
    std::string xdotool_;
    std::string windowID_;
    ChildProcess server_;
    std::vector<std::unique_ptr<testsupport::EnvironmentSetting>> settings_;
    std::unique_ptr<display::DisplayWindow> desktop_;
    Display* other_ = nullptr;
    std::shared_ptr<ui::NavigationController> navigation;
};

TEST_F(WindowFocusJourneyTest, TheConfirmationMovesOnWhenThePersonClicksBackIntoTheWindow) {
    display_ = testsupport::startXvfb(server_, "1280x1400x24");
    xdotool_ = testsupport::systemProgram("xdotool");
    if (display_.empty() || xdotool_.empty())
        GTEST_SKIP() << "Xvfb and xdotool are needed (scripts/packages.txt)";
    // The environment that names the server to the window, set before the program sends
    // anything: setenv may move the list a getenv on the network's thread walks.
    settings_.push_back(std::make_unique<testsupport::EnvironmentSetting>("DISPLAY", display_));
    settings_.push_back(
        std::make_unique<testsupport::EnvironmentSetting>("SDL_VIDEODRIVER", "x11"));

    // The address registered; the confirmation mail sent.
    signUp("Hanako");
    auto registration = localservicetest::openMailRegistration(*window, navigation);
    ASSERT_NE(registration, nullptr);
    advance(1);
    ASSERT_TRUE(tapOn("E-mail address"));
    ASSERT_TRUE(ui::Keyboard::shared().insertText("hanako@example.com"));
    ASSERT_TRUE(ui::Keyboard::shared().pressReturn());
    advance(1);
    auto send = registration->view()->viewWithAccessibilityLabel(
        foundation::localizedString("MAIL_REGISTER_COMPLETE_BUTTON"));
    ASSERT_TRUE(send);
    window->tap(centreOf(*send));
    ASSERT_TRUE(waitFor([&] { return topIs<SendConfirmMailViewController>() != nullptr; }));

    // The window on the X server, not yet given the keyboard.
    auto& application = ui::Application::sharedApplication();
    application.becomeActive();
    application.resignActive();
    desktop_ = std::make_unique<display::DisplayWindow>(window);
    ASSERT_TRUE(desktop_->open()) << desktop_->lastError();
    auto found = ChildProcess::run({xdotool_, "search", "--sync", "--all", "--pid",
                                    std::to_string(::getpid()), "--name", "^Lirvane( |$)"},
                                   {{"DISPLAY", display_}});
    ASSERT_TRUE(found) << "the window is not on the X server";
    windowID_ = found->substr(0, found->find('\n'));

    // A click in the window gives it the keyboard. Below the screen's text: nothing there
    // answers a touch.
    const ui::Point quiet{160, 450};
    ASSERT_TRUE(click(quiet));
    ASSERT_TRUE(waitForActive(true)) << "the window never had the keyboard";
    advance(1);
    ASSERT_TRUE(topIs<SendConfirmMailViewController>()) << "left before the person went away";

    // Another application takes the keyboard: the person reads the mail there.
    other_ = XOpenDisplay(display_.c_str());
    ASSERT_TRUE(other_);
    const Window mail =
        XCreateSimpleWindow(other_, DefaultRootWindow(other_), 1000, 1200, 200, 100, 0, 0, 0);
    XMapWindow(other_, mail);
    XSetInputFocus(other_, mail, RevertToPointerRoot, CurrentTime);
    XSync(other_, False);
    ASSERT_TRUE(waitForActive(false)) << "the window did not hear that it lost the keyboard";
    advance(1);
    EXPECT_TRUE(topIs<SendConfirmMailViewController>()) << "left while the mail was being read";

    // Back in the window with a click (elsewhere: a pointer sent where it already stands
    // is waited for in vain): the account settings again.
    ASSERT_TRUE(click({160, 500}));
    ASSERT_TRUE(waitForActive(true)) << "the window did not get the keyboard back";
    advance(1);
    EXPECT_EQ(navigation->topViewController()->title(), std::optional<std::string>("account"))
        << "the confirmation stays after the person came back";
}

}  // namespace
