#pragma once

#include <functional>
#include <memory>

#include "platform/ui/NavigationController.h"

namespace foundation {
template <class T>
class Shared;
}

// One sign-up or login flow: a navigation stack of the registration screens that slides
// up over the screen that asked for it and down again when it closes. At most one flow
// is shown at a time. Closing runs the caller's handler first; callers read the account
// to learn whether the user became a member.
class LRVRegistrationNavigationController : public ui::NavigationController {
  public:
    using CompleteHandler = std::function<void()>;

    static constexpr const char* kStoryboardName = "Registration";
    static constexpr double kSlideDuration = 0.3;

    // A new flow of the view type's storyboard scene ("Welcome" for 0 and unknown types);
    // not shown.
    static std::shared_ptr<LRVRegistrationNavigationController>
    registrationNavigationControllerWithType(unsigned type);
    // Shows a welcome flow over `fromViewController`; NO (and nothing kept) while a flow is
    // shown.
    static bool showFromViewController(
        const std::shared_ptr<ui::ViewController>& fromViewController, long withPreviousViewType,
        CompleteHandler withCompleteHandler);
    static bool showWithNavigationController(
        const std::shared_ptr<LRVRegistrationNavigationController>& navigationController,
        const std::shared_ptr<ui::ViewController>& fromViewController, long withPreviousViewType,
        CompleteHandler withCompleteHandler);
    // Closes the shown flow: the handler, the membership stamp, then the slide out.
    static void dismiss();
    // The flow shown (sliding in, shown or sliding out), if any.
    static std::shared_ptr<LRVRegistrationNavigationController> shownNavigationController();

    explicit LRVRegistrationNavigationController(
        const std::shared_ptr<ui::ViewController>& rootViewController);
    void viewDidLoad() override;

    long previousViewType() const { return previousViewType_; }
    void setPreviousViewType(long type) { previousViewType_ = type; }
    const CompleteHandler& completeHandler() const { return completeHandler_; }
    void setCompleteHandler(CompleteHandler handler) { completeHandler_ = std::move(handler); }

  private:
    long previousViewType_ = 0;
    CompleteHandler completeHandler_;
};
