/*
 * Slides a registration flow over a host screen and back, with one shared slot that holds the flow
 * on screen. showFromViewController builds a flow of type 0 and passes it to
 * showWithNavigationController, which fills the slot, attaches the flow to the host and starts the
 * slide. dismiss takes the flow from the slot, so its caller needs no reference to it. The slot is
 * filled before the slide in and emptied after the slide out, which is why a new show is refused
 * during both.
 */
#include "app/account/LRVRegistrationNavigationController.h"

#include "app/service/LRVAccountManager.h"
#include "app/service/LRVUserAccount.h"
#include "app/shell/UserLogManager.h"
#include "platform/foundation/Shared.h"
#include "platform/ui/Application.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/View.h"

namespace {

// The flow on screen, from the start of a show until its slide-out has ended.
struct ShownFlow {
    // An owning pointer: the flow stays alive while it is in the slot, even if its caller keeps
    // nothing.
    std::shared_ptr<LRVRegistrationNavigationController> flow;
};

ShownFlow& shown() {
    return foundation::Shared<ShownFlow>::instance();
}

// These names have to match the scenes registered in the storyboard. Type 3 gives
// "MailLoginNavigation"; 0 and anything above 6 give "Welcome".
const char* identifierForType(unsigned type) {
    switch (type) {
        case 1:
            return "TermNavigation";
        case 2:
            return "CelebNavigation";
        case 3:
            return "MailLoginNavigation";
        case 4:
            return "FacebookRegistration";
        case 5:
            return "TwitterRegistration";
        case 6:
            return "PrivacyNavigation";
        default:
            return "Welcome";
    }
}

}  // namespace

LRVRegistrationNavigationController::LRVRegistrationNavigationController(
    const std::shared_ptr<ui::ViewController>& rootViewController)
    : ui::NavigationController(rootViewController) {}

void LRVRegistrationNavigationController::viewDidLoad() {
    ui::NavigationController::viewDidLoad();
    // Otherwise a swipe from the edge could pop a screen in the middle of the flow.
    if (auto pop = interactivePopGestureRecognizer())
        pop->setEnabled(false);
}

std::shared_ptr<LRVRegistrationNavigationController>
LRVRegistrationNavigationController::registrationNavigationControllerWithType(unsigned type) {
    const char* identifier = identifierForType(type);
    if (ui::Storyboard::hasScene(kStoryboardName, identifier)) {
        auto storyboard = ui::Storyboard::storyboardWithName(kStoryboardName);
        auto scene =
            storyboard ? storyboard->instantiateViewControllerWithIdentifier(identifier) : nullptr;
        // A scene that is already a flow is used as it is; any other screen becomes the root of a
        // new flow. A null scene falls through to the empty flow below.
        if (auto flow = std::dynamic_pointer_cast<LRVRegistrationNavigationController>(scene))
            return flow;
        if (scene)
            return std::make_shared<LRVRegistrationNavigationController>(scene);
    }
    // The registration screens are not in the storyboard: the flow starts empty.
    return std::make_shared<LRVRegistrationNavigationController>(
        std::make_shared<ui::ViewController>());
}

std::shared_ptr<LRVRegistrationNavigationController>
LRVRegistrationNavigationController::shownNavigationController() {
    // exists() is asked first, so a mere query does not go through instance().
    return foundation::Shared<ShownFlow>::exists() ? shown().flow : nullptr;
}

bool LRVRegistrationNavigationController::showFromViewController(
    const std::shared_ptr<ui::ViewController>& fromViewController, long withPreviousViewType,
    CompleteHandler withCompleteHandler) {
    // Tested before the flow is built, so a refused call makes no screens.
    // showWithNavigationController tests again because it can be called directly.
    if (shownNavigationController())
        return false;
    return showWithNavigationController(registrationNavigationControllerWithType(0),
                                        fromViewController, withPreviousViewType,
                                        std::move(withCompleteHandler));
}

bool LRVRegistrationNavigationController::showWithNavigationController(
    const std::shared_ptr<LRVRegistrationNavigationController>& flow,
    const std::shared_ptr<ui::ViewController>& host, long withPreviousViewType,
    CompleteHandler withCompleteHandler) {
    if (shownNavigationController() || !flow || !host)
        return false;
    shown().flow = flow;
    flow->setCompleteHandler(std::move(withCompleteHandler));
    flow->setPreviousViewType(withPreviousViewType);

    // Room for the status bar is left only when the bar is visible and the host is a navigation
    // controller.
    const bool offset = !ui::Application::sharedApplication().isStatusBarHidden() &&
                        std::dynamic_pointer_cast<ui::NavigationController>(host) != nullptr;
    auto hostView = host->view();
    auto flowView = flow->view();
    ui::Rect frame = flowView->frame();
    const double hostHeight = hostView->frame().height();
    // The flow starts just below the host's lower edge. In a host 568 high with the offset it is
    // 548 high and moves from 568 to 20, so it ends flush with the bottom; without the offset it
    // is 568 high and ends at 0.
    flowView->setFrame(
        {frame.x(), hostHeight, frame.width(), offset ? hostHeight - 20 : hostHeight});
    flow->setNavigationBarHidden(true);
    hostView->addSubview(flowView);
    host->addChildViewController(flow);
    flow->didMoveToParentViewController(host);
    ui::View::animateWithDuration(
        kSlideDuration, 0, ui::ViewAnimationOptionCurveEaseOut,
        [flowView, offset] {
            ui::Rect f = flowView->frame();
            flowView->setFrame({f.x(), offset ? 20.0 : 0.0, f.width(), f.height()});
        },
        [flow, host](bool) {
            flow->didMoveToParentViewController(host);
            UserLogManager::sharedManager().stamp("110010",
                                                  Json{{"view_type", flow->previousViewType()}});
        });
    return true;
}

void LRVRegistrationNavigationController::dismiss() {
    auto flow = shownNavigationController();
    if (!flow)
        return;
    // Runs before the account is read below, so a change the handler makes to the account counts
    // for the stamp.
    if (flow->completeHandler())
        flow->completeHandler()();
    auto& log = UserLogManager::sharedManager();
    // A previous view type of -1 is left out of the stamp, which then carries no parameters.
    if (!LRVAccountManager::currentAccount().isSNSUser())
        log.stamp("6551");
    else if (flow->previousViewType() != -1)
        log.stamp("6580", Json{{"view_type", flow->previousViewType()}});
    else
        log.stamp("6580");
    auto flowView = flow->view();
    ui::View::animateWithDuration(
        kSlideDuration, 0, ui::ViewAnimationOptionCurveEaseOut,
        [flowView] {
            ui::Rect f = flowView->frame();
            flowView->setFrame({f.x(), f.height(), f.width(), f.height()});
        },
        [flow](bool) {
            // The parent is told before the removal, the order that view controller containment
            // asks for.
            flow->willMoveToParentViewController(nullptr);
            flow->removeFromParentViewController();
            flow->view()->removeFromSuperview();
            // A second dismiss during the slide-out has an ending of its own. The comparison keeps
            // that ending from clearing a flow shown in the meantime.
            if (shownNavigationController() == flow)
                shown().flow.reset();
        });
}
