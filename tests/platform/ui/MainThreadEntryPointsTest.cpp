// The view layer and the navigation belong to the main thread: each of their entry points
// reports a call from another thread.

#ifndef NDEBUG

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "support/MainThreadChecks.h"

using namespace ui;

namespace {

// Built only where NDEBUG is not defined, as the guard around the file says; the checks need
// nothing beyond the base fixture.
class MainThreadEntryPointsTest : public uitest::UiFixture {};

// Runs each listed entry point on a thread of its own and expects a report that names the function
// which noticed it, then makes a few calls on the main thread and expects none.
TEST_F(MainThreadEntryPointsTest, EachEntryPointCatchesACallFromAnotherThread) {
    // Gives the storyboard case a scene to instantiate.
    Storyboard::registerScene("Threads", "Scene",
                              [] { return std::make_shared<ViewController>(); });
    // `name` serves the failure messages, while `caught` is matched against the report. They can
    // differ: addSubview is reported by a function with "attach" in its name.
    struct Case {
        const char* name;
        const char* caught;  // part of the name of the function that reports it
        std::function<void()> call;
    };
    // Each call gets objects of its own, made on the main thread.
    auto parent = std::make_shared<View>(Rect(0, 0, 100, 100));
    auto child = std::make_shared<View>(Rect(0, 0, 10, 10));
    auto attached = std::make_shared<View>(Rect(0, 0, 10, 10));
    parent->addSubview(attached);
    auto controller = std::make_shared<ViewController>();
    auto navigation = std::make_shared<NavigationController>(std::make_shared<ViewController>());
    auto pushed = std::make_shared<ViewController>();
    auto tabs = std::make_shared<TabBarController>();
    auto storyboard = Storyboard::storyboardWithName("Threads");
    ASSERT_TRUE(storyboard);
    // The lambdas hold the locals by reference, which works because each thread is joined before
    // the test returns.
    const std::vector<Case> cases = {
        {"addSubview", "attach", [&] { parent->addSubview(child); }},
        {"removeFromSuperview", "removeFromSuperview", [&] { attached->removeFromSuperview(); }},
        {"setNeedsLayout", "setNeedsLayout", [&] { parent->setNeedsLayout(); }},
        {"layoutIfNeeded", "layoutIfNeeded", [&] { parent->layoutIfNeeded(); }},
        {"setNeedsDisplay", "setNeedsDisplay", [&] { parent->setNeedsDisplay(); }},
        {"view", "view", [&] { controller->view(); }},
        {"pushViewController", "pushViewController",
         [&] { navigation->pushViewController(pushed, false); }},
        {"popViewControllerAnimated", "popViewControllerAnimated",
         [&] { navigation->popViewControllerAnimated(false); }},
        {"setSelectedIndex", "setSelectedIndex", [&] { tabs->setSelectedIndex(0); }},
        {"instantiateViewControllerWithIdentifier", "instantiateViewControllerWithIdentifier",
         [&] { storyboard->instantiateViewControllerWithIdentifier("Scene"); }},
    };
    testsupport::MainThreadViolations violations;
    for (const auto& c : cases) {
        // Joining at once keeps the calls one at a time and makes sure the report is complete
        // before take() reads it.
        std::thread(c.call).join();
        // Taking the reports also empties the list, so each case sees its own and the final check
        // starts from none.
        auto caught = violations.take();
        ASSERT_FALSE(caught.empty()) << c.name;
        // Just the first report is compared; further ones from the same call do not matter.
        EXPECT_NE(caught.front().find(c.caught), std::string::npos)
            << c.name << ": " << caught.front();
    }
    // The same calls on the main thread report nothing.
    parent->setNeedsLayout();
    parent->layoutIfNeeded();
    navigation->popToRootViewControllerAnimated(false);
    EXPECT_TRUE(violations.take().empty());
}

}  // namespace

#endif
