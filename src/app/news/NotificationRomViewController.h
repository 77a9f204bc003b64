#pragma once

#include <memory>

#include "app/news/LRVRomViewController.h"

namespace foundation {
class Timer;
}
class Carrovel;

// The sign-up invitation a device-only user finds in place of the news: the read-only
// entry screen with example news rows that move on every five seconds.
class NotificationRomViewController : public LRVRomViewController {
  public:
    static constexpr const char* kStoryboardIdentifier = "NotificationRom";
    static constexpr long kViewType = 10;
    static constexpr double kExampleInterval = 5.0;

    NotificationRomViewController(NewsPorts ports, AccountPorts account);
    // The example timer stops with the screen.
    ~NotificationRomViewController() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void tapMailLoginButton(const std::shared_ptr<ui::Button>& sender) override;
    void tapLirvaneLoginButton(const std::shared_ptr<ui::Button>& sender) override;
    void tapTwitterSignup(const std::shared_ptr<ui::Button>& sender) override;
    void tapFacebookSignup(const std::shared_ptr<ui::Button>& sender) override;
    void showTermOfUserView() override;
    void textLocalize() override;

    // The example rows from the stored example users (on the first appearance only), and
    // the timer that moves them on.
    void makeExampleImage();
    void startScroll();
    void scrollExampleImage();

    std::shared_ptr<Carrovel> notificationExampleImage() const { return notificationExampleImage_; }
    const std::shared_ptr<foundation::Timer>& exampleTimer() const { return timer_; }

  private:
    std::shared_ptr<Carrovel> notificationExampleImage_;
    std::shared_ptr<foundation::Timer> timer_;
    bool rowsMade_ = false;
};
