/*
 * Blocks a screen's touches for a set time by switching its view's interaction off at once and
 * back on from a delayed block.
 */
#include "app/uikit/UIViewController+antiDoubleTap.h"

#include "platform/foundation/Dispatch.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace antiDoubleTap {

void killViewUIEnabledWithDelay(const std::shared_ptr<ui::ViewController>& controller,
                                double delay) {
    if (!controller)
        return;
    controller->view()->setUserInteractionEnabled(false);
    // The waiting block must not keep a closed screen alive.
    std::weak_ptr<ui::ViewController> weak = controller;
    foundation::dispatch::after(delay, [weak] {
        auto screen = weak.lock();
        if (screen && screen->isViewLoaded())
            screen->view()->setUserInteractionEnabled(true);
    });
}

}  // namespace antiDoubleTap
