#pragma once

class LRVHookProductList;

// Told when a seller's list changes. Both calls are optional.
class LRVHookProductListObserver {
  public:
    virtual ~LRVHookProductListObserver() = default;
    // The badge changed, or the list was re-sorted after changes.
    virtual void hookProductListDidUpdateMetadata(LRVHookProductList& list) {}
    // The content or order changed, or a product's subscribers changed.
    virtual void hookProductListDidUpdateList(LRVHookProductList& list) {}
};
