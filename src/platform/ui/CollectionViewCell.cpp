/*
 * Keeps a cell's layers in order: the background at the back, the selected background above it,
 * the content view on top. The selected background is a subview only while the cell is selected or
 * highlighted, and both setters go through updateSelectedBackground to add or remove it.
 */
#include "platform/ui/CollectionViewCell.h"

namespace ui {

CollectionViewCell::CollectionViewCell() : CollectionViewCell(Rect(0, 0, 50, 50)) {}

CollectionViewCell::CollectionViewCell(const Rect& frame) : View(frame) {
    contentView_ = std::make_shared<View>(bounds());
    contentView_->setAutoresizingMask(ViewAutoresizingFlexibleWidth |
                                      ViewAutoresizingFlexibleHeight);
    addSubview(contentView_);
}

void CollectionViewCell::setBackgroundView(const std::shared_ptr<View>& view) {
    if (backgroundView_)
        backgroundView_->removeFromSuperview();
    backgroundView_ = view;
    if (view) {
        view->setFrame(bounds());
        // Index 0 is the back. A selected background already showing moves up to index 1 and so
        // stays above the new view.
        insertSubview(view, 0);
    }
}

void CollectionViewCell::setSelectedBackgroundView(const std::shared_ptr<View>& view) {
    if (selectedBackgroundView_)
        selectedBackgroundView_->removeFromSuperview();
    selectedBackgroundView_ = view;
    updateSelectedBackground();
}

void CollectionViewCell::setSelected(bool selected) {
    selected_ = selected;
    updateSelectedBackground();
}

void CollectionViewCell::setHighlighted(bool highlighted) {
    highlighted_ = highlighted;
    updateSelectedBackground();
}

void CollectionViewCell::updateSelectedBackground() {
    if (!selectedBackgroundView_)
        return;
    if (!(selected_ || highlighted_)) {
        selectedBackgroundView_->removeFromSuperview();
        return;
    }
    // Already showing, for instance when a highlighted cell becomes selected, so it keeps its
    // place.
    if (selectedBackgroundView_->superviewPointer() == this)
        return;
    selectedBackgroundView_->setFrame(bounds());
    // Goes just above the background when there is one, otherwise to the very back, and in both
    // cases below the content view.
    long index = backgroundView_ && backgroundView_->superviewPointer() == this ? 1 : 0;
    insertSubview(selectedBackgroundView_, index);
}

void CollectionViewCell::layoutSubviews() {
    Rect b = bounds();
    contentView_->setFrame(b);
    if (backgroundView_)
        backgroundView_->setFrame(b);
    if (selectedBackgroundView_)
        selectedBackgroundView_->setFrame(b);
}

}  // namespace ui
