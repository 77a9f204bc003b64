#pragma once

#include <vector>

#include "platform/ui/CollectionViewDelegate.h"
#include "platform/ui/CollectionViewLayout.h"

namespace ui {

class CollectionViewFlowLayout;

enum class CollectionViewScrollDirection { Vertical, Horizontal };

// The flow layout's questions for the delegate, per item or per section; the defaults
// answer with the layout's own values.
class CollectionViewDelegateFlowLayout : public CollectionViewDelegate {
  public:
    virtual Size collectionViewLayoutSizeForItemAtIndexPath(CollectionView& collectionView,
                                                            CollectionViewFlowLayout& layout,
                                                            const IndexPath& indexPath);
    virtual EdgeInsets collectionViewLayoutInsetForSectionAtIndex(CollectionView& collectionView,
                                                                  CollectionViewFlowLayout& layout,
                                                                  long section);
    virtual double collectionViewLayoutMinimumLineSpacingForSectionAtIndex(
        CollectionView& collectionView, CollectionViewFlowLayout& layout, long section);
    virtual double collectionViewLayoutMinimumInteritemSpacingForSectionAtIndex(
        CollectionView& collectionView, CollectionViewFlowLayout& layout, long section);
};

// Items in lines: along the width (vertical scrolling) or down the height (horizontal),
// wrapping to a new line when the next one does not fit. In each full line the spare
// room is shared between the gaps; the last line of a section keeps the minimum gap.
class CollectionViewFlowLayout : public CollectionViewLayout {
  public:
    Size itemSize() const { return itemSize_; }
    void setItemSize(Size size) {
        itemSize_ = size;
        invalidateLayout();
    }
    double minimumLineSpacing() const { return lineSpacing_; }
    void setMinimumLineSpacing(double spacing) {
        lineSpacing_ = spacing;
        invalidateLayout();
    }
    double minimumInteritemSpacing() const { return interitemSpacing_; }
    void setMinimumInteritemSpacing(double spacing) {
        interitemSpacing_ = spacing;
        invalidateLayout();
    }
    EdgeInsets sectionInset() const { return sectionInset_; }
    void setSectionInset(const EdgeInsets& insets) {
        sectionInset_ = insets;
        invalidateLayout();
    }
    CollectionViewScrollDirection scrollDirection() const { return direction_; }
    void setScrollDirection(CollectionViewScrollDirection d) {
        direction_ = d;
        invalidateLayout();
    }

    void prepareLayout() override;
    Size collectionViewContentSize() const override { return contentSize_; }
    std::vector<CollectionViewLayoutAttributes> layoutAttributesForElementsInRect(
        const Rect& rect) const override;
    CollectionViewLayoutAttributes layoutAttributesForItemAtIndexPath(
        const IndexPath& indexPath) const override;

  private:
    Size itemSize_{50, 50};
    double lineSpacing_ = 10;
    double interitemSpacing_ = 10;
    EdgeInsets sectionInset_;
    CollectionViewScrollDirection direction_ = CollectionViewScrollDirection::Vertical;
    std::vector<std::vector<Rect>> frames_;
    Size contentSize_;
};

}  // namespace ui
