#include "app/account/LRVAccountRecoveryViewController.h"

#include "app/shell/LRVStoryboards.h"
#include "platform/graphics/Color.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/View.h"

namespace {

constexpr const char* kRecoveryNavigation = "RecoveryNavigation";
constexpr const char* kEntry = "AccountRecovery";

}  // namespace

void LRVAccountRecoveryViewController::registerStoryboard() {
    if (ui::Storyboard::hasScene(kStoryboardName, kRecoveryNavigation))
        return;
    ui::Storyboard::registerScene(kStoryboardName, kEntry, [] {
        return std::make_shared<LRVAccountRecoveryViewController>();
    });
    LRVStoryboards::registerNavigationScene(kStoryboardName, kRecoveryNavigation, kEntry, true);
}

std::shared_ptr<ui::NavigationController>
LRVAccountRecoveryViewController::recoveryNavigationViewControllerFromNib() {
    registerStoryboard();
    auto storyboard = ui::Storyboard::storyboardWithName(kStoryboardName);
    if (!storyboard)
        return nullptr;
    return std::dynamic_pointer_cast<ui::NavigationController>(
        storyboard->instantiateInitialViewController());
}

void LRVAccountRecoveryViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    view()->setBackgroundColor(graphics::Color::white());
}
