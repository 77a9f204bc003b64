#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/uikit/UINib+LRVUtilities.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewCell.h"

// Collection cells registered and dequeued by their class, as for tables.
namespace LRVUtilities {

using CollectionCellFactory = std::function<std::shared_ptr<ui::CollectionViewCell>()>;

// Registers the cached nib named like the class; false when there is none.
bool registerCollectionViewCellNib(ui::CollectionView& collection, const std::string& className,
                                   const std::string& subIdentifier);
std::shared_ptr<ui::CollectionViewCell> dequeueReusableCell(ui::CollectionView& collection,
                                                            const std::string& className,
                                                            const std::string& subIdentifier,
                                                            const ui::IndexPath& indexPath,
                                                            const CollectionCellFactory& factory);

template <class Cell>
CollectionCellFactory collectionCellFactory() {
    return []() -> std::shared_ptr<ui::CollectionViewCell> {
        return std::make_shared<Cell>(ui::Rect());
    };
}

template <class Cell>
void registerCollectionViewCellClass(ui::CollectionView& collection,
                                     const std::string& subIdentifier = {}) {
    if (!registerCollectionViewCellNib(collection, className<Cell>(), subIdentifier))
        collection.registerClass<Cell>(className<Cell>() + subIdentifier);
}
// Dequeued by the reuse identifier and index path; a new cell of the class with a zero
// frame when none of the class comes back.
template <class Cell>
std::shared_ptr<Cell> dequeueReusableCellWithClass(ui::CollectionView& collection,
                                                   const std::string& subIdentifier,
                                                   const ui::IndexPath& forIndexPath) {
    auto cell = std::dynamic_pointer_cast<Cell>(dequeueReusableCell(
        collection, className<Cell>(), subIdentifier, forIndexPath, collectionCellFactory<Cell>()));
    return cell ? cell : std::make_shared<Cell>(ui::Rect());
}
template <class Cell>
std::shared_ptr<Cell> dequeueReusableCellWithClass(ui::CollectionView& collection,
                                                   const ui::IndexPath& forIndexPath) {
    return dequeueReusableCellWithClass<Cell>(collection, {}, forIndexPath);
}

}  // namespace LRVUtilities
