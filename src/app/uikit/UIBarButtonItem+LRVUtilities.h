#pragma once

#include <functional>
#include <memory>
#include <string>
#include <type_traits>

#include "platform/graphics/Image.h"
#include "platform/ui/BarButtonItem.h"

namespace ui {
class Event;
}

// Bar items made of a custom button with a picture, whose action takes nothing, the
// item, or the item and the touch event.
namespace LRVUtilities {

using BarItemAction = std::function<void(ui::BarButtonItem& item, const ui::Event* event)>;

// The button shows the picture and highlights it when touched, sized to the picture; its
// touch-up inside calls customButtonTouchUpInside on the item.
std::shared_ptr<ui::BarButtonItem> barButtonItemWithImage(const graphics::Image& image,
                                                          BarItemAction action);
// The item with its button labelled for a person (what the picture shows).
std::shared_ptr<ui::BarButtonItem> labelled(std::shared_ptr<ui::BarButtonItem> item,
                                            const std::string& label);
// Calls the item's action (when it has one) with what it takes.
void customButtonTouchUpInside(ui::BarButtonItem& item, const ui::Event* forEvent);

// The action of `target` (held weakly), with no, one or two arguments.
template <class T, class C>
requires std::is_base_of_v<C, T> BarItemAction barItemAction(const std::shared_ptr<T>& target,
                                                             void (C::*action)()) {
    std::weak_ptr<T> weak = target;
    return [weak, action](ui::BarButtonItem&, const ui::Event*) {
        if (auto t = weak.lock())
            ((*t).*action)();
    };
}
template <class T, class C>
requires std::is_base_of_v<C, T> BarItemAction
barItemAction(const std::shared_ptr<T>& target, void (C::*action)(ui::BarButtonItem&)) {
    std::weak_ptr<T> weak = target;
    return [weak, action](ui::BarButtonItem& item, const ui::Event*) {
        if (auto t = weak.lock())
            ((*t).*action)(item);
    };
}
template <class T, class C>
requires std::is_base_of_v<C, T> BarItemAction barItemAction(const std::shared_ptr<T>& target,
                                                             void (C::*action)(ui::BarButtonItem&,
                                                                               const ui::Event*)) {
    std::weak_ptr<T> weak = target;
    return [weak, action](ui::BarButtonItem& item, const ui::Event* event) {
        if (auto t = weak.lock())
            ((*t).*action)(item, event);
    };
}

template <class T, class Action>
std::shared_ptr<ui::BarButtonItem> barButtonItemWithImage(const graphics::Image& image,
                                                          const std::shared_ptr<T>& target,
                                                          Action action) {
    return barButtonItemWithImage(image, barItemAction(target, action));
}
// The light bar's back ("00_header_btn_back") and close ("s_header_btn_close") items.
template <class T, class Action>
std::shared_ptr<ui::BarButtonItem> lightBackBarButtonItemWithTarget(
    const std::shared_ptr<T>& target, Action action) {
    return labelled(barButtonItemWithImage(graphics::Image::named("00_header_btn_back"),
                                           barItemAction(target, action)),
                    "Back");
}
template <class T, class Action>
std::shared_ptr<ui::BarButtonItem> lightCloseBarButtonItemWithTarget(
    const std::shared_ptr<T>& target, Action action) {
    return labelled(barButtonItemWithImage(graphics::Image::named("s_header_btn_close"),
                                           barItemAction(target, action)),
                    "Close");
}

}  // namespace LRVUtilities
