/*
 * Fills the "Registration" storyboard, so that screens, flows and the moves between them can be
 * asked for by name. The single screens are registered under their own identifiers; a flow scene
 * then makes one of them by identifier and wraps it in a navigation controller. Hand-over
 * receivers and push segues complete the set. Everything is registered in one pass, with the scene
 * "Welcome" as the mark that it has been done.
 */
#include "app/account/LRVRegistrationScenes.h"

#include <memory>

#include "app/account/AccountPorts.h"
#include "app/account/LRVCelebrityFollowViewController.h"
#include "app/account/LRVEmailLoginViewController.h"
#include "app/account/LRVForgetPasswordViewController.h"
#include "app/account/LRVPrivacyViewController.h"
#include "app/account/LRVSNSViewController.h"
#include "app/account/LRVTermOfUseViewController.h"
#include "app/account/LRVWelcomeViewController.h"
#include "app/account/RegistrationStepHandOver.h"
#include "app/social/LRVRegistrationNavigationController.h"
#include "app/social/handover/AccountHandOvers.h"
#include "app/uikit/ScreenHandOver.h"
#include "platform/ui/Storyboard.h"

namespace {

using ui::Storyboard;
// Taken from the flow class, so that registration and lookup use the same storyboard name.
constexpr const char* kStoryboardName = LRVRegistrationNavigationController::kStoryboardName;

// These identifiers tie the parts together: each is used to register a screen, and again as the
// root of a flow or as an end of a segue. A differing spelling would leave a flow or segue without
// its screen.
constexpr const char* kWelcomeScene = "LRVWelcomeViewController";
constexpr const char* kLoginScene = "LRVEmailLoginViewController";
constexpr const char* kCelebrityScene = "LRVCelebrityFollowViewController";
constexpr const char* kForgetPasswordScene = "LRVForgetPasswordViewController";
// Taken from the screen classes, since the privacy page also looks itself up by this constant.
constexpr const char* kTermsScene = LRVTermOfUseViewController::kStoryboardIdentifier;
constexpr const char* kPrivacyScene = LRVPrivacyViewController::kStoryboardIdentifier;

// A flow whose first screen is the storyboard's scene `identifier`.
Storyboard::FactoryWithStoryboard flowOn(const char* identifier, const AccountPorts& ports) {
    // The identifier is kept as a pointer, so it must outlive the factory; the constants above do.
    // The log is copied out, so the factory does not depend on the caller's `ports`. The first
    // screen is made when a flow is requested, not at registration.
    return [identifier,
            log = ports.log](Storyboard& storyboard) -> std::shared_ptr<ui::ViewController> {
        return std::make_shared<LRVRegistrationNavigationController>(
            storyboard.instantiateViewControllerWithIdentifier(identifier), log);
    };
}

// A screen that takes the feature's ports.
template <class Screen>
void registerScreen(const char* identifier, const AccountPorts& ports) {
    // The factory holds its own copy of the ports and makes a new screen for each request.
    Storyboard::registerScene(kStoryboardName, identifier,
                              [ports] { return std::make_shared<Screen>(ports); });
}

}  // namespace

void LRVRegistrationScenes::registerStoryboard(const AccountPorts& ports) {
    // One scene stands for the whole set, so a repeated call changes nothing, and the ports of the
    // first call stay in use.
    if (Storyboard::hasScene(kStoryboardName, "Welcome"))
        return;
    registerScreen<LRVWelcomeViewController>(kWelcomeScene, ports);
    registerScreen<LRVEmailLoginViewController>(kLoginScene, ports);
    registerScreen<LRVCelebrityFollowViewController>(kCelebrityScene, ports);
    // This screen takes no ports, so it cannot go through registerScreen.
    Storyboard::registerScene(kStoryboardName, kForgetPasswordScene,
                              [] { return std::make_shared<LRVForgetPasswordViewController>(); });
    registerScreen<LRVTermOfUseViewController>(kTermsScene, ports);
    registerScreen<LRVPrivacyViewController>(kPrivacyScene, ports);
    Storyboard::registerScene(kStoryboardName, "Welcome", flowOn(kWelcomeScene, ports));
    // For example, view type 3 asks for "MailLoginNavigation" and so gets a flow that starts on
    // the login screen.
    Storyboard::registerScene(kStoryboardName, "MailLoginNavigation", flowOn(kLoginScene, ports));
    Storyboard::registerScene(kStoryboardName, "CelebNavigation", flowOn(kCelebrityScene, ports));
    Storyboard::registerScene(kStoryboardName, "TermNavigation", flowOn(kTermsScene, ports));
    Storyboard::registerScene(kStoryboardName, "PrivacyNavigation", flowOn(kPrivacyScene, ports));
    // The editor's flows for the filters that a Facebook or Twitter link unlocks: the
    // welcome screen, where both sign-ins are.
    Storyboard::registerScene(kStoryboardName, "FacebookRegistration",
                              flowOn(kWelcomeScene, ports));
    Storyboard::registerScene(kStoryboardName, "TwitterRegistration", flowOn(kWelcomeScene, ports));
    Storyboard::registerInitialScene(kStoryboardName, "Welcome");
    // Accepted for the base class of the registration screens; the second template argument says
    // which kind of hand-over `receive` is given.
    ScreenHandOver::accept<LRVSNSViewController, RegistrationFlowHandOver>(
        &LRVSNSViewController::receive);
    ScreenHandOver::accept<LRVSNSViewController, RegistrationStepHandOver>(
        &LRVSNSViewController::receive);
    // A segue belongs to its source screen, so the same name is registered once for the welcome
    // screen and once for the login screen.
    for (const char* source : {kWelcomeScene, kLoginScene}) {
        Storyboard::registerSegue(kStoryboardName, source, "CelebrityTransition", kCelebrityScene,
                                  ui::SegueKind::Push);
    }
    struct Push {
        const char* source;
        const char* segue;
        const char* destination;
    };
    // One row for each further push: "LoginTransition" performed on the welcome screen pushes the
    // login screen. The privacy page is two pushes from the welcome screen, by way of the terms.
    const Push pushes[] = {
        {kWelcomeScene, "LoginTransition", kLoginScene},
        {kWelcomeScene, "TermOfUseTransition", kTermsScene},
        {kLoginScene, "ForgetPasswordTransition", kForgetPasswordScene},
        {kTermsScene, "PrivacyTransition", kPrivacyScene},
    };
    for (const Push& push : pushes)
        Storyboard::registerSegue(kStoryboardName, push.source, push.segue, push.destination,
                                  ui::SegueKind::Push);
}
