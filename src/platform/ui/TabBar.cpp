#include "platform/ui/TabBar.h"

namespace ui {

TabBar::TabBar() : View(Rect(0, 0, 320, kHeight)) {}

TabBar::TabBar(const Rect& frame) : View(frame) {}

void TabBar::selectItemAtIndex(long index) {
    if (index < 0 || index >= static_cast<long>(items_.size()))
        return;
    if (onSelect_)
        onSelect_(index);
}

void TabBar::touchesEnded(const TouchSet& touches, const Event* event) {
    if (touches.empty() || items_.empty())
        return;
    Point p = touches.front()->locationInView(this);
    if (!pointInside(p, event))
        return;
    double width = bounds().size.width / items_.size();
    if (width <= 0)
        return;
    selectItemAtIndex(static_cast<long>(p.x / width));
}

}  // namespace ui
