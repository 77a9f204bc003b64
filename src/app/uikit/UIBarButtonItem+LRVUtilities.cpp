#include "app/uikit/UIBarButtonItem+LRVUtilities.h"

#include "app/uikit/UIImage+LRVUtilities.h"
#include "platform/ui/Button.h"

namespace LRVUtilities {

std::shared_ptr<ui::BarButtonItem> labelled(std::shared_ptr<ui::BarButtonItem> item,
                                            const std::string& label) {
    if (item && item->customView())
        item->customView()->setAccessibilityLabel(label);
    return item;
}

std::shared_ptr<ui::BarButtonItem> barButtonItemWithImage(const graphics::Image& image,
                                                          BarItemAction action) {
    auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    button->setImage(image, ui::ControlStateNormal);
    button->setImage(touchedImage(image), ui::ControlStateHighlighted);
    // Bars here have a tint colour, so the button is as wide as its picture.
    button->setFrame({0, 0, image.pointWidth(), image.pointHeight()});
    auto item = std::make_shared<ui::BarButtonItem>(button);
    // The item keeps its action; control handlers carry no event, so actions that take
    // one get none.
    if (action) {
        item->setHandler(
            [action = std::move(action)](ui::BarButtonItem& i) { action(i, nullptr); });
    }
    std::weak_ptr<ui::BarButtonItem> weak = item;
    button->addEventHandler(
        [weak](ui::Control&) {
            if (auto i = weak.lock())
                customButtonTouchUpInside(*i, nullptr);
        },
        ui::ControlEventTouchUpInside);
    return item;
}

void customButtonTouchUpInside(ui::BarButtonItem& item, const ui::Event*) {
    item.press();
}

}  // namespace LRVUtilities
