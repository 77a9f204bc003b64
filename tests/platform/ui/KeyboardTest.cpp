/*
 * Drives the shared keyboard through text inputs and checks what it announces, how much room it
 * takes and where typing goes. An input that takes or gives up first responder makes the keyboard
 * post its will notification at once and the did one after the animation; the fixture's observer
 * collects them in `posted`, and advance() moves time on. Tests clear `posted` between phases so
 * that later checks see just the new ones. The later tests switch to physical keys, where only an
 * input's own views take room, and try Escape and Tab.
 */
#include "platform/foundation/Notification.h"
#include "platform/ui/Keyboard.h"

#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"

namespace {

// One notification, copied when it arrives so that the checks can read it afterwards.
struct Posted {
    std::string name;
    Json userInfo;
};

// The fixture's own address is the observer's key: the four registrations are made under `this`,
// and removeObserver(this) takes them back.
class KeyboardTest : public uitest::UiFixture {
  protected:
    void SetUp() override {
        UiFixture::SetUp();
        for (const char* name :
             {foundation::kKeyboardWillShowNotification, foundation::kKeyboardDidShowNotification,
              foundation::kKeyboardWillHideNotification,
              foundation::kKeyboardDidHideNotification}) {
            foundation::NotificationCenter::defaultCenter().addObserver(
                this, name, nullptr, [this](const foundation::Notification& n) {
                    posted.push_back({n.name, n.userInfo});
                });
        }
    }
    // The callbacks write to `posted` through `this`, so they have to be unregistered before the
    // fixture is destroyed.
    void TearDown() override {
        foundation::NotificationCenter::defaultCenter().removeObserver(this);
        UiFixture::TearDown();
    }
    // Names in order of arrival; comparing the whole list also catches extra or missing
    // notifications.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& p : posted)
            out.push_back(p.name);
        return out;
    }
    // Builds a rectangle in the same JSON shape as the frames in userInfo, so the two compare with
    // ==.
    static Json frame(double x, double y, double w, double h) {
        return Json{{"x", x}, {"y", y}, {"width", w}, {"height", h}};
    }
    std::vector<Posted> posted;
};

TEST_F(KeyboardTest, ShowAndHidePostFramesDurationAndCurve) {
    auto field = std::make_shared<ui::TextField>(ui::Rect(0, 0, 100, 30));
    ASSERT_TRUE(field->becomeFirstResponder());
    EXPECT_TRUE(ui::Keyboard::shared().isVisible());
    // Will-show is posted inside becomeFirstResponder, before any time has passed.
    ASSERT_EQ(names(), std::vector<std::string>{foundation::kKeyboardWillShowNotification});
    // The did-show follows once the keyboard's animation is over.
    advance(ui::Keyboard::kAnimationDuration);
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[1].name, foundation::kKeyboardDidShowNotification);

    const Json& info = posted[0].userInfo;
    // The keyboard slides up by its own height: it begins at y 568 and ends at 568 - 216 = 352,
    // its size unchanged.
    EXPECT_EQ(info[foundation::kKeyboardFrameBeginUserInfoKey], frame(0, 568, 320, 216));
    EXPECT_EQ(info[foundation::kKeyboardFrameEndUserInfoKey], frame(0, 352, 320, 216));
    EXPECT_DOUBLE_EQ(info[foundation::kKeyboardAnimationDurationUserInfoKey].get<double>(), 0.25);
    EXPECT_EQ(info[foundation::kKeyboardAnimationCurveUserInfoKey].get<long>(), 7);
    EXPECT_EQ(ui::Keyboard::shared().frame(), ui::Rect(0, 352, 320, 216));
    EXPECT_DOUBLE_EQ(ui::Keyboard::shared().visibleHeight(), 216);

    posted.clear();
    ASSERT_TRUE(field->resignFirstResponder());
    advance(ui::Keyboard::kAnimationDuration);
    ASSERT_EQ(names(), (std::vector<std::string>{foundation::kKeyboardWillHideNotification,
                                                 foundation::kKeyboardDidHideNotification}));
    // Hiding swaps the two frames: it begins at 352 and ends at 568.
    EXPECT_EQ(posted[0].userInfo[foundation::kKeyboardFrameBeginUserInfoKey],
              frame(0, 352, 320, 216));
    EXPECT_EQ(posted[0].userInfo[foundation::kKeyboardFrameEndUserInfoKey],
              frame(0, 568, 320, 216));
    EXPECT_FALSE(ui::Keyboard::shared().isVisible());
    EXPECT_DOUBLE_EQ(ui::Keyboard::shared().visibleHeight(), 0);
}

