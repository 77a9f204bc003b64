/*
 * Checks how values registered for a whole view class reach its instances. Each test registers
 * values first, through appearance or appearanceWhenContainedIn, and then puts views into a
 * window, since entering the window is what applies them. The value a view ends up with depends on
 * whether it already set its own, on values registered for its base classes, and on the container
 * it sits in.
 */
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"

using namespace ui;

namespace {

class AppearanceTest : public uitest::UiFixture {};

// An application view with an appearance-aware property.
class TitleLabel : public Label {
  public:
    // Storing the colour is not enough: the mark, under the same name the class value is
    // registered with, is what lets a colour set on one instance win over the class value.
    void setTitleColor(const graphics::Color& c) {
        titleColor = c;
        markAppearanceValueSet("titleColor");
    }
    graphics::Color titleColor = graphics::Color::black();
};

// Adds no behaviour. Only its type matters, as the container that the registered bar values are
// limited to.
class LightNavigationController : public NavigationController {
  public:
    using NavigationController::NavigationController;
};

TEST_F(AppearanceTest, ClassValuesApplyWhenTheViewEntersAWindowAndInstanceValuesWin) {
    appearance<TitleLabel>().set("titleColor", &TitleLabel::setTitleColor, graphics::Color::red());
    appearance<Label>().set("font", &Label::setFont, graphics::Font::boldSystemFont(15));
    auto window = std::make_shared<Window>();
    auto plain = std::make_shared<TitleLabel>();
    auto custom = std::make_shared<TitleLabel>();
    custom->setTitleColor(graphics::Color::blue());
    EXPECT_EQ(plain->titleColor, graphics::Color::black());  // not yet in a window
    window->addSubview(plain);
    window->addSubview(custom);
    EXPECT_EQ(plain->titleColor, graphics::Color::red());
    EXPECT_EQ(custom->titleColor, graphics::Color::blue());
    // Values of a base class reach subclasses.
    EXPECT_EQ(plain->font(), graphics::Font::boldSystemFont(15));
    auto ordinary = std::make_shared<Label>();
    ordinary->setFont(graphics::Font::systemFont(9));
    window->addSubview(ordinary);
    EXPECT_EQ(ordinary->font(), graphics::Font::systemFont(9));
    // Applying a class value does not make it the instance's own.
    EXPECT_FALSE(plain->appearanceValueSetOnInstance("titleColor"));
}

TEST_F(AppearanceTest, BarValuesForOneContainerClassOnly) {
    TitleTextAttributes attributes;
    attributes.font = graphics::Font::boldSystemFont(18);
    attributes.color = graphics::Color::white();
    appearanceWhenContainedIn<NavigationBar, LightNavigationController>()
        .set("titleTextAttributes", &NavigationBar::setTitleTextAttributes, attributes)
        .set("titleVerticalPositionAdjustment", [](NavigationBar& bar) {
            // This setter takes a second argument, the metrics, so a lambda supplies both instead
            // of a member pointer and one value.
            bar.setTitleVerticalPositionAdjustment(2.0, BarMetrics::Default);
        });
    auto light = std::make_shared<LightNavigationController>(std::make_shared<ViewController>());
    auto plain = std::make_shared<NavigationController>(std::make_shared<ViewController>());
    auto w1 = showInWindow(light);
    // The plain controller is shown in a window of its own, so its bar gets the same chance to
    // pick up values and differs only in its container class.
    auto w2 = std::make_shared<Window>();
    w2->setRootViewController(plain);
    w2->makeKeyAndVisible();
    EXPECT_EQ(light->navigationBar()->titleTextAttributes(), attributes);
    EXPECT_EQ(
        light->navigationBar()->titleVerticalPositionAdjustmentForBarMetrics(BarMetrics::Default),
        2.0);
    EXPECT_EQ(plain->navigationBar()->titleTextAttributes(), TitleTextAttributes{});
    EXPECT_EQ(
        plain->navigationBar()->titleVerticalPositionAdjustmentForBarMetrics(BarMetrics::Default),
        0.0);
}

}  // namespace
