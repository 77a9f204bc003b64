#pragma once

#include <vector>

#include "platform/ui/Geometry.h"
#include "platform/ui/IndexPath.h"

namespace ui {

class CollectionView;

// Where one item goes.
struct CollectionViewLayoutAttributes {
    IndexPath indexPath;
    Rect frame;
};

// Places a collection's items. prepareLayout runs before every use after the data or
// the bounds changed; the rest answer from what it computed.
class CollectionViewLayout {
  public:
    virtual ~CollectionViewLayout() = default;

    CollectionView* collectionView() const { return collectionView_; }
    void setCollectionView(CollectionView* view) { collectionView_ = view; }

    virtual void prepareLayout() {}
    virtual Size collectionViewContentSize() const = 0;
    virtual std::vector<CollectionViewLayoutAttributes> layoutAttributesForElementsInRect(
        const Rect& rect) const = 0;
    // A zero frame when there is no such item.
    virtual CollectionViewLayoutAttributes layoutAttributesForItemAtIndexPath(
        const IndexPath& indexPath) const = 0;
    void invalidateLayout();

  private:
    CollectionView* collectionView_ = nullptr;
};

}  // namespace ui
