/*
 * Shows the registration flow over different hosts on a manual clock, and checks its screens,
 * frames, stamps and close handler. A flow slides in, is shown, and slides out after a dismiss;
 * its opening is stamped when the slide-in ends, and its host lets go of it when the slide-out
 * ends. One flow at a time is kept by the class itself, so the tests let a slide-out finish before
 * they show another. Stamps are read back from a shared recorder, which tests clear when they
 * count more than one round.
 */
#include "app/social/LRVRegistrationNavigationController.h"

#include <gtest/gtest.h>

#include "app/account/AccountScreensTestSupport.h"
#include "app/account/LRVCelebrityFollowViewController.h"
#include "app/account/LRVEmailLoginViewController.h"
#include "app/account/LRVPrivacyViewController.h"
#include "app/account/LRVTermOfUseViewController.h"
#include "app/account/LRVWelcomeViewController.h"
#include "app/service/LRVAccountTestSupport.h"
#include "app/support/UserDefaultManager.h"
#include "platform/foundation/CompilerWarnings.h"
#include "platform/ui/Application.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TabBarController.h"

namespace {

using Flow = LRVRegistrationNavigationController;
using accountscreens::Stamp;

class LRVRegistrationNavigationControllerTest : public accountscreens::ScreenFixture {
  protected:
    // The status bar flag belongs to the shared application and outlives a test, so it is put back
    // here for whatever runs next.
    void TearDown() override {
        ui::Application::sharedApplication().setStatusBarHidden(false);
        ScreenFixture::TearDown();
    }
    // The codes of every stamp of the flow itself, in order.
    static std::vector<std::string> flowStamps() {
        std::vector<std::string> found;
        // The result is grouped by code in this order, not sorted by time across codes. An opening
        // stamp therefore comes before a closing one, and flowStamps()[1] is the closing stamp
        // once a flow has opened and closed.
        for (const char* code : {"110010", "6580", "6551"}) {
            LIRVANE_GCC12_STRING_BOUNDS_BEGIN
            for (auto& stamp : stampsOf(code))
                found.push_back(std::string(code) +
                                (stamp.attributes.is_null() ? "" : " " + stamp.attributes.dump()));
            LIRVANE_GCC12_STRING_BOUNDS_END
        }
        return found;
    }
};

TEST_F(LRVRegistrationNavigationControllerTest, EachViewTypeHasItsSceneAndFirstScreen) {
    struct Case {
        unsigned type;
        const char* identifier;
        const char* firstScreen;  // null: no flow
    };
    // Types 4 and 5 have scenes of their own but start on the same welcome screen as type 0. A
    // number outside the known ones, such as 42, falls back to the welcome scene instead of giving
    // no flow.
    const Case cases[] = {
        {0, "Welcome", "welcome"},
        {1, "TermNavigation", "terms"},
        {2, "CelebNavigation", "celebrity"},
        {3, "MailLoginNavigation", "login"},
        {4, "FacebookRegistration", "welcome"},
        {5, "TwitterRegistration", "welcome"},
        {6, "PrivacyNavigation", "privacy"},
        {42, "Welcome", "welcome"},
    };
    for (const Case& c : cases) {
        auto flow = Flow::registrationNavigationControllerWithType(c.type);
        EXPECT_EQ(ui::Storyboard::hasScene("Registration", c.identifier), c.firstScreen != nullptr)
            << c.identifier;
        if (!c.firstScreen) {
            EXPECT_EQ(flow, nullptr) << c.type;
            EXPECT_FALSE(Flow::showWithNavigationController(flow, root, 9, nullptr));
            continue;
        }
        ASSERT_NE(flow, nullptr) << c.type;
        auto top = flow->topViewController();
        // The first screen is told by its concrete class; "other" matches no row, so an unexpected
        // screen fails the comparison with a readable name.
        std::string made = std::dynamic_pointer_cast<LRVWelcomeViewController>(top)      ? "welcome"
                           : std::dynamic_pointer_cast<LRVEmailLoginViewController>(top) ? "login"
                           : std::dynamic_pointer_cast<LRVCelebrityFollowViewController>(top)
                               ? "celebrity"
                           : std::dynamic_pointer_cast<LRVTermOfUseViewController>(top) ? "terms"
                           : std::dynamic_pointer_cast<LRVPrivacyViewController>(top)   ? "privacy"
                                                                                        : "other";
        EXPECT_EQ(made, c.firstScreen) << c.type;
        EXPECT_TRUE(std::dynamic_pointer_cast<LRVSNSViewController>(top)->canBack())
            << "made by the storyboard";
        EXPECT_FALSE(flow->view()->superview()) << "not shown";
    }
    EXPECT_FALSE(Flow::showWithNavigationController(nullptr, root, 9, nullptr));
    EXPECT_EQ(shownFlow(), nullptr);
}

TEST_F(LRVRegistrationNavigationControllerTest, FramesByHostAndStatusBar) {
    struct Case {
        bool navigationHost;
        bool statusBarHidden;
        double top;
        double height;
    };
    // Only a navigation host with a visible status bar makes room for it: the flow then starts at
    // 20 and is 568 - 20 = 548 high. In the other three rows it covers the full 568.
    const Case cases[] = {
        {false, false, 0, 568},
        {true, false, 20, 548},
        {true, true, 0, 568},
        {false, true, 0, 568},
    };
    for (const Case& c : cases) {
        ui::Application::sharedApplication().setStatusBarHidden(c.statusBarHidden);
        std::shared_ptr<ui::ViewController> host = root;
        if (c.navigationHost) {
            host =
                std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
            // The flow is shown over a host that is in the window, so the new navigation
            // controller takes the root's place first.
            window->setRootViewController(host);
        }
        ASSERT_TRUE(Flow::showFromViewController(host, 7, nullptr));
        auto flow = shownFlow();
        EXPECT_EQ(flow->parentViewController(), host);
        EXPECT_EQ(flow->view()->superview(), host->view());
        EXPECT_TRUE(flow->isNavigationBarHidden());
        // The slide moves the layer's position, which is its centre, not its top edge. For a
        // height of 548 it starts at 568 + 274 = 842, which puts the top edge at 568, just under
        // the host.
        auto* slide = flow->view()->layer().animationForKey("position");
        ASSERT_NE(slide, nullptr);
        EXPECT_NEAR(slide->duration, 0.3, 1e-9);
        EXPECT_EQ(slide->timingFunction, ui::MediaTimingFunction::EaseOut);
        // It starts just below the host.
        EXPECT_DOUBLE_EQ(std::get<ui::Point>(slide->fromValue).y, 568 + c.height / 2);
        // Slightly more than the 0.3 seconds of the slide, so the animation has ended and its
        // completion has run.
        advance(0.31);
        EXPECT_EQ(flow->view()->frame(), ui::Rect(0, c.top, 320, c.height))
            << c.navigationHost << c.statusBarHidden;
        Flow::dismiss();
        // The flow has to be gone before the next row, whose show would otherwise be refused.
        advance(0.31);
        EXPECT_EQ(shownFlow(), nullptr);
        // Puts the plain root back, as the rows without a navigation host show the flow over it.
        window->setRootViewController(root);
    }
}

TEST_F(LRVRegistrationNavigationControllerTest, OneFlowAtATimeAndTheStampsOfItsLife) {
    int closed = 0;
    // The handler given here adds 1 and the one of the refused show below adds 100, so a refused
    // handler that was kept would be seen in the total.
    ASSERT_TRUE(Flow::showFromViewController(root, 7, [&closed] { ++closed; }));
    auto flow = shownFlow();
    ASSERT_NE(flow, nullptr);
    // The type passed to the show is noted on the flow and also handed on to its first screen.
    EXPECT_EQ(flow->previousViewType(), 7);
    EXPECT_EQ(std::dynamic_pointer_cast<LRVSNSViewController>(flow->topViewController())
                  ->previousViewType(),
              7);
    EXPECT_TRUE(flowStamps().empty()) << "stamped when the slide ends";
    EXPECT_FALSE(Flow::showFromViewController(root, 3, [&closed] { closed += 100; }))
        << "refused while the first slides in";
    advance(0.31);
    EXPECT_EQ(flowStamps(), std::vector<std::string>{"110010 {\"view_type\":7}"});
    EXPECT_FALSE(Flow::showFromViewController(root, 3, nullptr));

    Flow::dismiss();
    EXPECT_EQ(closed, 1) << "the handler runs first";
    EXPECT_EQ(shownFlow(), flow) << "shown until the slide-out ends";
    Flow::dismiss();  // while it slides out: nothing more
    EXPECT_FALSE(Flow::showFromViewController(root, 3, nullptr));
    advance(0.31);
    EXPECT_EQ(closed, 1);
    // A close without a member stamps "6551" with no attributes; the view type appears only in the
    // opening stamp.
    EXPECT_EQ(flowStamps(), (std::vector<std::string>{"110010 {\"view_type\":7}", "6551"}));
    EXPECT_EQ(shownFlow(), nullptr);
    // The flow is still held by this test, so its links to the host can be checked after the host
    // has let go of it.
    EXPECT_EQ(flow->view()->superview(), nullptr);
    EXPECT_EQ(flow->parentViewController(), nullptr);
    EXPECT_TRUE(root->childViewControllers().empty());

    Flow::dismiss();  // none shown: no stamp
    EXPECT_EQ(flowStamps().size(), 2u);
}

TEST_F(LRVRegistrationNavigationControllerTest, AMemberClosingStampsTheReasonCode) {
    accounttest::becomeMember(5);
    struct Case {
        long type;
        std::string stamp;
    };
    // A member's close is stamped "6580" and carries the view type, but for -1 the attribute is
    // left out altogether.
    for (const Case& c : {Case{14, "6580 {\"view_type\":14}"}, Case{-1, "6580"}}) {
        // The recorder is shared by both rounds; without clearing it the second round would count
        // four stamps instead of two.
        kits::KitRecorder::shared().clear();
        ASSERT_TRUE(Flow::showFromViewController(root, c.type, nullptr));
        advance(0.31);
        Flow::dismiss();
        advance(0.31);
        auto stamps = flowStamps();
        ASSERT_EQ(stamps.size(), 2u);
        EXPECT_EQ(stamps[1], c.stamp);
    }
}

TEST_F(LRVRegistrationNavigationControllerTest, DismissFromTheHandlerOrWhileSlidingIn) {
    // From inside the handler: a show is refused and a dismiss does nothing more.
    int runs = 0;
    bool refused = false;
    // The handler runs while the flow still counts as shown and closing, so a show from inside it
    // is refused and a nested dismiss does not run the handler a second time.
    ASSERT_TRUE(Flow::showFromViewController(root, 6, [&] {
        ++runs;
        refused = !Flow::showFromViewController(root, 6, nullptr);
        Flow::dismiss();
    }));
    advance(0.31);
    Flow::dismiss();
    advance(0.31);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(refused);
    EXPECT_EQ(stampsOf("6551").size(), 1u);

    // Closed before it was ever shown: no "110010" for it.
    kits::KitRecorder::shared().clear();
    ASSERT_TRUE(Flow::showFromViewController(root, 6, [&] { ++runs; }));
    // A third of the way into the slide, so the end of the slide-in, where the opening would be
    // stamped, has not been reached.
    advance(0.1);
    Flow::dismiss();
    // Long enough for the slide-out and for the 0.2 seconds the slide-in had left, so a late
    // opening stamp would show up in the check below.
    advance(0.5);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(flowStamps(), std::vector<std::string>{"6551"});
    EXPECT_EQ(shownFlow(), nullptr);
}

TEST_F(LRVRegistrationNavigationControllerTest, AFlowWhoseHostLeftTheWindowIsForgotten) {
    int closed = 0;
    ASSERT_TRUE(Flow::showFromViewController(root, 9, [&closed] { ++closed; }));
    advance(0.31);
    auto abandoned = shownFlow();
    // The window's root is replaced (a switch of the root scene) without closing it.
    auto next = std::make_shared<ui::ViewController>();
    window->setRootViewController(next);
    // The earlier flow's host is no longer in the window, so this show drops that flow and goes
    // ahead instead of being refused. The old flow is taken off its host, but its handler does not
    // run and nothing is stamped.
    ASSERT_TRUE(Flow::showFromViewController(next, 10, nullptr));
    EXPECT_EQ(closed, 0) << "no handler";
    EXPECT_EQ(stampsOf("6551").size(), 0u) << "no stamp";
    EXPECT_NE(shownFlow(), abandoned);
    EXPECT_EQ(abandoned->parentViewController(), nullptr);
    advance(0.31);

    // A flow over a tab that is not selected is still shown.
    Flow::dismiss();
    // Lets the second flow slide out fully, as the show over the tabs needs the place to be free.
    advance(0.31);
    auto tabs = std::make_shared<ui::TabBarController>();
    auto first = std::make_shared<ui::ViewController>();
    auto second = std::make_shared<ui::ViewController>();
    tabs->setViewControllers({first, second});
    window->setRootViewController(tabs);
    ASSERT_TRUE(Flow::showFromViewController(first, 16, nullptr));
    // Selecting another tab is not the same as leaving the window: the flow over the first tab
    // still counts as shown, so the show over the second is refused.
    tabs->setSelectedIndex(1);
    EXPECT_FALSE(Flow::showFromViewController(second, 16, nullptr));
}

TEST_F(LRVRegistrationNavigationControllerTest, TheScreensOfAFlowOverAContainerAppearAndDisappear) {
    for (bool tabHost : {true, false}) {
        std::shared_ptr<ui::ViewController> host;
        if (tabHost) {
            auto tabs = std::make_shared<ui::TabBarController>();
            tabs->setViewControllers({std::make_shared<ui::ViewController>()});
            host = tabs;
        } else {
            host =
                std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
        }
        window->setRootViewController(host);
        ASSERT_TRUE(Flow::showFromViewController(host, 7, nullptr));
        // Held past the dismissal, so that its appearance state can still be read when the flow
        // has gone.
        auto welcome =
            std::dynamic_pointer_cast<LRVWelcomeViewController>(shownFlow()->topViewController());
        // Read before the clock moves: the screen counts as appeared from the start of the slide,
        // not from its end.
        EXPECT_EQ(welcome->appearanceState(), ui::AppearanceState::Appeared) << tabHost;
        EXPECT_TRUE(welcome->isLirvaneButtonOn()) << "its appearance ran";
        advance(0.31);
        Flow::dismiss();
        advance(0.31);
        EXPECT_EQ(welcome->appearanceState(), ui::AppearanceState::Disappeared) << tabHost;
    }
}

TEST_F(LRVRegistrationNavigationControllerTest, AShowNeedsAHostAndAFlow) {
    EXPECT_FALSE(Flow::showFromViewController(nullptr, 7, nullptr));
    EXPECT_FALSE(Flow::showWithNavigationController(nullptr, root, 7, nullptr));
    EXPECT_EQ(shownFlow(), nullptr);
    // A flow of another type keeps its first screen's own preparation.
    auto flow = Flow::registrationNavigationControllerWithType(Flow::ViewTypeMailLogin);
    auto login = std::dynamic_pointer_cast<LRVSNSViewController>(flow->topViewController());
    // The transition and the back block are set before the show, which has to leave them alone:
    // back() below works only if this block is still in place.
    login->setTransitionType(LRVSNSViewController::TransitionTypeCustom);
    login->setCustomBackBlock([](LRVSNSViewController&) { Flow::dismiss(); });
    ASSERT_TRUE(Flow::showWithNavigationController(flow, root, 9, nullptr));
    advance(0.31);
    // The screen gets the 9 passed to the show, not the type the flow was made with.
    EXPECT_EQ(login->previousViewType(), 9);
    EXPECT_FALSE(flow->isNavigationBarHidden()) << "the login screen shows the bar";
    // Runs the custom block, which dismisses the whole flow rather than popping a screen.
    EXPECT_TRUE(login->back());
    advance(0.31);
    EXPECT_EQ(shownFlow(), nullptr);
    EXPECT_EQ(stampsOf("110150").size(), 1u);
    // Holds when there is no edge-swipe recognizer as well as when there is one that is switched
    // off.
    EXPECT_FALSE(flow->interactivePopGestureRecognizer() &&
                 flow->interactivePopGestureRecognizer()->isEnabled());
}

TEST_F(LRVRegistrationNavigationControllerTest, ThePlaceASignUpStartedReadsAsText) {
    auto& defaults = UserDefaultManager::sharedManager();
    // A stored empty text reads as an empty text, which is different from nothing noted. Numbers
    // and truth values are turned into text, so true reads "1", while a list or dictionary reads
    // as nothing even when it contains a text.
    const struct {
        const char* name;
        std::optional<Json> stored;
        std::optional<std::string> read;
    } cases[] = {
        {"text", Json("5"), "5"},
        {"empty text", Json(""), ""},
        {"a number", Json(12), "12"},
        {"a truth value", Json(true), "1"},
        {"nothing noted", std::nullopt, std::nullopt},
        {"a list", Json::array({"5"}), std::nullopt},
        {"a dictionary", Json{{"from", "5"}}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The defaults are shared between the rows, so the value of the row before has to go;
        // otherwise "nothing noted" would read the "1" left by the truth value.
        defaults.removeObjectForKey(Flow::kCreateAccountFromKey);
        if (c.stored)
            defaults.setObjectValue(*c.stored, Flow::kCreateAccountFromKey);
        EXPECT_EQ(Flow::createAccountFrom(), c.read);
    }
}

}  // namespace
