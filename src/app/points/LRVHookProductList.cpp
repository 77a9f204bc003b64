/*
 * Keeps one seller's products in display order and tells list observers when the list or its badge
 * count changes. Shop notifications drive it: an add or delete changes products_ at once and
 * recounts the badge, while an update only marks the list as pending. The reload notification
 * closes the batch by sorting and telling observers, so a run of single changes leads to one list
 * refresh. The badge count is also written to the user defaults under the seller's identifier.
 */
#include "app/points/LRVHookProductList.h"

#include <algorithm>

#include "app/points/LRVShopManager.h"
#include "app/service/LRVApplicationMetadata.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"

namespace {

// Stable, so products with equal sort orders keep their relative places: orders 2, 1, 1 become 1,
// 1, 2 with the two 1s still in arrival order.
void sortBySortOrder(std::vector<LRVHookProductList::Product>& products) {
    std::stable_sort(products.begin(), products.end(),
                     [](const auto& a, const auto& b) { return a->sortOrder() < b->sortOrder(); });
}

}  // namespace

std::shared_ptr<LRVHookProductList> LRVHookProductList::initWithProducts(
    std::vector<Product> products, std::int64_t sellerSNSIdentifier) {
    std::shared_ptr<LRVHookProductList> list(new LRVHookProductList());
    list->sellerSNSIdentifier_ = sellerSNSIdentifier;
    // Must come before the sort, whose comparison dereferences every element; later code also
    // relies on products_ holding no null.
    std::erase(products, nullptr);
    sortBySortOrder(products);
    list->products_ = std::move(products);
    auto& center = foundation::NotificationCenter::defaultCenter();
    // The handlers hold the list weakly, because a strong capture would let the notification
    // center keep it alive and the destructor, which unregisters it, would never run.
    std::weak_ptr<LRVHookProductList> weak = list;
    auto route = [&](const char* name,
                     void (LRVHookProductList::*handler)(const foundation::Notification&)) {
        center.addObserver(list.get(), name, nullptr,
                           [weak, handler](const foundation::Notification& notification) {
                               if (auto self = weak.lock())
                                   ((*self).*handler)(notification);
                           });
    };
    route(kLRVShopDidAddHookProductNotification,
          &LRVHookProductList::shopManagerDidAddHookProductNotification);
    route(kLRVShopDidDeleteHookProductNotification,
          &LRVHookProductList::shopManagerDidDeleteHookProductNotification);
    route(kLRVShopDidUpdateHookProductNotification,
          &LRVHookProductList::shopManagerDidUpdateHookProductNotification);
    route(kLRVShopDidReloadHookProductsNotification,
          &LRVHookProductList::shopManagerDidReloadHookProductsNotification);
    return list;
}

LRVHookProductList::~LRVHookProductList() {
    // Registration used the raw list pointer as the observer key, so the same pointer removes all
    // four routes.
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
    // The products hold their observers weakly; an expired entry is dropped by the set.
}

void LRVHookProductList::setBadgeCount(int count) {
    // Clamping comes before the comparison, so a negative count on a list already at 0 notifies
    // nobody.
    count = std::max(count, 0);
    if (count == badgeCount_)
        return;
    badgeCount_ = count;
    for (const auto& observer : observers_.snapshot())
        observer->hookProductListDidUpdateMetadata(*this);
}

void LRVHookProductList::updateBadgeCount() {
    int count = 0;
    for (const auto& product : products_)
        count += !product->isViewedByUser() && product->productType() != 0;
    setBadgeCount(count);

    auto& defaults = LRVApplicationMetadata::sharedInstance().userDefaults();
    Json badges = defaults.badges();
    if (!badges.is_object())
        return;
    // The whole badges object is read, one seller's entry replaced and the object written back,
    // which keeps the other sellers' counts.
    badges[std::to_string(sellerSNSIdentifier_)] = count;
    defaults.setValue(badges, "badges");
}

std::size_t LRVHookProductList::numberOfProducts() const {
    return products_.size();
}

LRVHookProductList::Product LRVHookProductList::productAtIndex(std::size_t index) const {
    return index < products_.size() ? products_[index] : nullptr;
}

std::size_t LRVHookProductList::indexOfProduct(const Product& product) const {
    if (!product)
        return kNotFound;
    // Compares pointers, unlike contains(), which uses isEqual; another object for the same
    // product and seller gives kNotFound.
    auto found = std::find(products_.begin(), products_.end(), product);
    return found == products_.end() ? kNotFound : std::size_t(found - products_.begin());
}

void LRVHookProductList::addObserver(const std::shared_ptr<LRVHookProductListObserver>& observer) {
    if (observer)
        observers_.add(observer);
}

void LRVHookProductList::removeObserver(
    const std::shared_ptr<LRVHookProductListObserver>& observer) {
    if (observer)
        observers_.remove(observer.get());
}

bool LRVHookProductList::contains(const LRVHookProduct& product) const {
    return std::any_of(products_.begin(), products_.end(),
                       [&](const Product& held) { return held->isEqual(product); });
}

bool LRVHookProductList::canAddProduct(const Product& product) const {
    // The seller check matters because the notifications are observed for any sender, so products
    // of other sellers can arrive here.
    return product && product->sellerSNSIdentifier() == sellerSNSIdentifier_ && !contains(*product);
}

bool LRVHookProductList::canRemoveProduct(const Product& product) const {
    return product && contains(*product);
}

bool LRVHookProductList::canUpdateProduct(const Product& product) const {
    return product && contains(*product);
}

void LRVHookProductList::shopManagerDidAddHookProductNotification(
    const foundation::Notification& notification) {
    auto product = LRVShopManager::productOfNotification(notification.userInfo);
    if (!canAddProduct(product))
        return;
    hasPendingListChanges_ = true;
    // Appended without regard to sort order; the product moves to its place when the reload
    // notification sorts the list.
    products_.push_back(product);
    product->addObserver(shared_from_this());
    updateBadgeCount();
}

void LRVHookProductList::shopManagerDidDeleteHookProductNotification(
    const foundation::Notification& notification) {
    auto product = LRVShopManager::productOfNotification(notification.userInfo);
    if (!canRemoveProduct(product))
        return;
    hasPendingListChanges_ = true;
    std::erase_if(products_, [&](const Product& held) { return held->isEqual(*product); });
    product->removeObserver(shared_from_this());
    updateBadgeCount();
}

void LRVHookProductList::shopManagerDidUpdateHookProductNotification(
    const foundation::Notification& notification) {
    if (canUpdateProduct(LRVShopManager::productOfNotification(notification.userInfo)))
        hasPendingListChanges_ = true;
}

void LRVHookProductList::shopManagerDidReloadHookProductsNotification(
    const foundation::Notification&) {
    // Recounted even when no list change is pending, since a product's viewed state can change
    // without one.
    updateBadgeCount();
    if (!hasPendingListChanges_)
        return;
    sortBySortOrder(products_);
    for (const auto& observer : observers_.snapshot()) {
        observer->hookProductListDidUpdateMetadata(*this);
        observer->hookProductListDidUpdateList(*this);
    }
    hasPendingListChanges_ = false;
}

void LRVHookProductList::hookProductDidUpdateSubscribedUsers(LRVHookProduct& product) {
    // Ignores a product that has left the list but still reports to it.
    if (!contains(product))
        return;
    for (const auto& observer : observers_.snapshot())
        observer->hookProductListDidUpdateList(*this);
}
