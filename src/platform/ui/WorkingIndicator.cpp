/*
 * Keeps its flags in shared state that the delayed call reaches only weakly, so that call can
 * outlive the indicator and then finds nothing to show.
 */
#include "platform/ui/WorkingIndicator.h"

#include "platform/foundation/Dispatch.h"
#include "platform/ui/ProgressOverlay.h"

namespace ui {

WorkingIndicator::~WorkingIndicator() {
    end();
}

void WorkingIndicator::begin() {
    if (state_->working)
        return;
    state_->working = true;
    // After a begin, end and begin within the delay, the first call holds serial 1 while the state
    // holds 2, so it shows nothing.
    const std::uint64_t serial = ++state_->serial;
    std::weak_ptr<State> weak = state_;
    foundation::dispatch::after(delay_, [weak, serial] {
        auto state = weak.lock();
        if (!state || !state->working || state->serial != serial || state->showing)
            return;
        state->showing = true;
        ProgressOverlay::showWithMaskType(ProgressOverlayMaskType::Clear);
    });
}

void WorkingIndicator::end() {
    if (!state_->working)
        return;
    state_->working = false;
    if (state_->showing) {
        state_->showing = false;
        ProgressOverlay::dismiss();
    }
}

}  // namespace ui
