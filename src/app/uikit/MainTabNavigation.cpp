#include "app/uikit/MainTabNavigation.h"

#include "platform/ui/TabBarController.h"
#include "platform/ui/ViewController.h"

std::shared_ptr<MainTabNavigation> MainTabNavigation::of(const ui::ViewController& screen) {
    return std::dynamic_pointer_cast<MainTabNavigation>(screen.tabBarController());
}
