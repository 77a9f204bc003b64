// A desktop's keys for going back: Escape and Alt+Left press the back button the screen in front
// shows, as a click on it would, and do nothing where none shows, nor where something covers it.

#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

namespace {

using Key = ui::Keyboard::Key;

class DesktopBackKeysTest : public uitest::UiFixture {
  protected:
    void SetUp() override {
        UiFixture::SetUp();
        first = std::make_shared<ui::ViewController>();
        first->setTitle(std::string("First"));
        navigation = std::make_shared<ui::NavigationController>(first);
        window = showInWindow(navigation);
        pushed = std::make_shared<ui::ViewController>();
        pushed->setTitle(std::string("Pushed"));
        navigation->pushViewController(pushed, false);
        ui::View::layoutPendingViews();
    }
    // A key of the desktop's as the display hands it on: to the text being edited first.
    bool press(Key key, unsigned modifiers = 0) {
        return ui::Keyboard::shared().pressKey(key, modifiers) || window->pressKey(key, modifiers);
    }
    bool wentBack() { return navigation->viewControllers().size() == 1; }
    // A button labelled "Back" for a person, in the pushed screen's own header, counting its
    // presses.
    std::shared_ptr<ui::Button> ownBackButton() {
        auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
        button->setFrame({5, 70, 40, 40});
        button->setAccessibilityLabel(std::string("Back"));
        button->addEventHandler([this](ui::Control&) { ++ownBackPresses; },
                                ui::ControlEventTouchUpInside);
        pushed->view()->addSubview(button);
        ui::View::layoutPendingViews();
        return button;
    }

    std::shared_ptr<ui::ViewController> first;
    std::shared_ptr<ui::ViewController> pushed;
    std::shared_ptr<ui::NavigationController> navigation;
    std::shared_ptr<ui::Window> window;
    int ownBackPresses = 0;
};

TEST_F(DesktopBackKeysTest, EscapeAndAltLeftPressTheBackButtonOfAPushedScreen) {
    const struct {
        const char* what;
        Key key;
        unsigned modifiers;
        bool goesBack;
    } cases[] = {
        {"Escape", Key::Escape, 0, true},
        {"Alt+Left", Key::Left, ui::Keyboard::kAlt, true},
        {"Left", Key::Left, 0, false},
        {"Shift+Escape", Key::Escape, ui::Keyboard::kShift, false},
        {"Ctrl+Alt+Left", Key::Left, ui::Keyboard::kAlt | ui::Keyboard::kControl, false},
        {"Alt+Right", Key::Right, ui::Keyboard::kAlt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (wentBack()) {
            navigation->pushViewController(pushed, false);
            ui::View::layoutPendingViews();
        }
        ASSERT_TRUE(navigation->navigationBar()->backButton());
        EXPECT_EQ(window->backControl(), navigation->navigationBar()->backButton());
        EXPECT_EQ(press(c.key, c.modifiers), c.goesBack);
        navigation->finishTransition();
        EXPECT_EQ(wentBack(), c.goesBack);
    }
    // On the first screen no back button shows: the keys do nothing.
    navigation->popViewControllerAnimated(false);
    ui::View::layoutPendingViews();
    ASSERT_TRUE(wentBack());
    EXPECT_FALSE(window->backControl());
    EXPECT_FALSE(press(Key::Escape));
    EXPECT_FALSE(press(Key::Left, ui::Keyboard::kAlt));
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
}

// A screen that hides the bar's back button shows its own, labelled "Back" for a person, in the
// bar or in its header: the keys press it, as a click would, and it does what it does.
TEST_F(DesktopBackKeysTest, TheKeysPressAScreensOwnBackButton) {
    pushed->navigationItem()->setHidesBackButton(true);
    ui::View::layoutPendingViews();
    EXPECT_FALSE(window->backControl()) << "a back button shows that the screen hid";
    EXPECT_FALSE(press(Key::Escape));

    // In the bar, as its left item.
    int barPresses = 0;
    auto barButton = ui::Button::buttonWithType(ui::ButtonType::Custom);
    barButton->setFrame({0, 0, 44, 44});
    barButton->setAccessibilityLabel(std::string("Back"));
    barButton->addEventHandler([&](ui::Control&) { ++barPresses; }, ui::ControlEventTouchUpInside);
    pushed->navigationItem()->setLeftBarButtonItem(
        std::make_shared<ui::BarButtonItem>(std::static_pointer_cast<ui::View>(barButton)));
    ui::View::layoutPendingViews();
    EXPECT_EQ(window->backControl(), barButton);
    EXPECT_TRUE(press(Key::Escape));
    EXPECT_EQ(barPresses, 1);
    EXPECT_TRUE(press(Key::Left, ui::Keyboard::kAlt));
    EXPECT_EQ(barPresses, 2);

    // In its header, the bar hidden.
    navigation->setNavigationBarHidden(true);
    auto own = ownBackButton();
    EXPECT_EQ(window->backControl(), own);
    EXPECT_TRUE(press(Key::Escape));
    EXPECT_EQ(ownBackPresses, 1);
    EXPECT_EQ(barPresses, 2);
}

// What a click could not reach, a key does not press either: a back button disabled, hidden,
// or covered (by an alert's mask over the window).
TEST_F(DesktopBackKeysTest, ABackButtonAClickCouldNotReachIsNotPressed) {
    navigation->setNavigationBarHidden(true);
    const struct {
        const char* what;
        std::function<void(ui::Button&)> spoil;
    } cases[] = {
        {"disabled", [](ui::Button& button) { button.setEnabled(false); }},
        {"hidden", [](ui::Button& button) { button.setHidden(true); }},
        {"covered",
         [this](ui::Button&) {
             auto mask = std::make_shared<ui::View>(window->bounds());
             window->addSubview(mask);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto own = ownBackButton();
        c.spoil(*own);
        ui::View::layoutPendingViews();
        EXPECT_FALSE(window->backControl());
        EXPECT_FALSE(press(Key::Escape));
        EXPECT_EQ(ownBackPresses, 0);
        own->removeFromSuperview();
        for (const auto& view : window->subviews())
            if (view != navigation->view())
                view->removeFromSuperview();
    }
}

// Escape first ends the editing of a field, as everywhere; the next one goes back. Alt+Left is
// never the field's: it goes back at once.
TEST_F(DesktopBackKeysTest, EscapeEndsEditingFirstAndAltLeftGoesBackAtOnce) {
    ui::Keyboard::shared().setPhysical(true);
    auto field = std::make_shared<ui::TextField>(ui::Rect(20, 120, 200, 30));
    pushed->view()->addSubview(field);
    field->setText("abc");
    ASSERT_TRUE(field->becomeFirstResponder());
    EXPECT_TRUE(press(Key::Escape));
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_FALSE(wentBack());
    EXPECT_TRUE(press(Key::Escape));
    navigation->finishTransition();
    EXPECT_TRUE(wentBack());

    navigation->pushViewController(pushed, false);
    ui::View::layoutPendingViews();
    ASSERT_TRUE(field->becomeFirstResponder());
    field->setSelectedRange({3, 0});
    EXPECT_TRUE(press(Key::Left, ui::Keyboard::kAlt));
    EXPECT_EQ(field->selectedRange().location, 3u) << "Alt+Left moved the caret";
    navigation->finishTransition();
    EXPECT_TRUE(wentBack());
}

}  // namespace
