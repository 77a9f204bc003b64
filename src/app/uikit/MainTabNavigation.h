#pragma once

#include <memory>

namespace ui {
class ViewController;
}

// What a screen shown in the social part's tab bar may ask of that tab bar: hide or show
// its tab view, how tall the tab view is, and the badges a screen clears or refreshes. The
// shell's tab bar controller implements it; screens find it through `of` and never name the
// controller. Main thread only.
class MainTabNavigation {
  public:
    // The height of the custom tab view along the bottom of the window.
    static constexpr double kTabViewHeight = 49;

    // The main tab bar `screen` is shown in; nothing when the screen is in no tab bar or
    // in another one (a screen presented over the tab bar, the camera's scene).
    static std::shared_ptr<MainTabNavigation> of(const ui::ViewController& screen);

    virtual ~MainTabNavigation() = default;

    virtual bool tabBarHidden() const = 0;
    // Animated.
    virtual void setTabBarHidden(bool hidden) = 0;
    // Ignored while a show or hide animation runs.
    virtual void setTabBarHidden(bool hidden, bool animated) = 0;
    // The tab view's height as laid out (made on first read).
    virtual double tabViewHeight() = 0;

    // The news badge (the icon's badge number).
    virtual void setNotificationCount(long count) = 0;
    // The "other" badge, from the unread notices and the stored "badge_num".
    virtual void setEtcBadge() = 0;
    // The popular badge, from the server-driven "badges".
    virtual void updatePopularBadgeCount() = 0;
};
