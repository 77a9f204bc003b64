/*
 * Shows a data source's items as cells placed by a layout, keeping cells only for the items the
 * layout returns for the bounds. Scrolling and reloads lead to tile(), which has prepare() bring
 * counts and layout up to date, pools the cells that left, then asks the data source for the new
 * ones; dequeuing hands out cells from that same pool. Two flags say what is stale: loaded_ stands
 * for the cached section counts, layoutValid_ for the prepared layout. Selection is one index path
 * at most, held apart from the cells so that it outlasts their reuse.
 */
#include "platform/ui/CollectionView.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "platform/ui/Nib.h"
#include "platform/ui/TapGestureRecognizer.h"

namespace ui {

CollectionView::CollectionView(const Rect& frame, std::shared_ptr<CollectionViewLayout> layout)
    : ScrollView(frame), layout_(std::move(layout)) {
    if (layout_)
        layout_->setCollectionView(this);
    tap_ = std::make_shared<TapGestureRecognizer>();
    // The recogniser only watches: touches still reach the cells, and their end is not held back
    // while it decides.
    tap_->setCancelsTouchesInView(false);
    tap_->setDelaysTouchesEnded(false);
    tap_->addHandler([this](GestureRecognizer&) { handleTap(); });
    addGestureRecognizer(tap_);
}

CollectionView::~CollectionView() {
    // The layout may have been given to another collection view since, and that view's pointer
    // must stay.
    if (layout_ && layout_->collectionView() == this)
        layout_->setCollectionView(nullptr);
}

void CollectionView::setCollectionViewLayout(std::shared_ptr<CollectionViewLayout> layout) {
    if (layout_ && layout_->collectionView() == this)
        layout_->setCollectionView(nullptr);
    layout_ = std::move(layout);
    if (layout_)
        layout_->setCollectionView(this);
    invalidateLayout();
    // Before the first load there are no cells to move, and the layout pass asked for above does
    // the work.
    if (loaded_)
        tile();
}

void CollectionView::setDataSource(const std::shared_ptr<CollectionViewDataSource>& dataSource) {
    dataSource_ = dataSource;
    // The counts are read again at the next prepare(), so the new source is not asked from within
    // the setter.
    loaded_ = false;
    setNeedsLayout();
}

void CollectionView::setDelegate(const std::shared_ptr<CollectionViewDelegate>& delegate) {
    delegate_ = delegate;
    // The base class holds the same object for its scrolling callbacks, so the two are set
    // together.
    ScrollView::setDelegate(delegate);
    invalidateLayout();
}

void CollectionView::setBackgroundView(const std::shared_ptr<View>& view) {
    if (backgroundView_)
        backgroundView_->removeFromSuperview();
    backgroundView_ = view;
    if (view) {
        view->setFrame(bounds());
        // At index 0 it lies behind the cells; tile() allows for it when it inserts them.
        insertSubview(view, 0);
    }
}

void CollectionView::registerPrototype(const std::string& identifier, CellFactory factory) {
    // The flag makes dequeuing call awakeFromNib on each cell this factory makes; cells registered
    // through a nib go without that call.
    registrations_[identifier] = {std::move(factory), true};
}

void CollectionView::registerNib(const std::shared_ptr<Nib>& nib,
                                 const std::string& forCellWithReuseIdentifier) {
    // No nib takes the registration away. Cells already pooled under the identifier stay there and
    // are still handed out.
    if (!nib) {
        registrations_.erase(forCellWithReuseIdentifier);
        return;
    }
    registrations_[forCellWithReuseIdentifier] = {
        [nib] { return nib->instantiateFirst<CollectionViewCell>(); }, false};
}

std::shared_ptr<CollectionViewCell> CollectionView::dequeueReusableCellWithReuseIdentifier(
    const std::string& identifier, const IndexPath& forIndexPath) {
    std::shared_ptr<CollectionViewCell> cell;
    auto pooled = pool_.find(identifier);
    if (pooled != pool_.end() && !pooled->second.empty()) {
        // The cell pooled last goes out first. Selection and highlight are cleared before
        // prepareForReuse, so an override finds the cell in its plain state.
        cell = pooled->second.back();
        pooled->second.pop_back();
        cell->setSelected(false);
        cell->setHighlighted(false);
        cell->prepareForReuse();
    } else {
        auto reg = registrations_.find(identifier);
        if (reg != registrations_.end()) {
            cell = reg->second.factory();
            if (cell && reg->second.awake)
                cell->awakeFromNib();
        }
        // Reached with no registration or when the factory gave nothing. The caller still gets a
        // cell, which takes the identifier below and so is pooled like the others.
        if (!cell) {
            std::fprintf(stderr,
                         "ui: no collection cell registered for the reuse identifier \"%s\"\n",
                         identifier.c_str());
            cell = std::make_shared<CollectionViewCell>();
        }
        cell->setReuseIdentifier(identifier);
    }
    // Sizing the cell here lets the data source fill it at its final size; tile() sets the frame
    // again. A frame with neither width nor height leaves the cell as it was made.
    if (layout_) {
        prepare();
        Rect f = layout_->layoutAttributesForItemAtIndexPath(forIndexPath).frame;
        if (f.width() > 0 || f.height() > 0)
            cell->setFrame(f);
    }
    return cell;
}

std::size_t CollectionView::numberOfLiveCells() const {
    // Cells dequeued but not yet placed by tile() are in neither container and are not counted.
    std::size_t n = visible_.size();
    for (auto& [id, cells] : pool_)
        n += cells.size();
    return n;
}

// Data and layout.

void CollectionView::ensureLoaded() {
    if (loaded_)
        return;
    // Set before the source is asked: a source that calls numberOfSections() from its answer then
    // gets the counts read so far instead of starting the load again.
    loaded_ = true;
    layoutValid_ = false;
    counts_.clear();
    auto source = dataSource();
    long sections = source ? std::max(0L, source->numberOfSectionsInCollectionView(*this)) : 0;
    for (long s = 0; s < sections; ++s)
        counts_.push_back(std::max(0L, source->collectionViewNumberOfItemsInSection(*this, s)));
}

void CollectionView::prepare() {
    ensureLoaded();
    // Only the size is compared, so scrolling, which moves the origin of the bounds, does not
    // prepare the layout again.
    if (layoutValid_ && preparedSize_ == bounds().size)
        return;
    // Marked valid first, because the layout and setContentSize() can call back into this view,
    // and a nested prepare() must return at once.
    layoutValid_ = true;
    preparedSize_ = bounds().size;
    if (!layout_)
        return;
    layout_->prepareLayout();
    setContentSize(layout_->collectionViewContentSize());
}

void CollectionView::invalidateLayout() {
    layoutValid_ = false;
    setNeedsLayout();
}

void CollectionView::reloadData() {
    // Delegate and data source calls below may drop the last outside reference to this view.
    auto keep = self<CollectionView>();
    // The cells are moved out before the delegate hears of them, so its queries find none visible,
    // and changes to visible_ cannot upset the loop.
    auto old = std::move(visible_);
    visible_.clear();
    for (auto& [ip, cell] : old)
        enqueue(cell, ip);
    // After a reload the same index path may mean another item, so the selection is not carried
    // over.
    selected_.reset();
    loaded_ = false;
    prepare();
    tile();
}

void CollectionView::reloadItemsAtIndexPaths(const std::vector<IndexPath>& indexPaths) {
    for (auto& ip : indexPaths) {
        auto it = visible_.find(ip);
        if (it == visible_.end())
            continue;
        // The map's reference goes with the erase, so this one keeps the cell alive for enqueue().
        // Paths without a visible cell need nothing: their cells are asked for when they come into
        // view.
        auto cell = it->second;
        visible_.erase(it);
        enqueue(cell, ip);
    }
    // Item sizes may have changed too. tile() then finds the erased paths without cells and asks
    // the source for them.
    layoutValid_ = false;
    prepare();
    tile();
}

void CollectionView::reloadSections(const std::vector<long>& sections) {
    std::set<long> which(sections.begin(), sections.end());
    // Collected first, since reloading erases from visible_. Only visible cells matter here.
    std::vector<IndexPath> paths;
    for (auto& [ip, cell] : visible_) {
        if (which.count(ip.section))
            paths.push_back(ip);
    }
    auto source = dataSource();
    // The new counts must be in place before the layout is prepared again below. The number of
    // sections is not read again, and indexes outside the known ones are skipped.
    for (long s : which) {
        if (source && s >= 0 && s < static_cast<long>(counts_.size()))
            counts_[static_cast<std::size_t>(s)] =
                std::max(0L, source->collectionViewNumberOfItemsInSection(*this, s));
    }
    reloadItemsAtIndexPaths(paths);
}

long CollectionView::numberOfSections() {
    ensureLoaded();
    return static_cast<long>(counts_.size());
}

long CollectionView::numberOfItemsInSection(long section) {
    ensureLoaded();
    if (section < 0 || section >= static_cast<long>(counts_.size()))
        return 0;
    return counts_[static_cast<std::size_t>(section)];
}

// Checks against the cached counts without loading them, so callers run prepare() or
// ensureLoaded() first.
bool CollectionView::validIndexPath(const IndexPath& ip) const {
    return ip.section >= 0 && ip.section < static_cast<long>(counts_.size()) && ip.row >= 0 &&
           ip.row < counts_[static_cast<std::size_t>(ip.section)];
}

// Tiling.

void CollectionView::layoutSubviews() {
    // Comes before the base class's layout so that it works with the current content size.
    prepare();
    ScrollView::layoutSubviews();
}

void CollectionView::contentOffsetDidChange() {
    // An offset set before the first load must not make the data source answer early.
    if (loaded_)
        tile();
}

void CollectionView::tile() {
    // Preparing may change the content size, and the callbacks may scroll; either can lead back
    // here. A nested run would change visible_ under the loops below, so it returns.
    if (tiling_ || !layout_)
        return;
    tiling_ = true;
    auto keep = self<CollectionView>();
    prepare();
    if (backgroundView_)
        backgroundView_->setFrame(bounds());
    auto wanted = layout_->layoutAttributesForElementsInRect(bounds());
    // Keyed by index path, so an item the layout lists twice gets one cell, at the last frame
    // given.
    std::map<IndexPath, Rect> frames;
    for (auto& a : wanted)
        frames[a.indexPath] = a.frame;
    // Cells that left are pooled before new ones are asked for, so they can be used at once: when
    // item 0 scrolls out as item 8 comes in, one cell can serve both.
    for (auto it = visible_.begin(); it != visible_.end();) {
        if (frames.count(it->first)) {
            ++it;
            continue;
        }
        auto cell = it->second;
        // Copied because the erase destroys the key. The item is gone from visible_ by the time
        // the delegate is told.
        IndexPath ip = it->first;
        it = visible_.erase(it);
        enqueue(cell, ip);
    }
    auto source = dataSource();
    auto del = delegate();
    // New cells go in just above the background view, or at the very bottom without one, and so
    // below the other subviews, such as anything the scroll view lays over its content.
    long below = backgroundView_ && backgroundView_->superviewPointer() == this ? 1 : 0;
    for (auto& [ip, frame] : frames) {
        auto found = visible_.find(ip);
        if (found != visible_.end()) {
            // An item still in view keeps its cell and only follows the layout; the source is not
            // asked again.
            found->second->setFrame(frame);
            continue;
        }
        auto cell = source ? source->collectionViewCellForItemAtIndexPath(*this, ip) : nullptr;
        if (!cell) {
            std::fprintf(stderr, "ui: the data source gave no cell for item %ld of section %ld\n",
                         ip.row, ip.section);
            cell = std::make_shared<CollectionViewCell>();
        }
        // The source need not have dequeued the cell, so the frame is set here in any case.
        // Selection comes from selected_, as reused cells arrive unselected.
        cell->setFrame(frame);
        cell->setSelected(selected_ && *selected_ == ip);
        // Recorded before the delegate is told, so that it can look the cell up by its path.
        visible_[ip] = cell;
        if (del)
            del->collectionViewWillDisplayCell(*this, *cell, ip);
        insertSubview(cell, below);
        cell->layoutIfNeeded();
    }
    tiling_ = false;
}

void CollectionView::enqueue(const std::shared_ptr<CollectionViewCell>& cell, const IndexPath& at) {
    // The delegate is told while the cell is still in the view. A cell without a reuse identifier
    // is not pooled and lives only as long as others hold it.
    if (auto del = delegate())
        del->collectionViewDidEndDisplayingCell(*this, *cell, at);
    cell->removeFromSuperview();
    if (!cell->reuseIdentifier().empty())
        pool_[cell->reuseIdentifier()].push_back(cell);
}

// Queries.

std::optional<IndexPath> CollectionView::indexPathForItemAtPoint(Point point) {
    prepare();
    if (!layout_)
        return std::nullopt;
    // The layout is asked about a tiny rectangle, since an empty one may meet no item. It may also
    // return items near the point, so each frame is checked.
    for (auto& a :
         layout_->layoutAttributesForElementsInRect(Rect(point.x, point.y, 0.001, 0.001))) {
        if (RectContainsPoint(a.frame, point))
            return a.indexPath;
    }
    return std::nullopt;
}

std::optional<IndexPath> CollectionView::indexPathForCell(const CollectionViewCell* cell) const {
    for (auto& [ip, c] : visible_) {
        if (c.get() == cell)
            return ip;
    }
    return std::nullopt;
}

std::shared_ptr<CollectionViewCell> CollectionView::cellForItemAtIndexPath(
    const IndexPath& indexPath) {
    ensureLoaded();
    auto it = visible_.find(indexPath);
    return it == visible_.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<CollectionViewCell>> CollectionView::visibleCells() {
    std::vector<std::shared_ptr<CollectionViewCell>> out;
    for (auto& [ip, cell] : visible_)
        out.push_back(cell);
    return out;
}

std::vector<IndexPath> CollectionView::indexPathsForVisibleItems() {
    std::vector<IndexPath> out;
    for (auto& [ip, cell] : visible_)
        out.push_back(ip);
    return out;
}

CollectionViewLayoutAttributes CollectionView::layoutAttributesForItemAtIndexPath(
    const IndexPath& indexPath) {
    prepare();
    if (!layout_)
        return {indexPath, Rect()};
    return layout_->layoutAttributesForItemAtIndexPath(indexPath);
}

void CollectionView::scrollToItemAtIndexPath(const IndexPath& indexPath, unsigned position,
                                             bool animated) {
    prepare();
    if (!validIndexPath(indexPath) || !layout_) {
        std::fprintf(stderr, "ui: no item %ld in section %ld to scroll to\n", indexPath.row,
                     indexPath.section);
        return;
    }
    Rect f = layout_->layoutAttributesForItemAtIndexPath(indexPath).frame;
    Size size = bounds().size;
    EdgeInsets in = contentInset();
    Point offset = contentOffset();
    // With a height of 500, insets of 20 above and 30 below, h is 450. For an item at y 1000, 100
    // high, the offset is 980 for top, 805 for centred and 630 for bottom, where the item ends at
    // 630 + 20 + 450 = 1100.
    double h = size.height - in.top - in.bottom;
    double w = size.width - in.left - in.right;
    // Each axis takes the first flag that matches, so one vertical and one horizontal position can
    // be combined. An axis without a flag keeps its offset.
    if (position & CollectionViewScrollPositionTop)
        offset.y = f.y() - in.top;
    else if (position & CollectionViewScrollPositionCenteredVertically)
        offset.y = RectGetMidY(f) - h / 2 - in.top;
    else if (position & CollectionViewScrollPositionBottom)
        offset.y = RectGetMaxY(f) - h - in.top;
    if (position & CollectionViewScrollPositionLeft)
        offset.x = f.x() - in.left;
    else if (position & CollectionViewScrollPositionCenteredHorizontally)
        offset.x = RectGetMidX(f) - w / 2 - in.left;
    else if (position & CollectionViewScrollPositionRight)
        offset.x = RectGetMaxX(f) - w - in.left;
    // No position means the least scrolling that brings the item into view.
    if (position == CollectionViewScrollPositionNone) {
        scrollRectToVisible(f, animated);
        return;
    }
    // An item near an end of the content cannot always reach the place asked for; the offset stops
    // at the limit.
    Point min = minimumContentOffset(), max = maximumContentOffset();
    offset = {std::clamp(offset.x, min.x, max.x), std::clamp(offset.y, min.y, max.y)};
    setContentOffset(offset, animated);
}

std::vector<IndexPath> CollectionView::indexPathsForSelectedItems() const {
    if (!selected_)
        return {};
    return {*selected_};
}

void CollectionView::selectItemAtIndexPath(const std::optional<IndexPath>& indexPath, bool animated,
                                           unsigned scrollPosition) {
    ensureLoaded();
    // The old selection goes first, so passing no path, or one outside the counts, just deselects.
    // The delegate is not told from here; handleTap() does that for taps.
    if (selected_) {
        if (auto cell = cellForItemAtIndexPath(*selected_))
            cell->setSelected(false);
    }
    selected_.reset();
    if (!indexPath || !validIndexPath(*indexPath))
        return;
    selected_ = indexPath;
    // An item out of view has no cell to mark; tile() marks it when it appears.
    if (auto cell = cellForItemAtIndexPath(*indexPath))
        cell->setSelected(true);
    // Checked here because scrollToItemAtIndexPath() takes no position as a request to make the
    // item visible.
    if (scrollPosition != CollectionViewScrollPositionNone)
        scrollToItemAtIndexPath(*indexPath, scrollPosition, animated);
}

void CollectionView::deselectItemAtIndexPath(const IndexPath& indexPath, bool animated) {
    if (auto cell = cellForItemAtIndexPath(indexPath))
        cell->setSelected(false);
    // The selection is dropped only if it is this item.
    if (selected_ && *selected_ == indexPath)
        selected_.reset();
}

void CollectionView::handleTap() {
    if (!allowsSelection_)
        return;
    // A delegate may release the view from any of the calls below.
    auto keep = self<CollectionView>();
    auto ip = indexPathForItemAtPoint(tap_->locationInView(this));
    if (!ip)
        return;
    auto del = delegate();
    if (del && !del->collectionViewShouldSelectItemAtIndexPath(*this, *ip))
        return;
    if (selected_ && *selected_ != *ip) {
        // Copied because deselecting resets selected_, and the delegate still needs the path
        // afterwards.
        IndexPath old = *selected_;
        deselectItemAtIndexPath(old, false);
        if (del)
            del->collectionViewDidDeselectItemAtIndexPath(*this, old);
    }
    // A tap on the item already selected skips the block above but still comes here, so it stays
    // selected and the delegate is told again.
    selectItemAtIndexPath(ip, false, CollectionViewScrollPositionNone);
    if (del)
        del->collectionViewDidSelectItemAtIndexPath(*this, *ip);
}

}  // namespace ui
