#pragma once

// Where the journeys of a member's e-mail address start: the registration of an address on
// top of the account settings, under the settings and their menu (another area's screens,
// known here by their titles).

#include <memory>
#include <string>

#include "app/account/SettingMailRegisterViewController.h"
#include "app/uikit/BaseScreenSupport.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

namespace localservicetest {

// Makes `navigation` the window's root with the three screens, and pushes the registration on
// them (animated: the caller lets the clock run); null when the scene is not registered.
inline std::shared_ptr<SettingMailRegisterViewController> openMailRegistration(
    ui::Window& window, std::shared_ptr<ui::NavigationController>& navigation) {
    auto titled = [](const std::string& title) {
        auto screen = std::make_shared<ui::ViewController>();
        screen->setTitle(title);
        return screen;
    };
    navigation = std::make_shared<ui::NavigationController>(titled("settings"));
    window.setRootViewController(navigation);
    navigation->pushViewController(titled("settings menu"), false);
    navigation->pushViewController(titled("account"), false);
    auto registration = BaseScreenSupport::instantiate<SettingMailRegisterViewController>(
        "SettingAccountStoryboard", "SettingMailRegister");
    if (!registration)
        return nullptr;
    BaseScreenSupport::setTransNavi(*registration, true);
    navigation->pushViewController(registration, true);
    return registration;
}

}  // namespace localservicetest
