#pragma once

#include <functional>
#include <memory>

#include "app/account/LRVWelcomeViewController.h"
#include "app/news/NewsPorts.h"

namespace ui {
class LinkLabel;
}

// The sign-up and login screen a device-only user finds in place of the news and the
// timeline: the welcome screen's card inside the tab's own stack. What the welcome screen
// does by segues inside its flow, this screen does by opening flows over the tab bar;
// once the user is a member it pops its stack to the root, whose real screen takes over.
class LRVRomViewController : public LRVWelcomeViewController {
  public:
    static constexpr const char* kLoginLink = "MailLogin";
    // The view type every mail login from these screens is opened with.
    static constexpr long kMailLoginViewType = 9;

    LRVRomViewController(NewsPorts ports, AccountPorts account);
    ~LRVRomViewController() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    bool prefersStatusBarHidden() const override { return false; }
    ui::StatusBarStyle preferredStatusBarStyle() const override {
        return ui::StatusBarStyle::LightContent;
    }

    void tapMailLoginButton(const std::shared_ptr<ui::Button>& sender) override;
    void tapLirvaneLoginButton(const std::shared_ptr<ui::Button>& sender) override;
    void tapTwitterSignup(const std::shared_ptr<ui::Button>& sender) override;
    void tapFacebookSignup(const std::shared_ptr<ui::Button>& sender) override;
    virtual void showTermOfUserView();
    void showTermOfUserViewWithPreviousViewType(long type);
    void setLoginAttributedLabel();
    void textLocalize() override;

    bool linkLabelShouldFollowLink(ui::LinkLabel& label, const std::string& url) override;
    std::optional<graphics::Color> linkLabelColorForLink(ui::LinkLabel& label,
                                                         const std::string& url) override;

    std::shared_ptr<ui::LinkLabel> loginLabel() const { return loginLabel_; }

  protected:
    // The subclasses' stamps.
    void stamp(UsageEvent event);
    const NewsPorts& ports() const { return ports_; }

  private:
    // Shows the flow of `type` over the tab bar; with `restoreOnBack` its back closes it
    // and gives this screen back its touches. NO when no flow could be shown (then the
    // touches are back on at once).
    bool showFlow(unsigned type, bool restoreOnBack, long viewType,
                  std::function<void()> completion);
    // After a sign-up: the incentive, then the follow suggestions, whose end pops the
    // stack.
    void completeSignUp();
    // After a login: the member's tab takes over.
    void popToRoot();
    void socialSignIn(bool facebook);

    NewsPorts ports_;
    std::shared_ptr<ui::LinkLabel> loginLabel_;
};
