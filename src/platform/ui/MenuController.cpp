/*
 * Gives callers the one menu instance, which foundation::Shared provides.
 */
#include "platform/ui/MenuController.h"

namespace ui {

MenuController& MenuController::sharedMenuController() {
    return foundation::Shared<MenuController>::instance();
}

}  // namespace ui
