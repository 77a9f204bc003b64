/*
 * Computes a frame for each item by filling lines and wrapping, then answers queries from the
 * stored result. prepareLayout does the work, taking counts from the collection view and sizes,
 * insets and gaps from the delegate if it is a flow delegate, or else from the layout's own
 * settings. The query methods read only frames_, so they reflect the last prepareLayout and
 * nothing set since.
 */
#include "platform/ui/CollectionViewFlowLayout.h"

#include <algorithm>
#include <memory>

#include "platform/ui/CollectionView.h"

namespace ui {

// This and the next three defaults hand back the layout's own settings, so a delegate may override
// one question and leave the rest.
Size CollectionViewDelegateFlowLayout::collectionViewLayoutSizeForItemAtIndexPath(
    CollectionView&, CollectionViewFlowLayout& layout, const IndexPath&) {
    return layout.itemSize();
}

EdgeInsets CollectionViewDelegateFlowLayout::collectionViewLayoutInsetForSectionAtIndex(
    CollectionView&, CollectionViewFlowLayout& layout, long) {
    return layout.sectionInset();
}

double CollectionViewDelegateFlowLayout::collectionViewLayoutMinimumLineSpacingForSectionAtIndex(
    CollectionView&, CollectionViewFlowLayout& layout, long) {
    return layout.minimumLineSpacing();
}

double
CollectionViewDelegateFlowLayout::collectionViewLayoutMinimumInteritemSpacingForSectionAtIndex(
    CollectionView&, CollectionViewFlowLayout& layout, long) {
    return layout.minimumInteritemSpacing();
}

void CollectionViewFlowLayout::prepareLayout() {
    // Cleared before the view is checked, so a detached layout ends up empty and does not keep old
    // frames.
    frames_.clear();
    contentSize_ = {};
    CollectionView* cv = collectionView();
    if (!cv)
        return;
    // Null when there is no delegate or it is only a plain collection delegate; the layout's own
    // values then apply.
    auto flow = std::dynamic_pointer_cast<CollectionViewDelegateFlowLayout>(cv->delegate());
    bool vertical = direction_ == CollectionViewScrollDirection::Vertical;
    Size bounds = cv->bounds().size;
    // Work in (along the line, across lines) and turn the result for horizontal scrolling.
    double lineLength = vertical ? bounds.width : bounds.height;
    double cursor = 0;  // across lines
    long sections = cv->numberOfSections();
    for (long s = 0; s < sections; ++s) {
        EdgeInsets in =
            flow ? flow->collectionViewLayoutInsetForSectionAtIndex(*cv, *this, s) : sectionInset_;
        double lineGap =
            flow ? flow->collectionViewLayoutMinimumLineSpacingForSectionAtIndex(*cv, *this, s)
                 : lineSpacing_;
        double itemGap =
            flow ? flow->collectionViewLayoutMinimumInteritemSpacingForSectionAtIndex(*cv, *this, s)
                 : interitemSpacing_;
        double lineStart = vertical ? in.left : in.top;
        double lineEnd = lineLength - (vertical ? in.right : in.bottom);
        // Insets wider than the view would make this negative, so it stops at zero; each item then
        // still gets a line, one per line if it has any length.
        double available = std::max(0.0, lineEnd - lineStart);
        cursor += vertical ? in.top : in.left;
        long items = cv->numberOfItemsInSection(s);
        std::vector<Rect> frames(static_cast<std::size_t>(items));
        struct Item {
            long index;
            double along, across;
        };
        std::vector<Item> line;
        // Places the collected line and moves cursor past it. The gap after the line is left to
        // the caller, since the last line of a section has none.
        auto flush = [&](bool last) {
            if (line.empty())
                return;
            double total = 0, thickness = 0;
            for (auto& it : line) {
                total += it.along;
                thickness = std::max(thickness, it.across);
            }
            double gap = itemGap;
            // With 300 available, a gap of 10 and items 90 long, three fit (90, 190, 290) and a
            // fourth would need 390. The full line's gap becomes (300 - 270) / 2 = 15, placing
            // items at 0, 105 and 210 from the line's start. A lone item has no gap to widen, and
            // the size check also avoids dividing by zero.
            if (!last && line.size() > 1)
                gap = std::max(itemGap, (available - total) / double(line.size() - 1));
            double pos = lineStart;
            for (auto& it : line) {
                double acrossPos = cursor + (thickness - it.across) / 2;
                frames[static_cast<std::size_t>(it.index)] =
                    vertical ? Rect(pos, acrossPos, it.along, it.across)
                             : Rect(acrossPos, pos, it.across, it.along);
                pos += it.along + gap;
            }
            cursor += thickness;
            line.clear();
        };
        double used = 0;
        for (long i = 0; i < items; ++i) {
            Size size = flow ? flow->collectionViewLayoutSizeForItemAtIndexPath(*cv, *this, {s, i})
                             : itemSize_;
            double along = vertical ? size.width : size.height;
            double across = vertical ? size.height : size.width;
            double needed = line.empty() ? along : used + itemGap + along;
            // An empty line takes any item, so one longer than the line still gets placed. The
            // tiny tolerance keeps rounding in the sums from wrapping an item that fits exactly.
            if (!line.empty() && needed > available + 1e-9) {
                flush(false);
                cursor += lineGap;
                needed = along;
            }
            line.push_back({i, along, across});
            used = needed;
        }
        // The last line keeps the minimum gap. In a section without items this does nothing, and
        // only the insets add to the length.
        flush(true);
        cursor += vertical ? in.bottom : in.right;
        // Pushed for empty sections too, so that an index into frames_ is the section number.
        frames_.push_back(std::move(frames));
    }
    contentSize_ = vertical ? Size{bounds.width, cursor} : Size{cursor, bounds.height};
}

// Checks every stored frame, so the cost grows with the total number of items. Items with a zero
// width or height are left out even when they lie inside the rectangle.
std::vector<CollectionViewLayoutAttributes>
CollectionViewFlowLayout::layoutAttributesForElementsInRect(const Rect& rect) const {
    std::vector<CollectionViewLayoutAttributes> out;
    for (std::size_t s = 0; s < frames_.size(); ++s) {
        for (std::size_t i = 0; i < frames_[s].size(); ++i) {
            const Rect& f = frames_[s][i];
            if (f.width() > 0 && f.height() > 0 && RectIntersectsRect(f, rect))
                out.push_back({{static_cast<long>(s), static_cast<long>(i)}, f});
        }
    }
    return out;
}

CollectionViewLayoutAttributes CollectionViewFlowLayout::layoutAttributesForItemAtIndexPath(
    const IndexPath& ip) const {
    // The sign is tested before the cast, which would turn a negative index into a huge one.
    if (ip.section < 0 || ip.section >= static_cast<long>(frames_.size()))
        return {ip, Rect()};
    auto& frames = frames_[static_cast<std::size_t>(ip.section)];
    if (ip.row < 0 || ip.row >= static_cast<long>(frames.size()))
        return {ip, Rect()};
    return {ip, frames[static_cast<std::size_t>(ip.row)]};
}

}  // namespace ui
