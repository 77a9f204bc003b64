/*
 * Turns a list of bar items into a row of subviews. setItems rebuilds one entry of views_ per
 * item, null for spaces, and asks for layout; layoutSubviews then walks items_ and views_ by the
 * same index, first measuring and then placing from the left.
 */
#include "platform/ui/Toolbar.h"

#include "platform/ui/Button.h"

namespace ui {

namespace {

bool isSpaceItem(const BarButtonItem& item) {
    auto s = item.systemItem();
    return s && (*s == BarButtonSystemItem::FlexibleSpace || *s == BarButtonSystemItem::FixedSpace);
}

}  // namespace

Toolbar::Toolbar() : View(Rect(0, 0, 320, kHeight)) {}

Toolbar::Toolbar(const Rect& frame) : View(frame) {}

void Toolbar::setItems(const std::vector<std::shared_ptr<BarButtonItem>>& items, bool) {
    for (auto& v : views_) {
        if (v)
            v->removeFromSuperview();
    }
    views_.clear();
    items_ = items;
    for (auto& item : items_) {
        std::shared_ptr<View> v;
        if (item->customView()) {
            v = item->customView();
        } else if (!isSpaceItem(*item)) {
            auto button = Button::buttonWithType(ButtonType::System);
            if (item->title())
                button->setTitle(item->title(), ControlStateNormal);
            if (!item->image().empty())
                button->setImage(item->image(), ControlStateNormal);
            // The handler holds the item weakly, so a button kept alive elsewhere does not keep
            // its item alive, and a tap after the item is gone does nothing.
            std::weak_ptr<BarButtonItem> weak = item;
            button->addEventHandler(
                [weak](Control&) {
                    if (auto i = weak.lock())
                        i->press();
                },
                ControlEventTouchUpInside);
            button->sizeToFit();
            v = button;
        }
        if (v)
            addSubview(v);
        // Pushed even when null, to keep the indexes of views_ and items_ in step.
        views_.push_back(v);
    }
    setNeedsLayout();
}

void Toolbar::layoutSubviews() {
    Rect b = bounds();
    const double margin = 12;
    double used = 0;
    int flexible = 0;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        auto s = items_[i]->systemItem();
        if (s && *s == BarButtonSystemItem::FlexibleSpace)
            ++flexible;
        else if (s && *s == BarButtonSystemItem::FixedSpace)
            used += items_[i]->width();
        else if (views_[i])
            used += views_[i]->frame().size.width;
    }
    // A margin stands before each item and after the last. At width 320 with a 40-point button, a
    // flexible space and another such button, the gaps take 48 and the buttons 80, so the space
    // gets 192; the second button starts at 268 and ends at 308, one margin from the edge.
    double gaps = items_.empty() ? 0 : margin * (items_.size() + 1);
    double flexWidth = flexible > 0 ? std::max(0.0, b.size.width - used - gaps) / flexible : 0;
    double x = margin;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        auto s = items_[i]->systemItem();
        if (s && *s == BarButtonSystemItem::FlexibleSpace) {
            x += flexWidth + margin;
            continue;
        }
        if (s && *s == BarButtonSystemItem::FixedSpace) {
            x += items_[i]->width() + margin;
            continue;
        }
        if (auto& v = views_[i]) {
            Rect f = v->frame();
            f.origin = {x, (b.size.height - f.size.height) / 2};
            v->setFrame(f);
            x += f.size.width + margin;
        }
    }
}

}  // namespace ui
