/*
 * Shows the registration flow as a child of a host screen, sliding it up from the bottom, and
 * takes it away again. One shared record holds the flow on screen, and while it is set another
 * show is refused. Showing fills the record, adopts the flow and stamps the usage log once the
 * slide has ended; dismissing runs the complete handler, stamps the outcome, slides out and then
 * empties the record. Both first drop a flow whose host has vanished, as it would otherwise block
 * later shows.
 */
#include "app/social/LRVRegistrationNavigationController.h"

#include <string>

#include "app/service/LRVAccountManager.h"
#include "app/service/LRVUserAccount.h"
#include "app/social/handover/AccountHandOvers.h"
#include "app/support/UserDefaultManager.h"
#include "app/uikit/ScreenHandOver.h"
#include "app/usage/UsageLogPort.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Shared.h"
#include "platform/ui/Application.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace {

using ui::Storyboard;

// The flow on screen, from the start of a show until its slide-out has ended.
struct ShownFlow {
    // A strong reference: it keeps the flow alive apart from its host, until the record is
    // emptied.
    std::shared_ptr<LRVRegistrationNavigationController> flow;
    // While this holds the flow still counts as shown, so a new show is refused and a second
    // dismiss does nothing.
    bool slidingOut = false;
};

ShownFlow& shown() {
    return foundation::Shared<ShownFlow>::instance();
}

// The flows' first screens, by view type; null for the pages not built into the
// storyboard.
const char* identifierForType(unsigned type) {
    switch (type) {
        case LRVRegistrationNavigationController::ViewTypeTerm:
            return "TermNavigation";
        case LRVRegistrationNavigationController::ViewTypeCelebrity:
            return "CelebNavigation";
        case LRVRegistrationNavigationController::ViewTypeMailLogin:
            return "MailLoginNavigation";
        case LRVRegistrationNavigationController::ViewTypeFacebookRegistration:
            return "FacebookRegistration";
        case LRVRegistrationNavigationController::ViewTypeTwitterRegistration:
            return "TwitterRegistration";
        case LRVRegistrationNavigationController::ViewTypePrivacy:
            return "PrivacyNavigation";
        // ViewTypeWelcome has no case of its own and lands here, as does an unknown type.
        default:
            return "Welcome";
    }
}

// Whether the flow's host has left every window's tree of screens (the window's root was
// replaced): such a flow can never be dismissed by its screens.
bool hostIsGone(const LRVRegistrationNavigationController& flow) {
    auto top = flow.parentViewController();
    if (!top)
        return true;
    // Climbs to the outermost container: for a flow inside a navigation controller inside a tab
    // bar, that is the tab bar.
    while (auto parent = top->parentViewController())
        top = parent;
    // A presented screen is no window's root, yet it is still on screen, so it must not count as
    // gone.
    if (top->presentingViewController())
        return false;
    for (const auto& window : ui::Window::allWindows()) {
        if (window->rootViewController() == top)
            return false;
    }
    return true;
}

// A host that is itself a container (a tab bar or navigation controller) tells only its
// own children that they appear or disappear: the flow is told here.
void appear(LRVRegistrationNavigationController& flow, bool appearing) {
    // Keeps the calls paired: a flow already told of this state by its host is not told twice.
    if (flow.isVisibleOrAppearing() == appearing)
        return;
    flow.beginAppearanceTransition(appearing, false);
    flow.endAppearanceTransition();
}

// Takes the flow off its host at once.
void detach(const std::shared_ptr<LRVRegistrationNavigationController>& flow) {
    // The order matters: the flow hears that it is leaving, then that it disappears, and only then
    // loses its view and its parent.
    flow->willMoveToParentViewController(nullptr);
    appear(*flow, false);
    // Asking for the view of a flow that never loaded it would load it just to remove it.
    if (flow->isViewLoaded())
        flow->view()->removeFromSuperview();
    flow->removeFromParentViewController();
}

// Forgets a flow whose host went away without closing it: no handler runs, nothing is
// stamped (the user never chose to leave it).
void forgetAbandonedFlow() {
    auto& state = shown();
    if (!state.flow || !hostIsGone(*state.flow))
        return;
    auto flow = std::move(state.flow);
    // Emptied before detaching, so that code run by the detach already finds no flow shown; the
    // local pointer keeps the flow alive meanwhile.
    state = ShownFlow{};
    detach(flow);
}

}  // namespace

LRVRegistrationNavigationController::LRVRegistrationNavigationController() = default;

LRVRegistrationNavigationController::LRVRegistrationNavigationController(
    const std::shared_ptr<ui::ViewController>& rootViewController,
    std::shared_ptr<UsageLogPort> log)
    : ui::NavigationController(rootViewController), log_(std::move(log)) {}

void LRVRegistrationNavigationController::viewDidLoad() {
    ui::NavigationController::viewDidLoad();
    // Turns off the swipe from the screen edge, so that it cannot take the user back a step within
    // the flow.
    if (auto pop = interactivePopGestureRecognizer())
        pop->setEnabled(false);
}

std::optional<std::string> LRVRegistrationNavigationController::createAccountFrom() {
    const auto stored = UserDefaultManager::sharedManager().getObjectForKey(kCreateAccountFromKey);
    return stored ? foundation::json::stringFromValue(*stored) : std::nullopt;
}

