#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "app/points/PointsPorts.h"
#include "platform/ui/ViewController.h"

class LRVHookProduct;

// What the screens of a product application share: the product applied for and the
// completion that hears how the screen ended.
class LRVProductSubscriptionScreen : public ui::ViewController {
  public:
    using Completion = std::function<void(const std::shared_ptr<LRVHookProduct>& product)>;

    const std::shared_ptr<LRVHookProduct>& product() const { return product_; }
    const Completion& completionOrNil() const { return completionOrNil_; }

  protected:
    LRVProductSubscriptionScreen(std::shared_ptr<LRVHookProduct> product, Completion completion,
                                 const PointsPorts& ports)
        : ports_(ports), product_(std::move(product)), completionOrNil_(std::move(completion)) {}

    PointsPorts ports_;
    std::shared_ptr<LRVHookProduct> product_;
    Completion completionOrNil_;
};
