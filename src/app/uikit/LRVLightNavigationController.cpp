/*
 * Gives the navigation bars inside this controller class a light look through class-wide
 * appearance values. Both constructors call initializeAppearance, which asks for the shared
 * LightBarStyle. Creating that object registers the values, so it needs no data of its own.
 */
#include "app/uikit/LRVLightNavigationController.h"

#include "app/uikit/UIViewController+LRVUtilities.h"
#include "platform/foundation/Shared.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/NavigationBar.h"

namespace {

struct LightBarStyle {
    LightBarStyle() {
        ui::TitleTextAttributes title;
        title.font = graphics::Font::boldSystemFont(18);
        title.color = graphics::Color::darkGray();
        title.shadowColor = graphics::Color::clear();
        title.shadowOffset = ui::Size{0, 0};
        auto bars =
            ui::appearanceWhenContainedIn<ui::NavigationBar, LRVLightNavigationController>();
        // The empty image takes the place of the bar's default shadow.
        bars.set("shadowImage", &ui::NavigationBar::setShadowImage, graphics::Image())
            .set("backgroundImage",
                 [](ui::NavigationBar& bar) {
                     // Caps of 10 points keep the picture's edges unstretched when it fills a
                     // wider bar.
                     bar.setBackgroundImage(
                         graphics::Image::named("00_header_bg").resizableImage({10, 10, 10, 10}),
                         ui::BarMetrics::Default);
                 })
            .set("titleTextAttributes", &ui::NavigationBar::setTitleTextAttributes, title);
        // The title is moved by 2 points only where extended layout is not supported.
        if (!LRVUtilities::supportsExtendedLayout()) {
            bars.set("titleVerticalPositionAdjustment", [](ui::NavigationBar& bar) {
                bar.setTitleVerticalPositionAdjustment(2, ui::BarMetrics::Default);
            });
        }
    }
};

}  // namespace

LRVLightNavigationController::LRVLightNavigationController() {
    initializeAppearance();
}

LRVLightNavigationController::LRVLightNavigationController(
    const std::shared_ptr<ui::ViewController>& root)
    : ui::NavigationController(root) {
    initializeAppearance();
}

ui::StatusBarStyle LRVLightNavigationController::preferredStatusBarStyle() const {
    return ui::StatusBarStyle::Default;
}

void LRVLightNavigationController::initializeAppearance() {
    // The returned object is not used; asking for it is what triggers the registration.
    foundation::Shared<LightBarStyle>::instance();
}
