#include "app/uikit/LRVTransitionView.h"

void LRVTransitionView::transition(unsigned long type, const std::shared_ptr<ui::View>& toView) {
    if (type == 0)
        cutInTransitionWithToView(toView);
}

void LRVTransitionView::cutInTransitionWithToView(const std::shared_ptr<ui::View>& toView) {
    if (shownView_)
        shownView_->removeFromSuperview();
    if (toView) {
        toView->setFrame(bounds());
        toView->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth |
                                    ui::ViewAutoresizingFlexibleHeight);
        setAutoresizesSubviews(true);
        addSubview(toView);
    }
    shownView_ = toView;
}
