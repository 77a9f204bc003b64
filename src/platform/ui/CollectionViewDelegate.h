/*
 * Defines the callbacks through which a collection view asks about selection and reports selection
 * and display changes, each with a default so implementers override only what they need. The
 * scroll delegate is a virtual base, so a class that also inherits it virtually by another path
 * still has a single copy.
 */
#pragma once

#include "platform/ui/IndexPath.h"
#include "platform/ui/ScrollView.h"

namespace ui {

class CollectionView;
class CollectionViewCell;

// What a collection tells its delegate; also its scroll delegate.
class CollectionViewDelegate : public virtual ScrollViewDelegate {
  public:
    // The default allows selection; return false to refuse an item.
    virtual bool collectionViewShouldSelectItemAtIndexPath(CollectionView& collectionView,
                                                           const IndexPath& indexPath) {
        return true;
    }
    virtual void collectionViewDidSelectItemAtIndexPath(CollectionView& collectionView,
                                                        const IndexPath& indexPath) {}
    virtual void collectionViewDidDeselectItemAtIndexPath(CollectionView& collectionView,
                                                          const IndexPath& indexPath) {}
    // The cell comes as a plain reference, which gives the implementer no share in its ownership.
    virtual void collectionViewWillDisplayCell(CollectionView& collectionView,
                                               CollectionViewCell& cell,
                                               const IndexPath& forItemAtIndexPath) {}
    virtual void collectionViewDidEndDisplayingCell(CollectionView& collectionView,
                                                    CollectionViewCell& cell,
                                                    const IndexPath& forItemAtIndexPath) {}
};

}  // namespace ui