TEST_F(KeyboardTest, SwitchingFirstResponderKeepsTheKeyboardUp) {
    auto first = std::make_shared<ui::TextField>();
    auto second = std::make_shared<ui::TextView>();
    ASSERT_TRUE(first->becomeFirstResponder());
    // Lets the did-show of the first input arrive, so that clearing `posted` leaves nothing of it
    // to come.
    advance(1);
    posted.clear();
    ASSERT_TRUE(second->becomeFirstResponder());
    EXPECT_FALSE(first->isFirstResponder());
    EXPECT_TRUE(second->isFirstResponder());
    EXPECT_EQ(ui::Keyboard::shared().firstResponder(), second);
    // A delayed did notification would turn up in this second; the list stays empty because the
    // keyboard is handed over without a hide and a show.
    advance(1);
    EXPECT_TRUE(posted.empty());
    EXPECT_TRUE(ui::Keyboard::shared().isVisible());
    // Typing reaches the new first responder.
    EXPECT_TRUE(ui::Keyboard::shared().insertText("hi"));
    EXPECT_EQ(second->text(), "hi");
    EXPECT_EQ(first->text(), "");
}

// Refuses to end editing.
class StubbornDelegate : public ui::TextFieldDelegate {
  public:
    bool textFieldShouldEndEditing(ui::TextField&) override { return false; }
};

TEST_F(KeyboardTest, FirstResponderThatWillNotResignKeepsIt) {
    auto first = std::make_shared<ui::TextField>();
    auto stubborn = std::make_shared<StubbornDelegate>();
    first->setDelegate(stubborn);
    auto second = std::make_shared<ui::TextField>();
    ASSERT_TRUE(first->becomeFirstResponder());
    // The current first responder has to resign before another can take over, so its refusal makes
    // this request fail and leaves everything as it was.
    EXPECT_FALSE(second->becomeFirstResponder());
    EXPECT_TRUE(first->isFirstResponder());
    EXPECT_EQ(ui::Keyboard::shared().firstResponder(), first);
}

TEST_F(KeyboardTest, EndEditingOnAnAncestorHidesTheKeyboard) {
    auto root = std::make_shared<ui::ViewController>();
    auto window = showInWindow(root);
    auto field = std::make_shared<ui::TextField>(ui::Rect(0, 0, 100, 30));
    root->view()->addSubview(field);
    ASSERT_TRUE(field->becomeFirstResponder());
    // The call is made on the root view, not on the field: endEditing reaches the first responder
    // below the view.
    EXPECT_TRUE(root->view()->endEditing(true));
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_FALSE(ui::Keyboard::shared().isVisible());
}

TEST_F(KeyboardTest, QuickHideAfterShowPostsNoLateDidShow) {
    auto field = std::make_shared<ui::TextField>();
    ASSERT_TRUE(field->becomeFirstResponder());
    ASSERT_TRUE(field->resignFirstResponder());
    // Longer than the animation, so a did-show still waiting would turn up here. The hide has to
    // cancel it, which leaves three names instead of four.
    advance(1);
    EXPECT_EQ(names(), (std::vector<std::string>{foundation::kKeyboardWillShowNotification,
                                                 foundation::kKeyboardWillHideNotification,
                                                 foundation::kKeyboardDidHideNotification}));
}

TEST_F(KeyboardTest, InputViewAndAccessorySetTheHeight) {
    auto field = std::make_shared<ui::TextField>();
    field->setInputView(std::make_shared<ui::View>(ui::Rect(0, 0, 320, 200)));
    field->setInputAccessoryView(std::make_shared<ui::View>(ui::Rect(0, 0, 320, 44)));
    ASSERT_TRUE(field->becomeFirstResponder());
    // The input view takes the place of the keys and the accessory adds to it: 200 + 44 = 244, so
    // the top edge is at 568 - 244 = 324.
    EXPECT_DOUBLE_EQ(ui::Keyboard::shared().visibleHeight(), 244);
    EXPECT_EQ(posted[0].userInfo[foundation::kKeyboardFrameEndUserInfoKey],
              frame(0, 324, 320, 244));
}

TEST_F(KeyboardTest, NothingTakesTypingWithoutFirstResponder) {
    // The result tells whether an input took the key; with no first responder it is false.
    EXPECT_FALSE(ui::Keyboard::shared().insertText("a"));
    EXPECT_FALSE(ui::Keyboard::shared().deleteBackward());
    EXPECT_FALSE(ui::Keyboard::shared().pressReturn());
}

TEST_F(KeyboardTest, ReleasedInputLeavesNoFirstResponder) {
    {
        auto field = std::make_shared<ui::TextField>();
        ASSERT_TRUE(field->becomeFirstResponder());
    }
    // The last shared_ptr went with the block. The keyboard must not own its input, or the field
    // would live on and both checks would fail.
    EXPECT_EQ(ui::Keyboard::shared().firstResponder(), nullptr);
    EXPECT_FALSE(ui::Keyboard::shared().isVisible());
}

