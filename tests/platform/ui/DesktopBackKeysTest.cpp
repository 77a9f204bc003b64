// A desktop's keys for going back: Escape and Alt+Left press the back button the screen in front
// shows, as a click on it would, and do nothing where none shows, nor where something covers it.

#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/foundation/Config.h"

#include "UiTestSupport.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComposeViewController.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/MailComposeViewController.h"
#include "platform/ui/MessageComposeViewController.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/SheetViewController.h"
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

// A screen whose way back is a ✕ (labelled "Close" for a person) or a Cancel in its bar or its
// header, where no back button shows: Escape and Alt+Left press it, as a click would. A back
// button that shows goes first; what is not a screen's (an alert's Cancel over the window) is
// not pressed.
TEST_F(DesktopBackKeysTest, TheKeysPressAScreensCloseOrCancelWhereNoBackButtonShows) {
    int presses = 0;
    const auto closing = [&](const std::string& label) {
        auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
        button->setFrame({0, 0, 44, 44});
        button->setAccessibilityLabel(label);
        button->addEventHandler([&](ui::Control&) { ++presses; }, ui::ControlEventTouchUpInside);
        return button;
    };
    const struct {
        const char* what;
        Key key;
        unsigned modifiers;
    } keys[] = {{"Escape", Key::Escape, 0}, {"Alt+Left", Key::Left, ui::Keyboard::kAlt}};
    // Presented, with its ✕ or Cancel in its bar, or in its header.
    for (const char* label : {"Close", "Cancel"}) {
        for (const bool inBar : {true, false}) {
            SCOPED_TRACE(std::string(label) + (inBar ? " in the bar" : " in the header"));
            auto screen = std::make_shared<ui::ViewController>();
            auto presented = std::make_shared<ui::NavigationController>(screen);
            auto button = closing(label);
            if (inBar) {
                screen->navigationItem()->setLeftBarButtonItem(std::make_shared<ui::BarButtonItem>(
                    std::static_pointer_cast<ui::View>(button)));
            } else {
                presented->setNavigationBarHidden(true);
                button->setFrame({270, 25, 44, 44});
                screen->view()->addSubview(button);
            }
            navigation->presentViewController(presented, false);
            ui::View::layoutPendingViews();
            EXPECT_FALSE(window->backControl());
            EXPECT_EQ(window->closeControl(), button);
            for (const auto& key : keys) {
                SCOPED_TRACE(key.what);
                presses = 0;
                EXPECT_TRUE(press(key.key, key.modifiers));
                EXPECT_EQ(presses, 1);
            }
            EXPECT_FALSE(press(Key::Left));
            EXPECT_EQ(presses, 1);
            navigation->dismissViewControllerAnimated(false);
            ui::View::layoutPendingViews();
        }
    }
    // In another language a Cancel button says it in that language.
    foundation::Config::shared().set("languages", "ja");
    {
        auto screen = std::make_shared<ui::ViewController>();
        auto presented = std::make_shared<ui::NavigationController>(screen);
        auto button = closing("キャンセル");
        screen->navigationItem()->setLeftBarButtonItem(
            std::make_shared<ui::BarButtonItem>(std::static_pointer_cast<ui::View>(button)));
        navigation->presentViewController(presented, false);
        ui::View::layoutPendingViews();
        presses = 0;
        EXPECT_TRUE(press(Key::Escape));
        EXPECT_EQ(presses, 1);
        navigation->dismissViewControllerAnimated(false);
        ui::View::layoutPendingViews();
    }
    foundation::Config::shared().set("languages", Json());
    // Beside a back button, the back button goes first.
    auto close = closing("Close");
    pushed->navigationItem()->setRightBarButtonItem(
        std::make_shared<ui::BarButtonItem>(std::static_pointer_cast<ui::View>(close)));
    ui::View::layoutPendingViews();
    presses = 0;
    EXPECT_TRUE(press(Key::Escape));
    navigation->finishTransition();
    EXPECT_TRUE(wentBack());
    EXPECT_EQ(presses, 0);
    // A Cancel over the window that no screen holds (an alert's) is not the screen's way back.
    auto alert = std::make_shared<ui::View>(ui::Rect(40, 200, 240, 120));
    auto cancel = closing("Cancel");
    alert->addSubview(cancel);
    window->addSubview(alert);
    ui::View::layoutPendingViews();
    EXPECT_FALSE(window->closeControl());
    EXPECT_FALSE(press(Key::Escape));
    EXPECT_EQ(presses, 0);
}

