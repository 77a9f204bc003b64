#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/service/LRVApplicationMetadataObserver.h"
#include "app/service/NoticeDataManagerDelegate.h"
#include "app/service/SignedInMemberObserver.h"
#include "app/shell/LRVMainTabViewDelegate.h"
#include "app/uikit/MainTabNavigation.h"
#include "platform/foundation/JsonFwd.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"

class LRVMainTabView;
class LRVTransitionView;

// The root of the social part (root scene 2): four tabs — home, popular, news and
// "other" —, each in a navigation controller, under the custom tab view with its camera
// button. It keeps the news, popular and "other" badges up to date, hides and shows the
// tab view for full-screen screens, and carries out the routes that reach the social part
// from outside: push URLs, URL-scheme actions, a shop seller's profile and the shop
// questionnaire's mail link. Built anew at every entry into the scene. Main thread only.
class LRVMainTabBarController : public ui::TabBarController,
                                public LRVApplicationMetadataObserver,
                                public LRVMainTabViewDelegate,
                                public NoticeDataManagerDelegate,
                                public SignedInMemberObserver,
                                public ui::NavigationControllerDelegate,
                                public MainTabNavigation {
  public:
    static constexpr const char* kStoryboardIdentifier = "MainTabBarController";
    static constexpr double kTabBarAnimationDuration = 0.2;

    LRVMainTabBarController();
    ~LRVMainTabBarController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

    // Pops tab `index` to its root when canMoveTopViewForSelectedIndex allows it, selects
    // it and shows the selection on the tab view.
    void setSelectedIndex(long index) override;
    // YES when tab `index` is a navigation controller showing a pushed screen, and the
    // user is a member or the tab is neither home (0) nor news (2).
    bool canMoveTopViewForSelectedIndex(unsigned long index) const;

    // The custom tab view, made on first read, and the container under it.
    std::shared_ptr<LRVMainTabView> tabView();
    std::shared_ptr<LRVTransitionView> contentsView() const { return contentsView_; }
    bool isAnimating() const { return isAnimating_; }

    void setTabBarHidden(bool hidden) override;
    // Ignored while a show or hide animation runs.
    void setTabBarHidden(bool hidden, bool animated) override;
    bool tabBarHidden() const override;
    double tabViewHeight() override;

    // Badges: news (the icon's badge number), "other" (unread notices plus "badge_num"),
    // popular (the sum of the server-driven "badges").
    void setNotificationCount(long count) override;
    long notificationCount();
    void setEtcBadge() override;
    void setEtcBadgeCount(long count);
    long etcBadgeCount();
    long badgeNum() const;
    void updatePopularBadgeCount() override;

    void applicationDidUpdateMetadata() override;
    void applicationDidBecomeActiveNotificationHandler();
    // The news badge counts the member's own news: another member, or none, starts at 0.
    void signedInMemberDidChange(const MemberSession& session) override;
    void getCountNewSucceed(long count) override;
    void getServerDataFailed() override;

    bool tabViewShouldSelectMenuIndex(unsigned long index) override;
    void tabViewDidSelectMenuIndex(unsigned long index) override;
    void tabViewDidSelectCamera() override;

    // Routes.
    void handlingPushWithPushURL(const std::string& pushURL,
                                 const std::optional<std::string>& withPushContent);
    void openHome();
    void openPostWithPostIdentifier(const Json& identifier);
    void openUserWithUserIdentifier(const Json& identifier);
    void openLikeListWithPostIdentifier(const Json& identifier);
    void openShopUserProfileWithSNSIdentifier(const Json& identifier);
    void openRIDDMailLinkWithMailToken(const std::string& mailToken,
                                       const Json& targetUserIdentifier,
                                       const Json& productIdentifier);

  private:
    // Tab `index` as a navigation controller (nothing when it is none).
    std::shared_ptr<ui::NavigationController> navigationControllerAt(unsigned long index) const;
    // Home, popped to its root, then its root's segue with the identifier as sender.
    void openHomeWithSegue(const char* segue, const Json& identifier);
    void openPushContentsPage(const std::string& pushURL);

    std::shared_ptr<LRVMainTabView> tabView_;
    std::shared_ptr<LRVTransitionView> contentsView_;
    bool isAnimating_ = false;
    // The last hide or show asked for while the tab view moved (hidden, animated).
    std::optional<std::pair<bool, bool>> pendingHidden_;
    bool observesBecomeActive_ = false;
};
