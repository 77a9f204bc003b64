/*
 * Passes a layout's invalidation on to its collection view, and does nothing while detached.
 */
#include "platform/ui/CollectionViewLayout.h"

#include "platform/ui/CollectionView.h"

namespace ui {

void CollectionViewLayout::invalidateLayout() {
    if (collectionView_)
        collectionView_->invalidateLayout();
}

}  // namespace ui
