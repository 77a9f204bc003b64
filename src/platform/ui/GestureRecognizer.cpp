#include "platform/ui/GestureRecognizer.h"

#include <algorithm>

#include "platform/ui/GestureArena.h"
#include "platform/ui/View.h"

namespace ui {

GestureRecognizer::~GestureRecognizer() {
    if (arena_)
        arena_->forget(this);
}

void GestureRecognizer::addHandler(std::function<void(GestureRecognizer&)> handler) {
    targets_.push_back(TargetAction::handler(
        [handler = std::move(handler)](const std::shared_ptr<Object>& sender) {
            if (auto* r = dynamic_cast<GestureRecognizer*>(sender.get()))
                handler(*r);
        }));
}

void GestureRecognizer::removeTarget(const void* target) {
    targets_.erase(std::remove_if(targets_.begin(), targets_.end(),
                                  [&](const TargetAction& t) { return t.sameTarget(target); }),
                   targets_.end());
}

std::shared_ptr<View> GestureRecognizer::view() const {
    return view_ ? view_->self<View>() : nullptr;
}

void GestureRecognizer::setView(View* view) {
    if (view_ && view != view_ && arena_)
        arena_->forget(this);
    view_ = view;
}

void GestureRecognizer::setEnabled(bool enabled) {
    if (enabled_ == enabled)
        return;
    enabled_ = enabled;
    if (!enabled) {
        if (state_ == GestureRecognizerState::Began || state_ == GestureRecognizerState::Changed) {
            setState(GestureRecognizerState::Cancelled);
        } else if (state_ == GestureRecognizerState::Possible) {
            pending_.reset();
            if (arena_)
                arena_->forget(this);
            reset();
            touches_.clear();
        }
    }
}

void GestureRecognizer::requireGestureRecognizerToFail(
    const std::shared_ptr<GestureRecognizer>& other) {
    if (other && other.get() != this)
        mustFail_.push_back(other);
}

std::vector<std::shared_ptr<GestureRecognizer>> GestureRecognizer::failureRequirements() const {
    std::vector<std::shared_ptr<GestureRecognizer>> list;
    for (auto& w : mustFail_) {
        if (auto r = w.lock())
            list.push_back(std::move(r));
    }
    return list;
}

void GestureRecognizer::setState(GestureRecognizerState state) {
    using S = GestureRecognizerState;
    if (state == state_ && state != S::Changed)
        return;
    if ((state == S::Began || state == S::Recognized) && state_ == S::Possible) {
        if (!enabled_)
            return;
        auto d = delegate();
        bool allowed = (!view_ || view_->gestureRecognizerShouldBegin(*this)) &&
                       (!d || d->gestureRecognizerShouldBegin(*this));
        if (!allowed) {
            applyState(S::Failed);
            return;
        }
        if (arena_) {
            switch (arena_->requestBegin(*this)) {
                case GestureArena::Decision::Fail:
                    applyState(S::Failed);
                    return;
                case GestureArena::Decision::Wait:
                    pending_ = state;
                    return;
                case GestureArena::Decision::Proceed:
                    break;
            }
        }
    }
    if (state == S::Failed || state == S::Cancelled)
        pending_.reset();
    applyState(state);
}

void GestureRecognizer::resolvePending(bool proceed) {
    if (!pending_)
        return;
    auto state = *pending_;
    pending_.reset();
    if (!proceed) {
        applyState(GestureRecognizerState::Failed);
        return;
    }
    if (arena_) {
        switch (arena_->requestBegin(*this)) {
            case GestureArena::Decision::Fail:
                applyState(GestureRecognizerState::Failed);
                return;
            case GestureArena::Decision::Wait:
                pending_ = state;
                return;
            case GestureArena::Decision::Proceed:
                break;
        }
    }
    applyState(state);
}

void GestureRecognizer::applyState(GestureRecognizerState state) {
    using S = GestureRecognizerState;
    auto keep = self<GestureRecognizer>();
    state_ = state;
    if (state == S::Began || state == S::Changed || state == S::Ended || state == S::Cancelled)
        sendActions();
    if (arena_)
        arena_->stateChanged(*this);
}

void GestureRecognizer::sendActions() {
    auto sender = self<Object>();
    auto targets = targets_;
    for (auto& t : targets)
        t.invoke(sender);
}

Point GestureRecognizer::locationInView(const View* view) const {
    Point p = lastLocation_;
    if (!touches_.empty()) {
        double x = 0, y = 0;
        for (auto& t : touches_) {
            x += t->windowLocation().x;
            y += t->windowLocation().y;
        }
        p = {x / touches_.size(), y / touches_.size()};
    }
    return view ? view->convertPointFromView(p, nullptr) : p;
}

Point GestureRecognizer::locationOfTouch(long touchIndex, const View* view) const {
    if (touchIndex < 0 || touchIndex >= static_cast<long>(touches_.size()))
        return locationInView(view);
    return touches_[touchIndex]->locationInView(view);
}

void GestureRecognizer::trackTouches(const TouchSet& touches) {
    for (auto& t : touches) {
        if (std::find(touches_.begin(), touches_.end(), t) == touches_.end())
            touches_.push_back(t);
    }
    updateLastLocation();
}

void GestureRecognizer::untrackTouches(const TouchSet& touches) {
    updateLastLocation();
    for (auto& t : touches)
        touches_.erase(std::remove(touches_.begin(), touches_.end(), t), touches_.end());
}

void GestureRecognizer::updateLastLocation() {
    if (touches_.empty())
        return;
    lastLocation_ = locationInView(static_cast<const View*>(nullptr));
}

void GestureRecognizer::touchesBegan(const TouchSet&, const Event*) {}
void GestureRecognizer::touchesMoved(const TouchSet&, const Event*) {}
void GestureRecognizer::touchesEnded(const TouchSet&, const Event*) {}
void GestureRecognizer::touchesCancelled(const TouchSet&, const Event*) {
    using S = GestureRecognizerState;
    if (state_ == S::Began || state_ == S::Changed)
        setState(S::Cancelled);
    else if (state_ == S::Possible)
        setState(S::Failed);
}

void GestureRecognizer::reset() {}

}  // namespace ui
