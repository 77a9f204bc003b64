/*
 * Declares a scrolling view whose items are grouped in sections, with a data source supplying
 * counts and cells and a layout object supplying frames. Control also runs the other way: the flow
 * layout asks the view for its counts while it prepares, and a layout whose settings change calls
 * back to invalidate the view. The view shares ownership of its layout but holds the data source
 * and delegate weakly, so whoever sets those two must keep them alive.
 */
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/CollectionViewDataSource.h"
#include "platform/ui/CollectionViewDelegate.h"
#include "platform/ui/CollectionViewLayout.h"
#include "platform/ui/ScrollView.h"

namespace ui {

class Nib;
class TapGestureRecognizer;

enum CollectionViewScrollPosition : unsigned {
    // The values are separate bits, so a vertical and a horizontal choice can be joined: Top |
    // Left is 1 | 8 = 9. That sum is no enumerator, which is why the scrolling methods take a
    // plain unsigned.
    CollectionViewScrollPositionNone = 0,
    CollectionViewScrollPositionTop = 1 << 0,
    CollectionViewScrollPositionCenteredVertically = 1 << 1,
    CollectionViewScrollPositionBottom = 1 << 2,
    CollectionViewScrollPositionLeft = 1 << 3,
    CollectionViewScrollPositionCenteredHorizontally = 1 << 4,
    CollectionViewScrollPositionRight = 1 << 5,
};

// Items in sections placed by a layout. As with tables, only the items on screen have
// cells; the others' cells wait in a pool under their reuse identifier.
class CollectionView : public ScrollView {
  public:
    using CellFactory = std::function<std::shared_ptr<CollectionViewCell>()>;

    CollectionView(const Rect& frame, std::shared_ptr<CollectionViewLayout> layout);
    ~CollectionView() override;

    std::shared_ptr<CollectionViewLayout> collectionViewLayout() const { return layout_; }
    // The flow layout yields no frames and a zero content size while its back pointer is null, so
    // a layout must be pointed at this view before it is prepared.
    void setCollectionViewLayout(std::shared_ptr<CollectionViewLayout> layout);
    // Null when nothing is set or the data source has been destroyed. Hold the returned pointer
    // for as long as it is in use.
    std::shared_ptr<CollectionViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(const std::shared_ptr<CollectionViewDataSource>& dataSource);
    // Also the scroll delegate.
    std::shared_ptr<CollectionViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<CollectionViewDelegate>& delegate);
    bool allowsSelection() const { return allowsSelection_; }
    void setAllowsSelection(bool allows) { allowsSelection_ = allows; }
    std::shared_ptr<View> backgroundView() const { return backgroundView_; }
    void setBackgroundView(const std::shared_ptr<View>& view);

    // A storyboard prototype (awakeFromNib called on each cell made), a class (made
    // with a zero frame), or a nib whose first object is the cell.
    void registerPrototype(const std::string& identifier, CellFactory factory);
    // T must derive from CollectionViewCell and be constructible from a Rect.
    template <class T>
    void registerClass(const std::string& forCellWithReuseIdentifier) {
        // Registering an identifier again replaces its factory but leaves pool_ alone, so cells
        // already waiting under that identifier stay there.
        registrations_[forCellWithReuseIdentifier] = {[] { return std::make_shared<T>(Rect()); },
                                                      false};
    }
    void registerNib(const std::shared_ptr<Nib>& nib,
                     const std::string& forCellWithReuseIdentifier);
    // Never null: a plain cell (and a log line) when nothing is registered.
    std::shared_ptr<CollectionViewCell> dequeueReusableCellWithReuseIdentifier(
        const std::string& identifier, const IndexPath& forIndexPath);

    void reloadData();
    void reloadItemsAtIndexPaths(const std::vector<IndexPath>& indexPaths);
    void reloadSections(const std::vector<long>& sections);
    // The layout or the data changed: lay out again at the next pass.
    void invalidateLayout();

    // The flow layout calls this and numberOfItemsInSection from inside prepareLayout, so neither
    // may need a prepared layout to answer, or the calls would recurse.
    long numberOfSections();
    // Must not be negative: the flow layout converts the result to an unsigned size for its list
    // of frames.
    long numberOfItemsInSection(long section);

    std::optional<IndexPath> indexPathForItemAtPoint(Point point);
    std::optional<IndexPath> indexPathForCell(const CollectionViewCell* cell) const;
    // An empty shared pointer reaches the other overload as a null pointer.
    std::optional<IndexPath> indexPathForCell(
        const std::shared_ptr<CollectionViewCell>& cell) const {
        return indexPathForCell(cell.get());
    }
    std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(const IndexPath& indexPath);
    std::vector<std::shared_ptr<CollectionViewCell>> visibleCells();
    std::vector<IndexPath> indexPathsForVisibleItems();
    CollectionViewLayoutAttributes layoutAttributesForItemAtIndexPath(const IndexPath& indexPath);

    void scrollToItemAtIndexPath(const IndexPath& indexPath, unsigned atScrollPosition,
                                 bool animated);

    std::vector<IndexPath> indexPathsForSelectedItems() const;
    // Unlike the other item methods this one takes an optional path, so a caller can pass no item
    // at all. scrollPosition is a mask of CollectionViewScrollPosition bits.
    void selectItemAtIndexPath(const std::optional<IndexPath>& indexPath, bool animated,
                               unsigned scrollPosition);
    void deselectItemAtIndexPath(const IndexPath& indexPath, bool animated);

    std::size_t numberOfLiveCells() const;

    void layoutSubviews() override;

  protected:
    void contentOffsetDidChange() override;

  private:
    void ensureLoaded();
    void prepare();
    void tile();
    void enqueue(const std::shared_ptr<CollectionViewCell>& cell, const IndexPath& at);
    bool validIndexPath(const IndexPath& indexPath) const;
    void handleTap();

    // The layout's pointer back to this view is raw, so a layout that outlives the view must not
    // follow it.
    std::shared_ptr<CollectionViewLayout> layout_;
    std::weak_ptr<CollectionViewDataSource> dataSource_;
    // Weak, so an owner of this view can be its delegate without the two keeping each other alive.
    std::weak_ptr<CollectionViewDelegate> delegate_;
    bool allowsSelection_ = true;
    std::shared_ptr<View> backgroundView_;
    struct Registration {
        CellFactory factory;
        bool awake = false;
    };
    std::map<std::string, Registration> registrations_;
    // Several cells of one kind can wait at once, hence a list under each identifier.
    std::map<std::string, std::vector<std::shared_ptr<CollectionViewCell>>> pool_;
    // Ordered by index path, so walking the map visits cells in path order. The shared pointers
    // keep the cells alive while they are listed.
    std::map<IndexPath, std::shared_ptr<CollectionViewCell>> visible_;
    std::vector<long> counts_;
    // Holds one path at most, so selection is single; empty means nothing is selected.
    std::optional<IndexPath> selected_;
    bool loaded_ = false;
    bool layoutValid_ = false;
    bool tiling_ = false;
    Size preparedSize_;
    std::shared_ptr<TapGestureRecognizer> tap_;
};

}  // namespace ui
