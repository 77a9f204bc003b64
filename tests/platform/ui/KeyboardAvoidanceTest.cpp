/*
 * Runs KeyboardAvoidance against a scroll view in the fixture's window and checks its bottom inset
 * and offset as a text field gains and loses first responder. The geometry set up here carries the
 * numbers: the view spans y 20 to 568 and starts with a bottom inset of 10. What the keyboard
 * covers is added to that 10, and the 10 comes back on hide, stop and destruction.
 */
#include "platform/ui/KeyboardAvoidance.h"

#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"

namespace {

class KeyboardAvoidanceTest : public uitest::PresentingFixture {
  protected:
    void SetUp() override {
        PresentingFixture::SetUp();
        scrollView = std::make_shared<ui::ScrollView>(ui::Rect(0, 20, 320, 548));
        scrollView->setContentSize({320, 900});
        scrollView->setContentInset({0, 0, 10, 0});
        root->view()->addSubview(scrollView);
        field = std::make_shared<ui::TextField>(ui::Rect(10, 500, 300, 40));
        scrollView->addSubview(field);
    }
    std::shared_ptr<ui::ScrollView> scrollView;
    std::shared_ptr<ui::TextField> field;
};

TEST_F(KeyboardAvoidanceTest, TheCoveredPartBecomesInsetAndTheFieldShows) {
    ui::KeyboardAvoidance avoidance(scrollView);
    avoidance.start();
    ASSERT_TRUE(field->becomeFirstResponder());
    // The keyboard covers the window from y 352; the scroll view ends at 568.
    EXPECT_EQ(scrollView->contentInset().bottom, 10 + 216);
    advance(1);
    // The field's bottom edge is at 500 + 40 = 540 and 548 - 226 = 322 stays visible, so the
    // offset settles at 218.
    const double visible = 548 - (10 + 216);
    EXPECT_DOUBLE_EQ(scrollView->contentOffset().y, 540 - visible);

    ASSERT_TRUE(field->resignFirstResponder());
    EXPECT_EQ(scrollView->contentInset().bottom, 10);
}

TEST_F(KeyboardAvoidanceTest, StoppingPutsTheInsetBackAndStopsListening) {
    auto avoidance = std::make_unique<ui::KeyboardAvoidance>(scrollView);
    ASSERT_TRUE(field->becomeFirstResponder());
    avoidance->start();  // the keyboard is already up
    EXPECT_EQ(scrollView->contentInset().bottom, 10 + 216);
    avoidance->stop();
    EXPECT_EQ(scrollView->contentInset().bottom, 10);
    ASSERT_TRUE(field->resignFirstResponder());
    ASSERT_TRUE(field->becomeFirstResponder());
    EXPECT_EQ(scrollView->contentInset().bottom, 10);
    // Started again with the keyboard up, then destroyed without stop(): the destructor has to
    // restore the inset.
    avoidance->start();
    avoidance.reset();
    EXPECT_EQ(scrollView->contentInset().bottom, 10);
}

}  // namespace
