#pragma once

#include "platform/foundation/Shared.h"

namespace ui {

// The one shared edit menu (cut, copy, paste, select) that text inputs show on a long
// press. Headless: it only knows whether it shows.
class MenuController {
  public:
    static MenuController& sharedMenuController();

    bool isMenuVisible() const { return visible_; }
    bool menuVisible() const { return visible_; }
    void setMenuVisible(bool visible, bool animated = false) { visible_ = visible; }

  private:
    friend class foundation::Shared<MenuController>;
    MenuController() = default;
    bool visible_ = false;
};

}  // namespace ui