// The desktop's keys: nothing drawn, nothing announced, nothing moved.
TEST_F(KeyboardTest, PhysicalKeysTakeNoRoomAndAnnounceNothing) {
    auto& keyboard = ui::Keyboard::shared();
    keyboard.setPhysical(true);
    auto field = std::make_shared<ui::TextField>(ui::Rect(0, 0, 100, 30));
    auto other = std::make_shared<ui::TextField>(ui::Rect(0, 40, 100, 30));
    ASSERT_TRUE(field->becomeFirstResponder());
    advance(1);
    EXPECT_TRUE(posted.empty());
    EXPECT_FALSE(keyboard.isVisible());
    EXPECT_DOUBLE_EQ(keyboard.visibleHeight(), 0);
    // Typing reaches the first responder even though no keyboard is visible.
    EXPECT_TRUE(keyboard.insertText("typed"));
    EXPECT_EQ(field->text(), "typed");
    ASSERT_TRUE(other->becomeFirstResponder());
    ASSERT_TRUE(other->resignFirstResponder());
    advance(1);
    EXPECT_TRUE(posted.empty());
    EXPECT_EQ(keyboard.firstResponder(), nullptr);
}

TEST_F(KeyboardTest, WithPhysicalKeysOnlyTheInputsOwnViewsTakeRoom) {
    auto& keyboard = ui::Keyboard::shared();
    keyboard.setPhysical(true);
    auto plain = std::make_shared<ui::TextField>();
    auto withBar = std::make_shared<ui::TextField>();
    withBar->setInputAccessoryView(std::make_shared<ui::View>(ui::Rect(0, 0, 320, 44)));
    auto withPicker = std::make_shared<ui::TextField>();
    withPicker->setInputView(std::make_shared<ui::View>(ui::Rect(0, 0, 320, 200)));

    ASSERT_TRUE(withBar->becomeFirstResponder());
    // No keys are drawn, so the bar alone counts: 44 high, with its top edge at 568 - 44 = 524.
    EXPECT_DOUBLE_EQ(keyboard.visibleHeight(), 44);
    ASSERT_EQ(names(), std::vector<std::string>{foundation::kKeyboardWillShowNotification});
    EXPECT_EQ(posted[0].userInfo[foundation::kKeyboardFrameEndUserInfoKey], frame(0, 524, 320, 44));
    posted.clear();
    ASSERT_TRUE(withPicker->becomeFirstResponder());
    // The room follows the new input instead of adding up: 200, not 244.
    EXPECT_DOUBLE_EQ(keyboard.visibleHeight(), 200);
    // Drops whatever the change of height posted, so that posted[0] below belongs to the move to
    // `plain`.
    posted.clear();
    // On to an input with nothing of its own: the room is given back.
    ASSERT_TRUE(plain->becomeFirstResponder());
    EXPECT_FALSE(keyboard.isVisible());
    ASSERT_FALSE(posted.empty());
    EXPECT_EQ(posted[0].name, foundation::kKeyboardWillHideNotification);
}

TEST_F(KeyboardTest, TurningToPhysicalKeysPutsTheDrawnOnesAway) {
    auto field = std::make_shared<ui::TextField>();
    ASSERT_TRUE(field->becomeFirstResponder());
    advance(1);
    posted.clear();
    // The switch works on an input already being edited: the drawn keys go away with the usual
    // pair of hide notifications, while the field stays first responder.
    ui::Keyboard::shared().setPhysical(true);
    advance(1);
    EXPECT_EQ(names(), (std::vector<std::string>{foundation::kKeyboardWillHideNotification,
                                                 foundation::kKeyboardDidHideNotification}));
    EXPECT_FALSE(ui::Keyboard::shared().isVisible());
    EXPECT_TRUE(field->isFirstResponder());  // still typed into
    EXPECT_TRUE(ui::Keyboard::shared().insertText("x"));
    EXPECT_EQ(field->text(), "x");
}

// Records the end of editing, and refuses it when told.
class EndingDelegate : public ui::TextFieldDelegate {
  public:
    bool allowEnd = true;
    // Counts endings that took place; a refused attempt must not raise it.
    int ended = 0;
    bool textFieldShouldEndEditing(ui::TextField&) override { return allowEnd; }
    void textFieldDidEndEditing(ui::TextField&) override { ++ended; }
};