std::shared_ptr<LRVRegistrationNavigationController>
LRVRegistrationNavigationController::registrationNavigationControllerWithType(unsigned type) {
    const char* identifier = identifierForType(type);
    // A missing scene gives null, which showWithNavigationController() turns into a refused show.
    if (!Storyboard::hasScene(kStoryboardName, identifier))
        return nullptr;
    auto storyboard = Storyboard::storyboardWithName(kStoryboardName);
    if (!storyboard)
        return nullptr;
    // Also null when the scene's controller is of another class.
    return std::dynamic_pointer_cast<LRVRegistrationNavigationController>(
        storyboard->instantiateViewControllerWithIdentifier(identifier));
}

std::shared_ptr<LRVRegistrationNavigationController>
LRVRegistrationNavigationController::shownNavigationController() {
    // Asks whether the record exists first, so that a mere query does not create it.
    return foundation::Shared<ShownFlow>::exists() ? shown().flow : nullptr;
}

bool LRVRegistrationNavigationController::showFromViewController(
    const std::shared_ptr<ui::ViewController>& fromViewController, long withPreviousViewType,
    CompleteHandler withCompleteHandler) {
    forgetAbandonedFlow();
    // Checked here as well as in showWithNavigationController(), so that no welcome scene is built
    // for a show that would be refused.
    if (shownNavigationController() || !fromViewController)
        return false;
    return showWithNavigationController(registrationNavigationControllerWithType(ViewTypeWelcome),
                                        fromViewController, withPreviousViewType,
                                        std::move(withCompleteHandler));
}

bool LRVRegistrationNavigationController::showWithNavigationController(
    const std::shared_ptr<LRVRegistrationNavigationController>& flow,
    const std::shared_ptr<ui::ViewController>& host, long withPreviousViewType,
    CompleteHandler withCompleteHandler) {
    forgetAbandonedFlow();
    if (shownNavigationController() || !flow || !host)
        return false;
    // Taken before any view work, so that a second show during the slide-in is refused.
    shown().flow = flow;
    flow->setCompleteHandler(std::move(withCompleteHandler));
    flow->setPreviousViewType(withPreviousViewType);
    // Handed over before the flow's view is asked for below, so that the first screen can have it
    // when its view loads.
    if (auto first = flow->topViewController())
        ScreenHandOver::give(*first, RegistrationFlowHandOver{withPreviousViewType});

    // Under a navigation controller with a visible status bar the flow stays below the bar. With a
    // host 568 high and a bar of 20, it starts at y 568 with a height of 548 and ends at y 20, its
    // bottom edge on the host's.
    const bool offset = !ui::Application::sharedApplication().isStatusBarHidden() &&
                        std::dynamic_pointer_cast<ui::NavigationController>(host) != nullptr;
    auto hostView = host->view();
    auto flowView = flow->view();
    const double hostHeight = hostView->frame().height();
    ui::Rect frame = flowView->frame();
    flowView->setFrame({frame.x(), hostHeight, frame.width(),
                        offset ? hostHeight - kStatusBarHeight : hostHeight});
    flow->setNavigationBarHidden(true);
    // Adopted before its view goes in, so that the flow's screens are told they appear.
    host->addChildViewController(flow);
    hostView->addSubview(flowView);
    flow->didMoveToParentViewController(host);
    if (flowView->window())
        appear(*flow, true);

    std::weak_ptr<ui::View> weakView = flowView;
    ui::View::animateWithDuration(
        kSlideDuration, 0, ui::ViewAnimationOptionCurveEaseOut,
        [flowView, offset] {
            ui::Rect f = flowView->frame();
            flowView->setFrame({f.x(), offset ? kStatusBarHeight : 0.0, f.width(), f.height()});
        },
        [flow, weakHost = std::weak_ptr<ui::ViewController>(host)](bool) {
            // A flow closed while it slid in was never shown.
            auto& state = shown();
            auto parent = weakHost.lock();
            // Stops when the record holds another flow or none, when this one is already sliding
            // out, or when the host, held weakly here, is gone; the show is then not stamped.
            if (state.flow != flow || state.slidingOut || !parent)
                return;
            flow->didMoveToParentViewController(parent);
            if (flow->log_)
                flow->log_->stamp(UsageEvent::SignUpShown,
                                  Json{{"view_type", flow->previousViewType()}});
        });
    return true;
}

void LRVRegistrationNavigationController::dismiss() {
    forgetAbandonedFlow();
    auto flow = shownNavigationController();
    // A flow sliding out has run its handler and stamped already.
    if (!flow || shown().slidingOut)
        return;
    // Set before the handler runs, so that a handler which calls dismiss() again changes nothing.
    shown().slidingOut = true;
    if (auto handler = flow->completeHandler())
        handler();
    if (auto& log = flow->log_) {
        // Read after the handler, so the stamp reflects the account as the handler left it. An
        // account that is not an SNS user counts as a close; otherwise the sign-up is finished,
        // with the view type added unless it is -1.
        if (!LRVAccountManager::currentAccount().isSNSUser())
            log->stamp(UsageEvent::SignUpCloseTapped, nullptr);
        else if (flow->previousViewType() != -1)
            log->stamp(UsageEvent::SignUpFinished, Json{{"view_type", flow->previousViewType()}});
        else
            log->stamp(UsageEvent::SignUpFinished, nullptr);
    }
    auto flowView = flow->view();
    ui::View::animateWithDuration(
        kSlideDuration, 0, ui::ViewAnimationOptionCurveEaseOut,
        [flowView] {
            ui::Rect f = flowView->frame();
            flowView->setFrame({f.x(), f.height(), f.width(), f.height()});
        },
        [flow](bool) {
            detach(flow);
            // forgetAbandonedFlow() may have emptied the record during the slide, and a later flow
            // may fill it by now; that one must stay.
            if (shownNavigationController() == flow)
                shown() = ShownFlow{};
        });
}
