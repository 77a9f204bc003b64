#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/ViewController.h"

namespace ui {
class Button;
class TextView;
class View;
}  // namespace ui
class LRVActionButton;
class LRVHookProduct;

// A message step of the shop application flow: a text and a confirm button in a container
// centred on the screen, as tall as the text needs up to the container's first size.
// Meant to be subclassed; a subclass says what the confirm button does.
class LRVBaseSurveyMessageViewController : public ui::ViewController {
  public:
    using Completion = std::function<void(const std::shared_ptr<LRVHookProduct>& product)>;

    LRVBaseSurveyMessageViewController(std::shared_ptr<LRVHookProduct> product,
                                       Completion completion);
    ~LRVBaseSurveyMessageViewController() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

    // Stores both and shows them, cross-faded.
    void setMessageAttributedText(const std::optional<graphics::AttributedString>& text,
                                  const std::optional<std::string>& confirmButtonTitle);
    void updateControlsAnimated(bool animated);
    // Nothing here.
    virtual void didTapConfirmButton() {}
    void confirmButtonTouchUpInside(const std::shared_ptr<ui::Button>& sender);

    const std::shared_ptr<LRVHookProduct>& product() const { return product_; }
    const Completion& completionOrNil() const { return completionOrNil_; }
    graphics::Size containerMaxSize() const { return containerMaxSize_; }
    double textViewConfirmButtonGap() const { return textViewConfirmButtonGap_; }
    const std::optional<graphics::AttributedString>& messageAttributedString() const {
        return messageAttributedString_;
    }
    const std::optional<std::string>& confirmButtonTitle() const { return confirmButtonTitle_; }
    std::shared_ptr<ui::View> containerView() const { return containerView_.lock(); }
    std::shared_ptr<ui::TextView> textView() const { return textView_.lock(); }
    std::shared_ptr<LRVActionButton> confirmButton() const { return confirmButton_.lock(); }

  private:
    std::shared_ptr<LRVHookProduct> product_;
    Completion completionOrNil_;
    graphics::Size containerMaxSize_{0, 0};
    double textViewConfirmButtonGap_ = 0;
    std::optional<graphics::AttributedString> messageAttributedString_;
    std::optional<std::string> confirmButtonTitle_;
    std::weak_ptr<ui::View> containerView_;
    std::weak_ptr<ui::TextView> textView_;
    std::weak_ptr<LRVActionButton> confirmButton_;
};
