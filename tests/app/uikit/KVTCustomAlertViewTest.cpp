/*
 * Drives alerts in a test window on a manual clock and checks what is on screen, what the
 * class-wide queue holds and which handlers have run. A shown alert joins the queue, and the one
 * at its front is current and visible. A press or the close timer starts a close animation; the
 * handler runs when that ends, while its alert is still current, and then the next alert comes up.
 * Tests therefore step the clock to just before and just after each animation's end. A second
 * fixture compares two finished layouts with stored pictures.
 */
#include "app/uikit/KVTCustomAlertView.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "UikitTestSupport.h"
#include "app/uikit/KVTAlertButton.h"
#include "app/uikit/KVTInsetLabel.h"
#include "app/uikit/KVTNotSelTextView.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/TextField.h"

namespace {

using Alert = KVTCustomAlertView;

class KVTCustomAlertViewTest : public uikittest::WindowFixture {
  protected:
    // The handlers copy the message but hold the log by reference, so the log must outlive the
    // alert. An entry is the message plus the button: "first" with Yes pressed logs "first yes",
    // which lets one log show the order across several alerts.
    std::shared_ptr<Alert> twoButtons(const std::string& message, std::vector<std::string>& log) {
        auto alert = Alert::alertViewWithTitle(std::string("Title"), message);
        alert->addCancelButtonWithTitle(
            "No", [&log, message](Alert&) { log.push_back(message + " no"); });
        alert->addButtonWithTitle("Yes",
                                  [&log, message](Alert&) { log.push_back(message + " yes"); });
        return alert;
    }
    // Past the show animation (0.2 s, its mask 0.3 s).
    void settle() { advance(0.31); }
};

TEST_F(KVTCustomAlertViewTest, ShowingOnTheMainThreadShowsAtOnceAndAnimatesIn) {
    auto alert = Alert::alertViewWithTitle(std::string("Hello"), std::string("World"));
    // The mask types differ by number: 1 gives black at 0.8 opacity, 2 gives white at 0.8, and 0
    // gives a clear mask that does not react to taps.
    alert->showWithMaskType(1);
    EXPECT_EQ(Alert::currentAlertView(), alert);
    ASSERT_NE(alert->window(), nullptr);
    EXPECT_EQ(alert->superview(), alert->overlayView());
    // The overlay fills the 320 by 568 window, so the alert's expected centre further down is half
    // of that, (160, 284).
    EXPECT_EQ(alert->overlayView()->frame(), ui::Rect(0, 0, 320, 568));
    EXPECT_DOUBLE_EQ(alert->alpha(), 1.0);  // the model value; the layer animates to it
    auto* fade = alert->layer().animationForKey("opacity");
    ASSERT_NE(fade, nullptr);
    EXPECT_NEAR(fade->duration, 0.2, 1e-6);
    // The mask fades on its own layer and takes longer than the alert, 0.3 s against 0.2 s, so
    // waiting for the alert's animation alone would leave the mask half faded.
    auto* maskFade = alert->backGroundView()->layer().animationForKey("opacity");
    ASSERT_NE(maskFade, nullptr);
    EXPECT_NEAR(maskFade->duration, 0.3, 1e-6);
    EXPECT_EQ(alert->backGroundView()->backgroundColor(), graphics::Color::white(0, 0.8));
    // The show animation ends on the rotation alone, up to the single-precision scales.
    EXPECT_NEAR(alert->transform().a, 1.0, 1e-6);
    EXPECT_NEAR(alert->transform().d, 1.0, 1e-6);
    EXPECT_EQ(alert->center(), (ui::Point{160, 284}));
}

TEST_F(KVTCustomAlertViewTest, AlertsShowOneAfterAnotherEachWithItsOwnMask) {
    std::vector<std::string> log;
    auto first = twoButtons("first", log);
    auto second = twoButtons("second", log);
    first->showWithMaskType(1);
    // Showing the second alert while the first is up only queues it: the queue counts both, but
    // the second has no window yet.
    second->showWithMaskType(2);
    EXPECT_EQ(Alert::currentAlertView(), first);
    EXPECT_EQ(Alert::alertQueue().size(), 2u);
    EXPECT_EQ(second->window(), nullptr);
    settle();
    ASSERT_TRUE(tapOn("Yes"));
    // The close animation takes 0.3 s. 0.29 s stops just short of it and the 0.02 s that follow
    // pass its end, which pins the handler to the end of the animation and not to the tap.
    advance(0.29);
    EXPECT_TRUE(log.empty()) << "the handler waits for the close animation";
    advance(0.02);
    EXPECT_EQ(log, (std::vector<std::string>{"first yes"}));
    EXPECT_EQ(Alert::currentAlertView(), second);
    EXPECT_EQ(first->window(), nullptr);
    // The second alert asked for type 2 and gets a white mask, although the first one's was black:
    // the mask type stays with the alert while it waits in the queue.
    EXPECT_EQ(second->backGroundView()->backgroundColor(), graphics::Color::white(1, 0.8));
    settle();
    ASSERT_TRUE(tapOn("No"));
    advance(0.31);
    EXPECT_EQ(log, (std::vector<std::string>{"first yes", "second no"}));
    EXPECT_EQ(Alert::currentAlertView(), nullptr);
    EXPECT_TRUE(Alert::alertQueue().empty());
    // One subview is left once the queue has run dry. An overlay still in the window would make it
    // two.
    EXPECT_TRUE(window->subviews().size() == 1) << "the overlay left the window";
}

// Both taps fall within the same clock instant, so the second arrives while the close animation
// has barely begun. Only the disabled buttons keep it from logging "one no".
TEST_F(KVTCustomAlertViewTest, TheFirstPressDisablesEveryButtonSoASecondTapDoesNothing) {
    std::vector<std::string> log;
    auto alert = twoButtons("one", log);
    alert->setAnimationType(1);  // zoom out: 0.2 s
    alert->show();
    settle();
    // Both buttons are looked up before the first tap, so the second tap does not depend on
    // finding a button in an alert that is already closing.
    auto yes = find("Yes");
    auto no = find("No");
    ASSERT_TRUE(yes && no);
    window->tap(centreOf(*yes));
    window->tap(centreOf(*no));
    for (auto& button : alert->buttons())
        EXPECT_FALSE(button->isEnabled());
    // This animation type closes in 0.2 s, so 0.21 s is enough here where the other tests wait
    // 0.31 s.
    advance(0.21);
    EXPECT_EQ(log, (std::vector<std::string>{"one yes"}));
}

TEST_F(KVTCustomAlertViewTest, AnAlertShownFromAPressHandlerComesRightAfterThePressedOneHasGone) {
    // The handler writes to these two locals by reference, long after the button was added, so
    // they are declared before the alert and read only after the clock has passed the close
    // animation.
    std::shared_ptr<Alert> next;
    bool pressedWasStillCurrent = false;
    ui::appearance<KVTCustomAlertView>().set("messageMaximumHeight",
                                             &Alert::setMessageMaximumHeight, 400.f);
    auto alert = Alert::alertViewWithTitle(std::nullopt, std::string("Sure?"));
    alert->addButtonWithTitle("OK", [&](Alert& pressed) {
        // The pressed alert is still current while its handler runs. An alert shown from here
        // therefore takes the ordinary queued path and needs no special case: it comes up once the
        // pressed one has left.
        pressedWasStillCurrent = Alert::currentAlertView().get() == &pressed;
        next = Alert::alertViewWithTitle(std::nullopt, std::string("Done"));
        next->addButtonWithTitle("Close", nullptr);
        next->showWithMaskType(1);
        EXPECT_NE(Alert::currentAlertView(), next) << "queued behind the closing alert";
    });
    alert->showWithMaskType(1);
    settle();
    ASSERT_TRUE(tapOn("OK"));
    // One step covers the whole chain: the close animation ends at 0.3 s, the handler queues the
    // new alert, the old one leaves and the new one becomes current.
    advance(0.31);
    EXPECT_TRUE(pressedWasStillCurrent);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(Alert::currentAlertView(), next);
    EXPECT_NE(find("Done"), nullptr);
}

TEST_F(KVTCustomAlertViewTest, MaskTapsCloseOnlyMasksThatTakeTouches) {
    int handlerCalls = 0;
    auto clear = Alert::alertViewWithTitle(std::nullopt, std::string("clear"));
    clear->addButtonWithTitle("OK", [&](Alert&) { ++handlerCalls; });
    clear->setUseBackgroundTapCloser(true);
    clear->showWithMaskType(0);
    settle();
    // The point (10, 10) is in the corner of the window, on the mask and away from the centred
    // alert.
    window->tap({10, 10});
    // A full second is more than three times the 0.3 s close animation, so an alert that is still
    // current was not closing at all, rather than merely not finished.
    advance(1);
    EXPECT_EQ(Alert::currentAlertView(), clear) << "a clear mask takes no touch";

    // The first alert has to go before the second part starts, or the black one would wait behind
    // it in the queue. This press also brings the handler count to 1, the base for the last check.
    ASSERT_TRUE(tapOn("OK"));
    advance(0.31);
    EXPECT_EQ(handlerCalls, 1);

    auto black = Alert::alertViewWithTitle(std::nullopt, std::string("black"));
    black->addButtonWithTitle("OK", [&](Alert&) { ++handlerCalls; });
    black->setUseBackgroundTapCloser(true);
    black->showWithMaskType(1);
    settle();
    window->tap({10, 10});
    advance(0.31);
    EXPECT_EQ(Alert::currentAlertView(), nullptr);
    EXPECT_EQ(handlerCalls, 1) << "a mask tap runs no press handler";
}

TEST_F(KVTCustomAlertViewTest, TheOverlayKeepsEveryTouchFromTheScreenBehind) {
    int taps = 0;
    auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    button->setFrame({0, 0, 320, 100});
    button->addEventHandler([&](ui::Control&) { ++taps; }, ui::ControlEventTouchUpInside);
    root->view()->addSubview(button);
    // The tap before the alert exists proves that the button can be hit at this point. Without it,
    // a count that stays the same later could just mean a tap that missed.
    window->tap({100, 50});
    EXPECT_EQ(taps, 1);
    auto alert = Alert::alertViewWithTitle(std::nullopt, std::string("modal"));
    alert->addButtonWithTitle("OK", nullptr);
    // The clear mask is the hardest case: it shows the screen behind and does not close on a tap,
    // yet the overlay must still swallow the touch.
    alert->showWithMaskType(0);
    settle();
    window->tap({100, 50});
    EXPECT_EQ(taps, 1);
}

TEST_F(KVTCustomAlertViewTest, ItsTimerClosesItAfterTheShowAnimationThenRunsItsHandler) {
    std::vector<std::string> log;
    auto timed = Alert::alertViewWithTitle(std::nullopt, std::string("notice"));
    timed->setCloseTimeInterval(2.0f);
    timed->setTimerCloseHandler([&](Alert& a) {
        log.push_back("timer, still current " +
                      std::to_string(Alert::currentAlertView().get() == &a));
    });
    auto next = Alert::alertViewWithTitle(std::nullopt, std::string("next"));
    timed->showWithMaskType(1);
    next->showWithMaskType(1);
    // The 2 s count from the end of the 0.2 s show animation, so the timer is due at 2.2 s. This
    // step stops at 2.19 s and the next one reaches 2.21 s.
    advance(0.2 + 1.99);
    EXPECT_EQ(timed->closeTimer() != nullptr, true);
    // The show animation has left the layer by now, so an opacity animation found after the next
    // step can only be the closing one.
    EXPECT_EQ(timed->layer().animationForKey("opacity"), nullptr);
    advance(0.02);  // the timer fires: the close animation starts
    EXPECT_NE(timed->layer().animationForKey("opacity"), nullptr);
    advance(0.27);  // 0.01 s before the end of the close animation
    EXPECT_TRUE(log.empty());
    advance(0.02);
    EXPECT_EQ(log, (std::vector<std::string>{"timer, still current 1"}));
    EXPECT_EQ(Alert::currentAlertView(), next);
}

// Three things can close this alert: its button, its timer and a tap on the mask. The first wins,
// and the others, coming during or after the close, must neither run a handler nor remove the
// alert that follows.
TEST_F(KVTCustomAlertViewTest, EachAlertClosesOnceAndALateCloseNeverTakesTheNextAlert) {
    int presses = 0, timers = 0;
    auto alert = Alert::alertViewWithTitle(std::nullopt, std::string("race"));
    alert->addButtonWithTitle("OK", [&](Alert&) { ++presses; });
    alert->setCloseTimeInterval(0.5f);
    alert->setTimerCloseHandler([&](Alert&) { ++timers; });
    alert->setUseBackgroundTapCloser(true);
    auto next = Alert::alertViewWithTitle(std::nullopt, std::string("next"));
    alert->showWithMaskType(1);
    next->showWithMaskType(1);
    advance(0.6);  // shown, then 0.4 s of the 0.5 s timer
    ASSERT_TRUE(tapOn("OK"));
    window->tap({5, 5});  // the mask during the close animation
    // The timer was due at 0.7 s and this step runs from 0.6 s to 0.91 s. A timer left running by
    // the press would fire inside it and raise the count.
    advance(0.31);
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(timers, 0) << "the press stopped the timer";
    EXPECT_EQ(Alert::currentAlertView(), next);
    // The next alert is already current here. A dismissal that simply took the front of the queue
    // would remove the wrong one, so the queue must still hold that one alert, in its window.
    alert->dismiss();  // a stray second dismissal
    EXPECT_EQ(Alert::currentAlertView(), next);
    EXPECT_EQ(Alert::alertQueue().size(), 1u);
    EXPECT_NE(next->window(), nullptr);
}

TEST_F(KVTCustomAlertViewTest, AShowingFromAnotherThreadWaitsForTheMainThread) {
    auto alert = Alert::alertViewWithTitle(std::nullopt, std::string("from a worker"));
    bool returned = false;
    // The worker's showing needs the main thread's loop, which runUntil keeps turning. Joining the
    // worker first would block the main thread and leave that call waiting.
    std::thread worker([&] {
        alert->showWithMaskType(2);
        returned = true;
    });
    EXPECT_TRUE(runUntil([&] { return Alert::currentAlertView() == alert; }));
    worker.join();
    // The flag is a plain bool written by the worker. It is read only after the join, which orders
    // the write before the read; the condition polled above leaves it alone.
    EXPECT_TRUE(returned);
    EXPECT_EQ(alert->maskType(), 2u);
}

TEST_F(KVTCustomAlertViewTest, TheAlertRisesAboveTheKeyboardAndFollowsIt) {
    auto field = std::make_shared<ui::TextField>(ui::Rect(0, 0, 100, 30));
    root->view()->addSubview(field);
    auto alert = Alert::alertViewWithTitle(std::nullopt, std::string("typing"));
    alert->show();
    settle();
    field->becomeFirstResponder();
    // Half of (568 + 2 × 20 − 216), floored.
    EXPECT_DOUBLE_EQ(alert->center().y, 196);
    // The centre read above is the final model value, set as soon as the field takes focus. The
    // layer animates towards it over the keyboard's own duration, so alert and keyboard move
    // together.
    auto* move = alert->layer().animationForKey("position");
    ASSERT_NE(move, nullptr);
    EXPECT_NEAR(move->duration, ui::Keyboard::kAnimationDuration, 1e-9);
    field->resignFirstResponder();
    advance(1);
    // With the keyboard gone the alert returns to the middle of the window, 568 / 2 = 284.
    EXPECT_DOUBLE_EQ(alert->center().y, 284);

    field->becomeFirstResponder();
    advance(1);
    auto late = Alert::alertViewWithTitle(std::nullopt, std::string("late"));
    alert->dismiss();
    // This alert first shows when the keyboard has already finished moving, so it cannot learn of
    // it from a change. No time passes before the check: the position must be right from the
    // start.
    late->show();
    EXPECT_DOUBLE_EQ(late->center().y, 196) << "positioned from the keyboard already up";
}

TEST_F(KVTCustomAlertViewTest, ClassWideAppearanceReachesAlertsButInstanceValuesWin) {
    ui::appearance<KVTCustomAlertView>()
        .set("titleFont", &Alert::setTitleFont, graphics::Font::boldSystemFont(19))
        .set("messageMaximumHeight", &Alert::setMessageMaximumHeight, 400.f);
    ui::appearance<KVTAlertButton>().set("buttonFontColorCancel",
                                         &KVTAlertButton::setButtonFontColorCancel,
                                         graphics::Color::gray());
    auto plain = Alert::alertViewWithTitle(std::string("T"), std::string("m"));
    plain->addCancelButtonWithTitle("No", nullptr);
    plain->show();
    EXPECT_EQ(plain->titleFont(), graphics::Font::boldSystemFont(19));
    EXPECT_EQ(plain->titleLabel()->font(), graphics::Font::boldSystemFont(19));
    EXPECT_EQ(plain->messageMaximumHeight(), 400.f);
    EXPECT_EQ(plain->buttons()[0]->titleColorForState(ui::ControlStateNormal),
              graphics::Color::gray());
    plain->dismiss();

    auto own = Alert::alertViewWithTitle(std::string("T"), std::string("m"));
    // The instance value is set before showing, the moment at which a class-wide value could still
    // overwrite it. 150 has to survive the class-wide 400, while the title font, left unset here,
    // still takes the class-wide one.
    own->setMessageMaximumHeight(150);
    own->show();
    EXPECT_EQ(own->messageMaximumHeight(), 150.f);
    EXPECT_EQ(own->titleFont(), graphics::Font::boldSystemFont(19));
}

// WCAG contrast of two opaque colours: 1 (none) to 21 (black on white).
double contrast(const graphics::Color& a, const graphics::Color& b) {
    auto luminance = [](const graphics::Color& c) {
        // Undoes the sRGB curve, since luminance is a weighted sum of linear light. A mid grey of
        // 0.5 becomes ((0.5 + 0.055) / 1.055)^2.4, about 0.214. Near black the curve is a straight
        // line, hence the division.
        auto linear = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(c.redComponent()) + 0.7152 * linear(c.greenComponent()) +
               0.0722 * linear(c.blueComponent());
    };
    const double la = luminance(a), lb = luminance(b);
    // Taking the larger luminance on top makes the argument order irrelevant, and the 0.05 keeps
    // black from dividing by zero. Black on white gives 1.05 / 0.05 = 21; the 0.5 grey on white
    // gives 1.05 / 0.264, about 4.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST_F(KVTCustomAlertViewTest, ButtonTitlesStandOutOnTheirPicturesWithOrWithoutLaunchValues) {
    // The pass without launch values has to come first: nothing in the loop takes them back once
    // they are set.
    for (const bool launched : {false, true}) {
        SCOPED_TRACE(launched ? "with the launch values" : "without class-wide values");
        if (launched)
            uikittest::launchAppearance();
        auto alert = Alert::alertViewWithTitle(std::nullopt, std::string("Rate us?"));
        alert->addCancelButtonWithTitle("Not now", nullptr);
        alert->addButtonWithTitle("Rate", nullptr);
        alert->showWithMaskType(1);
        settle();
        for (const auto& button : alert->buttons()) {
            SCOPED_TRACE(button->titleForState(ui::ControlStateNormal).value_or(""));
            // The picture is read as tightly packed rows of four-byte pixels. For one 10 wide and
            // 6 high, the middle pixel is 3 * 10 + 5 = 35, which starts at byte 140. An empty
            // picture has no such pixel, so the check below must stop the test first.
            const graphics::Image picture = button->backgroundImageForState(ui::ControlStateNormal);
            ASSERT_FALSE(picture.empty());
            // The middle of the picture, where the title sits.
            const std::uint8_t* px = picture.data() + 4 * (std::size_t(picture.height() / 2) *
                                                               std::size_t(picture.width()) +
                                                           std::size_t(picture.width() / 2));
            // The fourth byte is left out: the contrast formula is meant for opaque colours, so
            // the middle of the picture is taken as one.
            const auto ground = graphics::Color::rgb255(px[0], px[1], px[2]);
            // Bold titles: the large-text threshold.
            const auto title = button->titleColorForState(ui::ControlStateNormal);
            ASSERT_TRUE(title);
            EXPECT_GE(contrast(*title, ground), 3.0);
        }
        EXPECT_EQ(alert->buttons()[0]->titleColorForState(ui::ControlStateNormal),
                  graphics::Color::gray());
        // Clears the queue before the next pass; otherwise that pass's alert would wait behind
        // this one and stay without a window.
        alert->dismiss();
        settle();
    }
    // A colour of the alert's own still wins.
    auto own = Alert::alertViewWithTitle(std::nullopt, std::string("m"));
    own->addCancelButtonWithTitle("No", nullptr);
    // The launch values from the second pass are still in force, so the black set on the button
    // has to hold against them when the alert shows.
    own->buttons()[0]->setButtonFontColorCancel(graphics::Color::black());
    own->show();
    EXPECT_EQ(own->buttons()[0]->titleColorForState(ui::ControlStateNormal),
              graphics::Color::black());
}

}  // namespace