// The system's sheets (the composers, the photo picker) have their Cancel in their bar: Escape
// and Alt+Left press it, as a click on it does (which tells the sheet's delegate).
TEST_F(DesktopBackKeysTest, TheKeysCancelTheSystemsSheets) {
    const struct {
        const char* what;
        std::function<std::shared_ptr<ui::SheetViewController>()> make;
    } sheets[] = {
        {"the mail composer", [] { return std::make_shared<ui::MailComposeViewController>(); }},
        {"the message composer",
         [] { return std::make_shared<ui::MessageComposeViewController>(); }},
        {"the post composer",
         [] { return std::make_shared<ui::ComposeViewController>(ui::kServiceTypeTwitter); }},
        {"the photo picker", [] { return std::make_shared<ui::ImagePickerController>(); }},
    };
    const struct {
        const char* what;
        Key key;
        unsigned modifiers;
    } keys[] = {{"Escape", Key::Escape, 0}, {"Alt+Left", Key::Left, ui::Keyboard::kAlt}};
    for (const auto& sheet : sheets) {
        for (const auto& key : keys) {
            SCOPED_TRACE(std::string(sheet.what) + ", " + key.what);
            auto shown = sheet.make();
            navigation->presentViewController(shown, false);
            ui::View::layoutPendingViews();
            int cancels = 0;
            shown->cancelButton()->addEventHandler([&](ui::Control&) { ++cancels; },
                                                   ui::ControlEventTouchUpInside);
            EXPECT_EQ(window->closeControl(), shown->cancelButton());
            // A composer opens editing its text: Escape ends that first.
            if (key.key == Key::Escape && ui::Keyboard::shared().textInput()) {
                EXPECT_TRUE(press(key.key, key.modifiers));
                EXPECT_EQ(cancels, 0);
            }
            EXPECT_TRUE(press(key.key, key.modifiers));
            EXPECT_EQ(cancels, 1);
            if (navigation->presentedViewController())
                navigation->dismissViewControllerAnimated(false);
            ui::View::layoutPendingViews();
        }
    }
}

// An action sheet lies over the window's screens: Escape presses its Cancel, as a click on it
// does; Alt+Left, which goes back, does nothing while it is up, and no key reaches the screen
// under it. One without a Cancel goes away with none of its buttons pressed.
TEST_F(DesktopBackKeysTest, EscapeClosesAnActionSheetAsItsCancelDoes) {
    struct Watcher : ui::ActionSheetDelegate {
        std::vector<long> clicked;
        std::vector<long> dismissed;
        void actionSheet(ui::ActionSheet&, long index) override { clicked.push_back(index); }
        void actionSheetDidDismissWithButtonIndex(ui::ActionSheet&, long index) override {
            dismissed.push_back(index);
        }
    };
    auto watcher = std::make_shared<Watcher>();
    auto sheet =
        std::make_shared<ui::ActionSheet>(std::nullopt, watcher, std::string("Cancel"),
                                          std::string("Block"), std::vector<std::string>{});
    int cancelled = 0;
    sheet->showInView(pushed->view());
    ui::View::layoutPendingViews();
    ASSERT_TRUE(sheet->isVisible());
    EXPECT_EQ(window->frontOverlay(), sheet);
    EXPECT_FALSE(press(Key::Left, ui::Keyboard::kAlt));
    EXPECT_FALSE(press(Key::Return));
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_FALSE(wentBack()) << "a key went back under the sheet";
    EXPECT_TRUE(press(Key::Escape));
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_FALSE(sheet->superview());
    EXPECT_EQ(watcher->clicked, std::vector<long>{sheet->cancelButtonIndex()});
    EXPECT_EQ(watcher->dismissed, std::vector<long>{sheet->cancelButtonIndex()});
    EXPECT_FALSE(window->frontOverlay());
    EXPECT_FALSE(wentBack());

    auto bare = std::make_shared<ui::ActionSheet>();
    bare->setDelegate(watcher);
    bare->addButtonWithTitle("Report", [&] { ++cancelled; });
    bare->showInView(pushed->view());
    watcher->clicked.clear();
    watcher->dismissed.clear();
    EXPECT_TRUE(press(Key::Escape));
    EXPECT_FALSE(bare->isVisible());
    EXPECT_TRUE(watcher->clicked.empty());
    EXPECT_EQ(watcher->dismissed, std::vector<long>{-1});
    EXPECT_EQ(cancelled, 0);
    // Nothing over the window: the keys go back again.
    EXPECT_TRUE(press(Key::Escape));
    navigation->finishTransition();
    EXPECT_TRUE(wentBack());
}

// An address handed to the program closes what lies over the window (Window::closeOverlays):
// every sheet, the frontmost first, as their Cancel would; the screens stay.
TEST_F(DesktopBackKeysTest, WhatLiesOverTheWindowIsClosedAtOnce) {
    std::vector<std::string> closed;
    std::vector<std::shared_ptr<ui::ActionSheet>> sheets;
    for (const char* name : {"first", "second"}) {
        auto sheet = std::make_shared<ui::ActionSheet>();
        sheet->setCancelButtonIndex(
            sheet->addButtonWithTitle("Cancel", [&closed, name] { closed.push_back(name); }));
        sheet->showInView(pushed->view());
        sheets.push_back(sheet);
    }
    EXPECT_EQ(window->closeOverlays(), 2);
    EXPECT_EQ(closed, (std::vector<std::string>{"second", "first"}));
    for (const auto& sheet : sheets)
        EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(window->closeOverlays(), 0);
    EXPECT_FALSE(wentBack());
}

}  // namespace
