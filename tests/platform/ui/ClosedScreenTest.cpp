// A screen that is closed (popped, dismissed) is freed once its closing has run: nothing of
// the platform keeps it, its views or its pictures for the rest of the run.
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace {

using namespace ui;

class ClosedScreenTest : public uitest::UiFixture {};

TEST_F(ClosedScreenTest, AScreenClosedEachWayIsFreed) {
    struct Way {
        const char* name;
        // Opens `screen` over `root` (in `nav`) and closes it again.
        std::function<void(NavigationController&, ViewController&,
                           const std::shared_ptr<ViewController>&)>
            openAndClose;
    };
    const Way ways[] = {
        {"pushed and popped",
         [this](NavigationController& nav, ViewController&, const auto& screen) {
             nav.pushViewController(screen, true);
             advance(1);
             nav.popViewControllerAnimated(true);
             advance(1);
         }},
        {"pushed and popped at once",
         [this](NavigationController& nav, ViewController&, const auto& screen) {
             nav.pushViewController(screen, false);
             advance(1);
             nav.popViewControllerAnimated(false);
             advance(1);
         }},
        {"presented and dismissed",
         [this](NavigationController&, ViewController& root, const auto& screen) {
             root.presentViewController(screen, true);
             advance(1);
             screen->dismissViewControllerAnimated(true);
             advance(1);
         }},
        {"presented in a navigation and dismissed",
         [this](NavigationController&, ViewController& root, const auto& screen) {
             auto flow = std::make_shared<NavigationController>(screen);
             root.presentViewController(flow, true);
             advance(1);
             screen->dismissViewControllerAnimated(true);
             advance(1);
         }},
    };
    for (const auto& way : ways) {
        auto root = std::make_shared<ViewController>();
        auto nav = std::make_shared<NavigationController>(root);
        auto window = showInWindow(nav);
        std::weak_ptr<ViewController> closed;
        {
            auto screen = std::make_shared<ViewController>();
            screen->view();
            closed = screen;
            way.openAndClose(*nav, *root, screen);
        }
        EXPECT_TRUE(closed.expired()) << way.name << ": held " << closed.use_count() << " times";
    }
}

}  // namespace
