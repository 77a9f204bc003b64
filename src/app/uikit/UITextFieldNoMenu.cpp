/*
 * Gives the same refusal whatever the action or sender, closing an open shared menu on the way.
 */
#include "app/uikit/UITextFieldNoMenu.h"

#include "platform/ui/MenuController.h"

bool UITextFieldNoMenu::canPerformAction(const std::string&, const ui::Object*) const {
    auto& menu = ui::MenuController::sharedMenuController();
    if (menu.isMenuVisible())
        menu.setMenuVisible(false, false);
    return false;
}