#include "platform/display/Screenshot.h"
#include "support/Screenshots.h"

namespace {

class KVTCustomAlertViewScreenshotTest : public uikittest::WindowFixture {
  protected:
    void SetUp() override {
        // The base set-up runs first, as the root view coloured below belongs to the window
        // fixture.
        WindowFixture::SetUp();
        uikittest::launchAppearance();
        // A screen behind the mask, so that the mask shows.
        root->view()->setBackgroundColor(graphics::Color::rgb255(120, 170, 210));
    }
};

TEST_F(KVTCustomAlertViewScreenshotTest, TitleMessageAndTwoButtonsOnTheBlackMask) {
    auto alert = Alert::alertViewWithTitle(std::string("Delete this photo?"),
                                           std::string("It disappears from your profile and "
                                                       "from the timelines of your followers."));
    alert->addCancelButtonWithTitle("Cancel", nullptr);
    alert->addButtonWithTitle("Delete", nullptr);
    alert->showWithMaskType(1);
    // Half a second is past both the 0.2 s and the 0.3 s animation, so the picture shows the alert
    // at rest and not a half-faded frame.
    advance(0.5);
    EXPECT_EQ(alert->buttons()[0]->frame().y(), alert->buttons()[1]->frame().y()) << "side by side";
    EXPECT_TRUE(testsupport::matchesScreenshot(display::Screenshot::capture(*window, 2),
                                               "uikit/alert_two_buttons.png"));
}

TEST_F(KVTCustomAlertViewScreenshotTest, ALongMessageScrollsInsideTheAlert) {
    std::string message;
    // Forty lines are far more than the alert can show. The message view has to stop at 400 points
    // and scroll, which keeps the alert inside the 568-point window.
    for (int i = 1; i <= 40; ++i) {
        message += "Term " + std::to_string(i) +
                   ": the service may change these terms; we tell you before they apply.\n";
    }
    auto alert = Alert::alertViewWithTitle(std::string("Terms of use"), message);
    alert->addButtonWithTitle("Agree", nullptr);
    alert->showWithMaskType(1);
    advance(0.5);
    // A hidden message view could still have a frame, so its height says something only once it is
    // known to be showing.
    ASSERT_FALSE(alert->messageView()->isHidden());
    EXPECT_EQ(alert->messageView()->frame().height(), 400);
    EXPECT_TRUE(testsupport::matchesScreenshot(display::Screenshot::capture(*window, 2),
                                               "uikit/alert_long_message.png"));
}

}  // namespace
