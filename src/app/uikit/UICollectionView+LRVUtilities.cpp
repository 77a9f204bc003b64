/*
 * Registers collection cells from nibs named after their class and hands them out for reuse. Both
 * functions build the reuse identifier as className + subIdentifier, so registration and dequeue
 * must be given the same pair.
 */
#include "app/uikit/UICollectionView+LRVUtilities.h"

#include "platform/ui/Nib.h"

namespace LRVUtilities {

bool registerCollectionViewCellNib(ui::CollectionView& collection, const std::string& className,
                                   const std::string& subIdentifier) {
    if (!nibWithNameExists(className))
        return false;
    // "Cell" with "A" and "B" registers "CellA" and "CellB": one nib name, but separate reuse
    // identifiers.
    collection.registerNib(cachedNibWithName(className), className + subIdentifier);
    return true;
}

std::shared_ptr<ui::CollectionViewCell> dequeueReusableCell(ui::CollectionView& collection,
                                                            const std::string& className,
                                                            const std::string& subIdentifier,
                                                            const ui::IndexPath& indexPath,
                                                            const CollectionCellFactory& factory) {
    // The factory runs only when the collection returns no cell.
    if (auto cell =
            collection.dequeueReusableCellWithReuseIdentifier(className + subIdentifier, indexPath))
        return cell;
    return factory();
}

}  // namespace LRVUtilities
