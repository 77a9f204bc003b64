/*
 * Runs an item's action, wrapping a plain closure so that it receives the item as its sender.
 */
#include "platform/ui/BarButtonItem.h"

namespace ui {

void BarButtonItem::setHandler(std::function<void(BarButtonItem&)> handler) {
    action_ = TargetAction::handler(
        [handler = std::move(handler)](const std::shared_ptr<Object>& sender) {
            if (auto* item = dynamic_cast<BarButtonItem*>(sender.get()))
                handler(*item);
        });
}

void BarButtonItem::press() {
    if (!enabled_ || !action_)
        return;
    auto keep = self<Object>();
    // Invoking a copy lets the action replace action_ while it runs.
    auto action = *action_;
    action.invoke(keep);
}

}  // namespace ui
