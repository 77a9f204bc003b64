#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/points/LRVProductSubscriptionScreen.h"
#include "platform/ui/MailComposeViewControllerDelegate.h"

namespace ui {
class BarButtonItem;
class Button;
class Label;
class ScrollView;
}  // namespace ui
class LRVActionButton;
class LRVTermsOfUseAndPrivacyPolicyLinkView;

// The start of an application by e-mail: the member sends a mail to a one-time address
// the shop service gives for the product; the answer mail's link leads on. It never
// closes itself: its completion (with the product) tells its presenter to.
class LRVProductSubscriptionEmailStartViewController
    : public LRVProductSubscriptionScreen,
      public ui::MailComposeViewControllerDelegate {
  public:
    LRVProductSubscriptionEmailStartViewController(std::shared_ptr<LRVHookProduct> product,
                                                   Completion completion, const PointsPorts& ports);

    void loadView() override;
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

    void tapConfirmButton(const std::shared_ptr<ui::Button>& sender);
    void tapCloseButton(ui::BarButtonItem& sender);
    void showMailComposeViewControllerWithEmailTransactionToken(const std::string& address);
    void mailComposeController(ui::MailComposeViewController& controller,
                               ui::MailComposeResult didFinishWithResult,
                               const std::optional<foundation::Error>& error) override;

    std::shared_ptr<ui::ScrollView> scrollView() const { return scrollView_.lock(); }
    std::shared_ptr<ui::Label> messageLabel() const { return messageLabel_.lock(); }
    std::shared_ptr<LRVTermsOfUseAndPrivacyPolicyLinkView> termsOfUseAndPrivacyPolicyLinkView()
        const {
        return linkView_.lock();
    }
    std::shared_ptr<LRVActionButton> confirmButton() const { return confirmButton_.lock(); }

  private:
    std::weak_ptr<ui::ScrollView> scrollView_;
    std::weak_ptr<ui::Label> messageLabel_;
    std::weak_ptr<LRVTermsOfUseAndPrivacyPolicyLinkView> linkView_;
    std::weak_ptr<LRVActionButton> confirmButton_;
};
