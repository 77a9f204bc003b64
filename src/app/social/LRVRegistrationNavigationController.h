#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/NavigationController.h"

class UsageLogPort;

// One sign-up or login flow: a navigation stack of the registration screens (storyboard
// "Registration", whose scenes the account screens register) that slides up over the
// screen that asked for it, as its child, and down again when it closes. At most one flow
// is shown at a time. Closing runs the caller's handler first, then stamps whether the
// user is now a member; callers read the account to learn it. The flow's first screen is
// handed a `RegistrationFlowHandOver` with the previous view type.
class LRVRegistrationNavigationController : public ui::NavigationController {
  public:
    using CompleteHandler = std::function<void()>;

    static constexpr const char* kStoryboardName = "Registration";
    static constexpr double kSlideDuration = 0.3;
    // Where a sign-up was started, for the account-creation stamp: set by the screen that
    // opens the flow, read by the welcome screen.
    static constexpr const char* kCreateAccountFromKey =
        "KEY_KVTUSERLOG_INCENTIVE_CREATE_ACCOUNT_FROM";
    // That place as text, whatever kind of value the opener stored; nullopt without one or
    // for a value that is no text, number or truth value.
    static std::optional<std::string> createAccountFrom();
    // The status bar's height, kept free above a flow over a navigation controller.
    static constexpr double kStatusBarHeight = 20;

    // View types: which flow, by its first screen.
    enum ViewType : unsigned {
        ViewTypeWelcome = 0,
        ViewTypeTerm = 1,
        ViewTypeCelebrity = 2,
        ViewTypeMailLogin = 3,
        ViewTypeFacebookRegistration = 4,
        ViewTypeTwitterRegistration = 5,
        ViewTypePrivacy = 6,
    };

    // A new flow of the view type's scene ("Welcome" for 0 and unknown types), not shown;
    // null while the type's first screen is not in the storyboard (the account screens
    // register it: `LRVRegistrationScenes::registerStoryboard`).
    static std::shared_ptr<LRVRegistrationNavigationController>
    registrationNavigationControllerWithType(unsigned type);
    // Shows a welcome flow over `fromViewController`; NO (and the handler is dropped)
    // while a flow is shown or without a host.
    static bool showFromViewController(
        const std::shared_ptr<ui::ViewController>& fromViewController, long withPreviousViewType,
        CompleteHandler withCompleteHandler);
    static bool showWithNavigationController(
        const std::shared_ptr<LRVRegistrationNavigationController>& navigationController,
        const std::shared_ptr<ui::ViewController>& fromViewController, long withPreviousViewType,
        CompleteHandler withCompleteHandler);
    // Closes the shown flow: the handler, the membership stamp, then the slide-out. Does
    // nothing without a shown flow or while the flow slides out.
    static void dismiss();
    // The flow shown (sliding in, shown or sliding out), if any.
    static std::shared_ptr<LRVRegistrationNavigationController> shownNavigationController();

    LRVRegistrationNavigationController();
    // A flow whose showing and closing are stamped into `log`.
    LRVRegistrationNavigationController(
        const std::shared_ptr<ui::ViewController>& rootViewController,
        std::shared_ptr<UsageLogPort> log);
    void viewDidLoad() override;

    long previousViewType() const { return previousViewType_; }
    void setPreviousViewType(long type) { previousViewType_ = type; }
    const CompleteHandler& completeHandler() const { return completeHandler_; }
    void setCompleteHandler(CompleteHandler handler) { completeHandler_ = std::move(handler); }

  private:
    long previousViewType_ = 0;
    CompleteHandler completeHandler_;
    std::shared_ptr<UsageLogPort> log_;
};
