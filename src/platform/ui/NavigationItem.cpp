/*
 * Each setter here stores its value before calling changed(), so a listener that reads the item
 * back sees the new state. The single-item and list setters write the same vectors, so whichever
 * is called last wins.
 */
#include "platform/ui/NavigationItem.h"

namespace ui {

void NavigationItem::setTitle(const std::optional<std::string>& title) {
    title_ = title;
    changed();
}

void NavigationItem::setTitleView(const std::shared_ptr<View>& view) {
    titleView_ = view;
    changed();
}

void NavigationItem::setLeftBarButtonItem(const std::shared_ptr<BarButtonItem>& item, bool) {
    // Clearing first makes a null item mean an empty side, not a list holding a null pointer.
    left_.clear();
    if (item)
        left_.push_back(item);
    changed();
}

void NavigationItem::setRightBarButtonItem(const std::shared_ptr<BarButtonItem>& item, bool) {
    right_.clear();
    if (item)
        right_.push_back(item);
    changed();
}

void NavigationItem::setLeftBarButtonItems(const std::vector<std::shared_ptr<BarButtonItem>>& items,
                                           bool) {
    left_ = items;
    changed();
}

void NavigationItem::setRightBarButtonItems(
    const std::vector<std::shared_ptr<BarButtonItem>>& items, bool) {
    right_ = items;
    changed();
}

void NavigationItem::setHidesBackButton(bool hides, bool) {
    hidesBackButton_ = hides;
    changed();
}

}  // namespace ui
