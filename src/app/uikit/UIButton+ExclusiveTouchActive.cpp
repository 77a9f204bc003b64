#include "app/uikit/UIButton+ExclusiveTouchActive.h"

#include "platform/foundation/Shared.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/Button.h"

namespace {

// Installed once per set of class-wide values (tests reset both together).
struct Installed {
    Installed() {
        ui::appearance<ui::Button>().set("exclusiveTouch", &ui::View::setExclusiveTouch, true);
    }
};

}  // namespace

namespace ExclusiveTouchActive {

void activate() {
    foundation::Shared<Installed>::instance();
}

}  // namespace ExclusiveTouchActive
