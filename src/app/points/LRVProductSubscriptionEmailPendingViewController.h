#pragma once

#include <memory>
#include <string>

#include "app/points/LRVProductSubscriptionScreen.h"

namespace ui {
class BarButtonItem;
class Button;
class Label;
class ScrollView;
}  // namespace ui
class LRVActionButton;

// After the application mail has gone: wait for the answer mail; a help page for mail
// that does not come. Closing hands the product to the completion.
class LRVProductSubscriptionEmailPendingViewController : public LRVProductSubscriptionScreen {
  public:
    LRVProductSubscriptionEmailPendingViewController(std::shared_ptr<LRVHookProduct> product,
                                                     Completion completion,
                                                     const PointsPorts& ports);

    // The help page's address for the first preferred language ("zh-Hans" and "zh-Hant"
    // become "zh").
    static std::string helpPageURL();

    void loadView() override;
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

    void tapCloseButton();
    void tapMailInfoButton();

    std::shared_ptr<ui::ScrollView> scrollView() const { return scrollView_.lock(); }
    std::shared_ptr<ui::Label> titleLabel() const { return titleLabel_.lock(); }
    std::shared_ptr<ui::Label> messageLabel() const { return messageLabel_.lock(); }
    std::shared_ptr<LRVActionButton> closeButton() const { return closeButton_.lock(); }
    std::shared_ptr<ui::Button> mailInfoButton() const { return mailInfoButton_.lock(); }

  private:
    void closeBarButtonTapped(ui::BarButtonItem& sender);

    std::weak_ptr<ui::ScrollView> scrollView_;
    std::weak_ptr<ui::Label> titleLabel_;
    std::weak_ptr<ui::Label> messageLabel_;
    std::weak_ptr<LRVActionButton> closeButton_;
    std::weak_ptr<ui::Button> mailInfoButton_;
};
