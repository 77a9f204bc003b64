#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "app/points/LRVHookProduct.h"
#include "app/points/LRVHookProductListObserver.h"
#include "platform/foundation/WeakSet.h"

namespace foundation {
struct Notification;
}

// One seller's products as screens show them, kept in step with the shop manager through
// its notifications. Main thread only.
class LRVHookProductList : public LRVHookProductObserver,
                           public std::enable_shared_from_this<LRVHookProductList> {
  public:
    using Product = std::shared_ptr<LRVHookProduct>;
    static constexpr std::size_t kNotFound = static_cast<std::size_t>(-1);

    // Sorted by sort order; registers for the shop notifications.
    static std::shared_ptr<LRVHookProductList> initWithProducts(std::vector<Product> products,
                                                                std::int64_t sellerSNSIdentifier);
    ~LRVHookProductList() override;

    bool hasPendingListChanges() const { return hasPendingListChanges_; }
    void setHasPendingListChanges(bool value) { hasPendingListChanges_ = value; }
    std::int64_t sellerSNSIdentifier() const { return sellerSNSIdentifier_; }
    int badgeCount() const { return badgeCount_; }
    // Negative counts are stored as 0; observers learn of a change.
    void setBadgeCount(int count);
    void updateBadgeCount();
    // Every product of the seller, all types.
    const std::vector<Product>& products() const { return products_; }

    // Every product in list order, questionnaire products (type 0) too: the products tab is
    // where a member applies for a questionnaire product, so it must show them.
    std::size_t numberOfProducts() const;
    Product productAtIndex(std::size_t index) const;
    std::size_t indexOfProduct(const Product& product) const;

    void addObserver(const std::shared_ptr<LRVHookProductListObserver>& observer);
    void removeObserver(const std::shared_ptr<LRVHookProductListObserver>& observer);

    bool canAddProduct(const Product& product) const;
    bool canRemoveProduct(const Product& product) const;
    bool canUpdateProduct(const Product& product) const;

    void shopManagerDidAddHookProductNotification(const foundation::Notification& notification);
    void shopManagerDidDeleteHookProductNotification(const foundation::Notification& notification);
    void shopManagerDidUpdateHookProductNotification(const foundation::Notification& notification);
    void shopManagerDidReloadHookProductsNotification(const foundation::Notification& notification);

    void hookProductDidUpdateSubscribedUsers(LRVHookProduct& product) override;
    void hookProductDidUpdateMetadata(LRVHookProduct& product) override {}

  private:
    LRVHookProductList() = default;
    bool contains(const LRVHookProduct& product) const;
    void sortProducts();

    bool hasPendingListChanges_ = false;
    std::int64_t sellerSNSIdentifier_ = 0;
    int badgeCount_ = 0;
    std::vector<Product> products_;
    foundation::WeakSet<LRVHookProductListObserver> observers_;
};
