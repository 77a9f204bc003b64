/*
 * Defines the questions a collection view asks about its content: how many sections, how many
 * items in each, and which cell for an index path. Implementers must answer the last two; the
 * section count defaults to one.
 */
#pragma once

#include <memory>

#include "platform/ui/IndexPath.h"

namespace ui {

class CollectionView;
class CollectionViewCell;

// Where a collection's items come from.
class CollectionViewDataSource {
  public:
    virtual ~CollectionViewDataSource() = default;
    virtual long numberOfSectionsInCollectionView(CollectionView& collectionView) { return 1; }
    virtual long collectionViewNumberOfItemsInSection(CollectionView& collectionView,
                                                      long section) = 0;
    virtual std::shared_ptr<CollectionViewCell> collectionViewCellForItemAtIndexPath(
        CollectionView& collectionView, const IndexPath& indexPath) = 0;
};

}  // namespace ui
