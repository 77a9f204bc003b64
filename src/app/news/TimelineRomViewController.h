#pragma once

#include "app/news/LRVRomViewController.h"

// The sign-up invitation a device-only user finds in place of the home timeline; it leaves
// its stack when the user has become a member.
class TimelineRomViewController : public LRVRomViewController {
  public:
    static constexpr const char* kStoryboardIdentifier = "TimeLineRom";
    static constexpr long kViewType = 9;

    using LRVRomViewController::LRVRomViewController;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void tapMailLoginButton(const std::shared_ptr<ui::Button>& sender) override;
    void tapLirvaneLoginButton(const std::shared_ptr<ui::Button>& sender) override;
    void tapTwitterSignup(const std::shared_ptr<ui::Button>& sender) override;
    void tapFacebookSignup(const std::shared_ptr<ui::Button>& sender) override;
    void showTermOfUserView() override;
    void textLocalize() override;
};
