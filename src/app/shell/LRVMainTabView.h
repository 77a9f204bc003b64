#pragma once

#include <memory>
#include <vector>

#include "app/uikit/MainTabNavigation.h"
#include "platform/ui/View.h"

namespace ui {
class Button;
}
class BadgeView;
class LRVMainTabViewDelegate;

// The custom tab bar of the social part: a black strip of 320 × 49 points with four tab
// buttons and, in the middle, the camera button. It shows the selected tab, carries the
// popular, news and "other" badges (made on first read), tells its delegate about taps and
// stamps each tap in the usage log; what a selection does is the controller's business.
class LRVMainTabView : public ui::View {
  public:
    static constexpr double kHeight = MainTabNavigation::kTabViewHeight;

    explicit LRVMainTabView(const ui::Rect& frame);

    // The actions of the tab buttons and of the camera button.
    void pressButton(const std::shared_ptr<ui::Button>& sender);
    void pressLirvaneButton(const std::shared_ptr<ui::Button>& sender);

    unsigned long selectedIndex() const { return selectedIndex_; }
    // Ignored when there are no buttons or the index is past the last one.
    void setSelectedIndex(unsigned long index);

    std::shared_ptr<BadgeView> popularBadge();
    void setPopularBadge(const std::shared_ptr<BadgeView>& badge) { popularBadge_ = badge; }
    std::shared_ptr<BadgeView> notificationBadge();
    void setNotificationBadge(const std::shared_ptr<BadgeView>& badge) {
        notificationBadge_ = badge;
    }
    std::shared_ptr<BadgeView> etcBadge();
    void setEtcBadge(const std::shared_ptr<BadgeView>& badge) { etcBadge_ = badge; }

    const std::vector<std::shared_ptr<ui::Button>>& buttons() const { return buttons_; }
    void setButtons(std::vector<std::shared_ptr<ui::Button>> buttons) {
        buttons_ = std::move(buttons);
    }
    std::shared_ptr<ui::Button> cameraButton() const { return cameraButton_; }
    void setCameraButton(const std::shared_ptr<ui::Button>& button) { cameraButton_ = button; }
    std::shared_ptr<LRVMainTabViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<LRVMainTabViewDelegate>& delegate) {
        delegate_ = delegate;
    }

  private:
    // The badge of the tab button at `index`, made and added to the view on first use.
    std::shared_ptr<BadgeView> badgeFor(std::weak_ptr<BadgeView>& slot, std::size_t index);

    unsigned long selectedIndex_ = 0;
    std::weak_ptr<LRVMainTabViewDelegate> delegate_;
    std::vector<std::shared_ptr<ui::Button>> buttons_;
    std::shared_ptr<ui::Button> cameraButton_;
    std::weak_ptr<BadgeView> popularBadge_;
    std::weak_ptr<BadgeView> notificationBadge_;
    std::weak_ptr<BadgeView> etcBadge_;
};
