#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/ViewController.h"

namespace ui {
class BarButtonItem;
}
class LRVHookProduct;

// The password screen of the shop questionnaire's mail link. It ends by calling its
// completion: with the product when the flow reached it, with nothing otherwise. It never
// closes itself; its opener does, from the completion.
class LRVSurveyPasswordRegistrationViewController : public ui::ViewController {
  public:
    using Completion = std::function<void(const std::shared_ptr<LRVHookProduct>& product)>;

    LRVSurveyPasswordRegistrationViewController(std::optional<std::string> productID,
                                                std::int64_t sellerSNSIdentifier,
                                                std::string RIDSurveyEmailToken,
                                                Completion completion);

    void viewDidLoad() override;
    void closeBarButtonItemTapped(ui::BarButtonItem& sender);

    const std::optional<std::string>& productID() const { return productID_; }
    std::int64_t sellerSNSIdentifier() const { return sellerSNSIdentifier_; }
    const std::string& RIDSurveyEmailToken() const { return RIDSurveyEmailToken_; }

  private:
    void complete(const std::shared_ptr<LRVHookProduct>& product);

    std::optional<std::string> productID_;
    std::int64_t sellerSNSIdentifier_;
    std::string RIDSurveyEmailToken_;
    Completion completionOrNil_;
};
