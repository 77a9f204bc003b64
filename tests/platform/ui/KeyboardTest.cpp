#include "platform/ui/Keyboard.h"

#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"

namespace {

struct Posted {
    std::string name;
    Json userInfo;
};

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
    void TearDown() override {
        foundation::NotificationCenter::defaultCenter().removeObserver(this);
        UiFixture::TearDown();
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& p : posted)
            out.push_back(p.name);
        return out;
    }
    static Json frame(double x, double y, double w, double h) {
        return Json{{"x", x}, {"y", y}, {"width", w}, {"height", h}};
    }
    std::vector<Posted> posted;
};

TEST_F(KeyboardTest, ShowAndHidePostFramesDurationAndCurve) {
    auto field = std::make_shared<ui::TextField>(ui::Rect(0, 0, 100, 30));
    ASSERT_TRUE(field->becomeFirstResponder());
    EXPECT_TRUE(ui::Keyboard::shared().isVisible());
    ASSERT_EQ(names(), std::vector<std::string>{foundation::kKeyboardWillShowNotification});
    // The did-show follows once the keyboard's animation is over.
    advance(ui::Keyboard::kAnimationDuration);
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[1].name, foundation::kKeyboardDidShowNotification);

    const Json& info = posted[0].userInfo;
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
    advance(1);
    posted.clear();
    ASSERT_TRUE(second->becomeFirstResponder());
    EXPECT_FALSE(first->isFirstResponder());
    EXPECT_TRUE(second->isFirstResponder());
    EXPECT_EQ(ui::Keyboard::shared().firstResponder(), second);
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
    EXPECT_TRUE(root->view()->endEditing(true));
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_FALSE(ui::Keyboard::shared().isVisible());
}

TEST_F(KeyboardTest, QuickHideAfterShowPostsNoLateDidShow) {
    auto field = std::make_shared<ui::TextField>();
    ASSERT_TRUE(field->becomeFirstResponder());
    ASSERT_TRUE(field->resignFirstResponder());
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
    EXPECT_DOUBLE_EQ(ui::Keyboard::shared().visibleHeight(), 244);
    EXPECT_EQ(posted[0].userInfo[foundation::kKeyboardFrameEndUserInfoKey],
              frame(0, 324, 320, 244));
}

TEST_F(KeyboardTest, NothingTakesTypingWithoutFirstResponder) {
    EXPECT_FALSE(ui::Keyboard::shared().insertText("a"));
    EXPECT_FALSE(ui::Keyboard::shared().deleteBackward());
    EXPECT_FALSE(ui::Keyboard::shared().pressReturn());
}

TEST_F(KeyboardTest, ReleasedInputLeavesNoFirstResponder) {
    {
        auto field = std::make_shared<ui::TextField>();
        ASSERT_TRUE(field->becomeFirstResponder());
    }
    EXPECT_EQ(ui::Keyboard::shared().firstResponder(), nullptr);
    EXPECT_FALSE(ui::Keyboard::shared().isVisible());
}

}  // namespace
