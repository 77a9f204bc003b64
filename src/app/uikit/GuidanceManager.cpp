/*
 * Creates the guide screens by name and shows one over the app's first window. Each request
 * registers the scenes if needed, instantiates the screen from the storyboard and, in
 * showGuidanceWithType(), adds its view and starts its run. nowController_ keeps the shown
 * controller alive until dismissGuidance() presses its OK button and lets it go; the view leaves
 * the window in the completion.
 */
#include "app/uikit/GuidanceManager.h"

#include "app/uikit/BlurGuidanceViewController.h"
#include "app/uikit/CameraGuidanceViewController.h"
#include "app/uikit/FilterGuidanceViewController.h"
#include "app/uikit/MenuGuidanceViewController.h"
#include "app/uikit/NewBlurGuidanceViewController.h"
#include "app/uikit/NewFilterGuidanceViewController.h"
#include "platform/foundation/Shared.h"
#include "platform/ui/Application.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"

namespace {

constexpr const char* kStoryboard = "guidance";

// The factory makes a new controller on each call, so no state carries over from an earlier
// showing.
template <class Controller>
void registerScene(const char* identifier) {
    ui::Storyboard::registerScene(kStoryboard, identifier,
                                  [] { return std::make_shared<Controller>(); });
}

std::shared_ptr<GuidanceViewController> guidanceScreen(const char* identifier) {
    // Has to come before the lookup, which needs the scenes to be registered.
    GuidanceManager::registerStoryboard();
    auto storyboard = ui::Storyboard::storyboardWithName(kStoryboard);
    if (!storyboard)
        return nullptr;
    // Null too when the scene holds some other kind of controller.
    return std::dynamic_pointer_cast<GuidanceViewController>(
        storyboard->instantiateViewControllerWithIdentifier(identifier));
}

}  // namespace

GuidanceManager& GuidanceManager::sharedManager() {
    return foundation::Shared<GuidanceManager>::instance();
}

void GuidanceManager::registerStoryboard() {
    // One scene stands for the whole set, because they are registered together; a new guide
    // belongs in the list below, not in a separate call.
    if (ui::Storyboard::hasScene(kStoryboard, "Camera"))
        return;
    registerScene<CameraGuidanceViewController>("Camera");
    registerScene<FilterGuidanceViewController>("Filter");
    registerScene<MenuGuidanceViewController>("Menu");
    registerScene<BlurGuidanceViewController>("Blur");
    registerScene<NewBlurGuidanceViewController>("Blur2");
    registerScene<NewFilterGuidanceViewController>("Filter2");
}

std::shared_ptr<GuidanceViewController> GuidanceManager::guidanceViewControllerForCamera() {
    return guidanceScreen("Camera");
}

std::shared_ptr<GuidanceViewController> GuidanceManager::guidanceViewControllerForFilter() {
    return guidanceScreen("Filter");
}

std::shared_ptr<GuidanceViewController> GuidanceManager::guidanceViewControllerForMenu() {
    return guidanceScreen("Menu");
}

std::shared_ptr<GuidanceViewController> GuidanceManager::guidanceViewControllerForBlur() {
    return guidanceScreen("Blur");
}

std::shared_ptr<GuidanceViewController> GuidanceManager::guidanceViewControllerForBlur2() {
    return guidanceScreen("Blur2");
}

std::shared_ptr<GuidanceViewController> GuidanceManager::guidanceViewControllerForFilter2() {
    return guidanceScreen("Filter2");
}

// The numbers are a contract with the callers. An unknown type returns early and leaves a guide
// that is already showing as it is.
void GuidanceManager::showGuidanceWithType(unsigned long type) {
    std::shared_ptr<GuidanceViewController> controller;
    switch (type) {
        case 0:
            controller = guidanceViewControllerForCamera();
            break;
        case 1:
            controller = guidanceViewControllerForFilter();
            break;
        case 2:
            controller = guidanceViewControllerForMenu();
            break;
        case 3:
            controller = guidanceViewControllerForBlur();
            break;
        case 4:
            controller = guidanceViewControllerForBlur2();
            break;
        case 5:
            controller = guidanceViewControllerForFilter2();
            break;
        default:
            return;
    }
    if (!controller)
        return;
    auto windows = ui::Application::sharedApplication().windows();
    // Held here because the local pointer ends with this call, while the guide has to stay until
    // it is dismissed.
    nowController_ = controller;
    if (!windows.empty())
        windows.front()->addSubview(controller->view());
    // The view, not the controller: dismissGuidance lets go of the controller while its
    // closing still runs.
    std::weak_ptr<ui::View> view = controller->view();
    // The completion holds the view weakly, so it does not prolong its life and does nothing if
    // the view has already gone.
    controller->executeWithCompletion([view] {
        if (auto v = view.lock())
            v->removeFromSuperview();
    });
}

void GuidanceManager::dismissGuidance() {
    // Makes a second call harmless, as the pointer is cleared below.
    if (!nowController_)
        return;
    // Closes by the same path as a press on the button, with null as the sender; the pointer is
    // released only after the closing has been started.
    nowController_->pressOkButton(nullptr);
    nowController_ = nullptr;
}
