/*
 * Declares a screen that shows a product's picture with a title and a message, and offers a
 * confirm button and a bar button as the two ways out. The product and the completion live in the
 * base class. The subviews are held weakly, so the getters return null before a view is set and
 * after it is gone, and callers must check. Two gaps between the subviews are kept as plain
 * numbers beside them.
 */
#pragma once

#include <memory>

#include "app/points/LRVProductSubscriptionScreen.h"

namespace ui {
class BarButtonItem;
class Button;
class ImageView;
class Label;
class ScrollView;
}  // namespace ui
class LRVActionButton;

// The end of a successful application: the product's picture and a thank-you. Closing
// hands nil to the completion, the confirm button the product.
class LRVProductSubscriptionCompleteViewController : public LRVProductSubscriptionScreen {
  public:
    LRVProductSubscriptionCompleteViewController(std::shared_ptr<LRVHookProduct> product,
                                                 Completion completion, const PointsPorts& ports);

    void loadView() override;
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

    void closeBarButtonTapped(ui::BarButtonItem& sender);
    void confirmButtonTouchUpInside(const std::shared_ptr<ui::Button>& sender);

    // The two gaps can be read and replaced from outside; setting one stores the number and starts
    // no layout by itself.
    double originalImageAndMessageGap() const { return originalImageAndMessageGap_; }
    void setOriginalImageAndMessageGap(double gap) { originalImageAndMessageGap_ = gap; }
    double originalMessageAndButtonGap() const { return originalMessageAndButtonGap_; }
    void setOriginalMessageAndButtonGap(double gap) { originalMessageAndButtonGap_ = gap; }
    std::shared_ptr<ui::ScrollView> scrollView() const { return scrollView_.lock(); }
    std::shared_ptr<ui::Label> titleLabel() const { return titleLabel_.lock(); }
    std::shared_ptr<ui::ImageView> imageView() const { return imageView_.lock(); }
    std::shared_ptr<ui::Label> messageLabel() const { return messageLabel_.lock(); }
    std::shared_ptr<LRVActionButton> confirmButton() const { return confirmButton_.lock(); }

  private:
    // Both gaps are zero until something sets them.
    double originalImageAndMessageGap_ = 0;
    double originalMessageAndButtonGap_ = 0;
    std::weak_ptr<ui::ScrollView> scrollView_;
    std::weak_ptr<ui::Label> titleLabel_;
    std::weak_ptr<ui::ImageView> imageView_;
    std::weak_ptr<ui::Label> messageLabel_;
    std::weak_ptr<LRVActionButton> confirmButton_;
};
