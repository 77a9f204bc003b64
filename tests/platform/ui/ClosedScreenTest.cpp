// A screen that is closed (popped, dismissed) is freed once its closing has run: nothing of
// the platform keeps it, its views or its pictures for the rest of the run.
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
    enum class Opened { Pushed, Presented, PresentedInANavigation };
    const struct {
        const char* name;
        Opened opened;
        bool animated;
    } ways[] = {
        {"pushed and popped", Opened::Pushed, true},
        {"pushed and popped at once", Opened::Pushed, false},
        {"presented and dismissed", Opened::Presented, true},
        {"presented and dismissed at once", Opened::Presented, false},
        {"presented in a navigation and dismissed", Opened::PresentedInANavigation, true},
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
            if (way.opened == Opened::Pushed)
                nav->pushViewController(screen, way.animated);
            else if (way.opened == Opened::Presented)
                root->presentViewController(screen, way.animated);
            else
                root->presentViewController(std::make_shared<NavigationController>(screen),
                                            way.animated);
            advance(1);
            if (way.opened == Opened::Pushed)
                nav->popViewControllerAnimated(way.animated);
            else
                screen->dismissViewControllerAnimated(way.animated);
            advance(1);
        }
        EXPECT_TRUE(closed.expired()) << way.name << ": held " << closed.use_count() << " times";
    }
}

}  // namespace