// The result of pressEscape tells whether editing ended: it is false with nothing edited, and
// false when the delegate refuses, in which case the field stays first responder.
TEST_F(KeyboardTest, EscapeEndsEditingAsTheInputAllows) {
    auto& keyboard = ui::Keyboard::shared();
    keyboard.setPhysical(true);
    EXPECT_FALSE(keyboard.pressEscape());  // nothing edited
    auto field = std::make_shared<ui::TextField>();
    auto delegate = std::make_shared<EndingDelegate>();
    field->setDelegate(delegate);
    ASSERT_TRUE(field->becomeFirstResponder());
    delegate->allowEnd = false;
    EXPECT_FALSE(keyboard.pressEscape());
    EXPECT_TRUE(field->isFirstResponder());
    delegate->allowEnd = true;
    EXPECT_TRUE(keyboard.pressEscape());
    EXPECT_FALSE(field->isFirstResponder());
    // Two presses were made while the field was edited, one refused and one allowed, so the count
    // is 1.
    EXPECT_EQ(delegate->ended, 1);
    EXPECT_EQ(keyboard.firstResponder(), nullptr);

    auto view = std::make_shared<ui::TextView>(ui::Rect(0, 0, 200, 80));
    ASSERT_TRUE(view->becomeFirstResponder());
    EXPECT_TRUE(keyboard.pressEscape());
    EXPECT_FALSE(view->isFirstResponder());
}

// Tab walks the inputs by their place on the screen, top to bottom and then left to right, passing
// over those that cannot be typed into. Here that gives y 70 left, y 70 right, y 140 and y 220;
// the hidden field at 100 and the disabled one at 180 are skipped.
TEST_F(KeyboardTest, TabMovesThroughTheScreensInputsInReadingOrder) {
    auto& keyboard = ui::Keyboard::shared();
    keyboard.setPhysical(true);
    auto screen = std::make_shared<ui::ViewController>();
    auto window = showInWindow(screen);
    auto root = screen->view();
    auto add = [&](const std::shared_ptr<ui::View>& parent, ui::Rect frame) {
        auto field = std::make_shared<ui::TextField>(frame);
        parent->addSubview(field);
        return field;
    };
    // Added out of order: the order is the one on the screen.
    auto password = add(root, {20, 140, 280, 30});
    auto panel = std::make_shared<ui::View>(ui::Rect(0, 60, 320, 60));
    root->addSubview(panel);
    // The panel's 60 plus 10 makes y 70, so places have to be compared in a common space and not
    // by the frames' own values. With x 20 against 170 this field comes before `first`, whatever
    // the names suggest.
    auto last = add(panel, {20, 10, 130, 30});    // at y 70, left
    auto first = add(panel, {170, 10, 130, 30});  // at y 70, right
    auto hidden = add(root, {20, 100, 280, 30});
    hidden->setHidden(true);
    auto disabled = add(root, {20, 180, 280, 30});
    disabled->setEnabled(false);
    auto note = std::make_shared<ui::TextView>(ui::Rect(20, 220, 280, 80));
    root->addSubview(note);
    // Another screen's input is not this screen's next one.
    auto otherScreen = std::make_shared<ui::ViewController>();
    // Its field ends up at y 410 in the same window, next after `note` by position, so a search
    // over the whole window would wrongly move on to it.
    otherScreen->view()->setFrame({0, 400, 320, 100});
    window->addSubview(otherScreen->view());
    auto elsewhere = add(otherScreen->view(), {20, 10, 280, 30});

    ASSERT_TRUE(last->becomeFirstResponder());
    const std::vector<std::shared_ptr<ui::View>> forward = {first, password, note};
    for (const auto& expected : forward) {
        ASSERT_TRUE(keyboard.pressTab());
        EXPECT_EQ(keyboard.firstResponder(), expected);
    }
    // At either end the press returns false and the input keeps its place; the order does not wrap
    // around.
    EXPECT_FALSE(keyboard.pressTab());  // the last one stays
    EXPECT_EQ(keyboard.firstResponder(), note);
    ASSERT_TRUE(keyboard.pressTab(true));
    EXPECT_EQ(keyboard.firstResponder(), password);
    // Two steps back from `password`: to `first`, then to `last`, where the walk began.
    ASSERT_TRUE(keyboard.pressTab(true));
    ASSERT_TRUE(keyboard.pressTab(true));
    EXPECT_EQ(keyboard.firstResponder(), last);
    EXPECT_FALSE(keyboard.pressTab(true));
    EXPECT_FALSE(elsewhere->isFirstResponder());
    // The inputs have no views of their own, so with physical keys all these moves are silent.
    EXPECT_TRUE(posted.empty());
    keyboard.pressEscape();
    EXPECT_FALSE(keyboard.pressTab());  // nothing edited
}

}  // namespace
