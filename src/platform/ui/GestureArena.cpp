#include "platform/ui/GestureArena.h"

#include <algorithm>

#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/View.h"

namespace ui {

using S = GestureRecognizerState;

namespace {

bool isActive(S s) {
    return s == S::Began || s == S::Changed;
}
bool isFinal(S s) {
    return s == S::Ended || s == S::Cancelled || s == S::Failed;
}

}  // namespace

GestureArena::~GestureArena() {
    for (auto& m : members_)
        m->setArena(nullptr);
}

GestureArena::Feed* GestureArena::feedOf(const Touch* touch) {
    for (auto& f : feeds_) {
        if (f.touch.get() == touch)
            return &f;
    }
    return nullptr;
}

bool GestureArena::isMember(const GestureRecognizer* r) const {
    return std::any_of(members_.begin(), members_.end(),
                       [&](const auto& m) { return m.get() == r; });
}

void GestureArena::began(const std::shared_ptr<Touch>& touch, const Event& event) {
    auto view = touch->view();
    std::vector<std::shared_ptr<GestureRecognizer>> candidates;
    for (View* v = view.get(); v; v = v->superviewPointer()) {
        for (auto& r : v->gestureRecognizers()) {
            if (r->isEnabled())
                candidates.push_back(r);
        }
    }
    if (feeds_.empty()) {
        // A new gesture: recognisers left waiting from the last one fail unless this
        // touch concerns them too (the second tap of a double tap).
        for (auto& m : std::vector<std::shared_ptr<GestureRecognizer>>(members_)) {
            bool again = std::find(candidates.begin(), candidates.end(), m) != candidates.end();
            if (m->state() == S::Possible && !m->isWaitingToRecognize() && !again)
                m->setState(S::Failed);
        }
        cleanup();
    }
    Feed feed{touch, {}};
    for (auto& r : candidates) {
        if (r->isWaitingToRecognize() || isFinal(r->state()))
            continue;
        if (auto d = r->delegate(); d && !d->gestureRecognizer(*r, *touch))
            continue;
        if (!isMember(r.get())) {
            members_.push_back(r);
            r->setArena(this);
        }
        feed.recognizers.push_back(r);
    }
    feeds_.push_back(feed);
    for (auto& w : feed.recognizers) {
        auto r = w.lock();
        if (!r || r->arena() != this || isFinal(r->state()) || r->isWaitingToRecognize())
            continue;
        r->trackTouches({touch});
        r->touchesBegan({touch}, &event);
    }
}

void GestureArena::moved(const std::shared_ptr<Touch>& touch, const Event& event) {
    auto* feed = feedOf(touch.get());
    if (!feed)
        return;
    auto list = feed->recognizers;
    for (auto& w : list) {
        auto r = w.lock();
        if (!r || r->arena() != this || isFinal(r->state()) || r->isWaitingToRecognize())
            continue;
        r->touchesMoved({touch}, &event);
    }
}

void GestureArena::ended(const std::shared_ptr<Touch>& touch, const Event& event) {
    auto* feed = feedOf(touch.get());
    if (!feed)
        return;
    auto list = feed->recognizers;
    for (auto& w : list) {
        auto r = w.lock();
        if (!r || r->arena() != this)
            continue;
        if (!isFinal(r->state()) && !r->isWaitingToRecognize())
            r->touchesEnded({touch}, &event);
        r->untrackTouches({touch});
    }
    feeds_.erase(std::remove_if(feeds_.begin(), feeds_.end(),
                                [&](const Feed& f) { return f.touch == touch; }),
                 feeds_.end());
    if (feeds_.empty())
        cleanup();
}

void GestureArena::cancelled(const std::shared_ptr<Touch>& touch, const Event& event) {
    auto* feed = feedOf(touch.get());
    if (!feed)
        return;
    auto list = feed->recognizers;
    for (auto& w : list) {
        auto r = w.lock();
        if (!r || r->arena() != this)
            continue;
        if (!isFinal(r->state()))
            r->touchesCancelled({touch}, &event);
        r->untrackTouches({touch});
    }
    feeds_.erase(std::remove_if(feeds_.begin(), feeds_.end(),
                                [&](const Feed& f) { return f.touch == touch; }),
                 feeds_.end());
    if (feeds_.empty())
        cleanup();
}

bool GestureArena::simultaneous(GestureRecognizer& a, GestureRecognizer& b) const {
    if (auto d = a.delegate(); d && d->gestureRecognizer(a, b))
        return true;
    if (auto d = b.delegate(); d && d->gestureRecognizer(b, a))
        return true;
    return false;
}

GestureArena::Decision GestureArena::requestBegin(GestureRecognizer& r) {
    // A control under the finger keeps its own single taps (the platform's rule): the
    // touched view is asked too when it is not the recogniser's own.
    for (auto& t : r.trackedTouches()) {
        auto v = t->view();
        if (v && v.get() != r.viewPointer() && !v->gestureRecognizerShouldBegin(r))
            return Decision::Fail;
    }
    for (auto& m : members_) {
        if (m.get() == &r)
            continue;
        if (isActive(m->state()) && !simultaneous(r, *m) && m->canPreventGestureRecognizer(r) &&
            r.canBePreventedByGestureRecognizer(*m)) {
            return Decision::Fail;
        }
    }
    bool wait = false;
    for (auto& other : r.failureRequirements()) {
        if (!isMember(other.get()))
            continue;
        auto s = other->state();
        if (s == S::Possible)
            wait = true;
        else if (s != S::Failed && s != S::Cancelled)
            return Decision::Fail;
    }
    return wait ? Decision::Wait : Decision::Proceed;
}

void GestureArena::stateChanged(GestureRecognizer& r) {
    auto keep = r.self<GestureRecognizer>();
    auto s = r.state();
    auto others = members_;
    if (s == S::Began || s == S::Ended) {
        {
            for (auto& m : others) {
                if (m.get() == &r || m->arena() != this || m->state() != S::Possible)
                    continue;
                auto req = m->failureRequirements();
                bool waitsOnR = std::any_of(req.begin(), req.end(),
                                            [&](const auto& x) { return x.get() == &r; });
                if (waitsOnR) {
                    if (m->isWaitingToRecognize())
                        m->resolvePending(false);
                    else
                        m->setState(S::Failed);
                    continue;
                }
                if (simultaneous(r, *m))
                    continue;
                if (r.canPreventGestureRecognizer(*m) && m->canBePreventedByGestureRecognizer(r)) {
                    m->setState(S::Failed);
                }
            }
            if (r.cancelsTouchesInView())
                cancelViewTouches(r);
        }
    } else if (s == S::Failed) {
        for (auto& m : others) {
            if (m.get() == &r || m->arena() != this || !m->isWaitingToRecognize())
                continue;
            auto req = m->failureRequirements();
            bool waitsOnR =
                std::any_of(req.begin(), req.end(), [&](const auto& x) { return x.get() == &r; });
            if (!waitsOnR)
                continue;
            bool stillPossible = std::any_of(req.begin(), req.end(), [&](const auto& x) {
                return isMember(x.get()) && x->state() == S::Possible;
            });
            if (!stillPossible)
                m->resolvePending(true);
        }
    }
    if (feeds_.empty())
        cleanup();
}

void GestureArena::cancelViewTouches(GestureRecognizer& r) {
    for (auto& t : TouchSet(r.trackedTouches())) {
        if (cancelledForViews_.count(t.get()))
            continue;
        cancelledForViews_.insert(t.get());
        if (auto v = t->view())
            v->touchesCancelled({t}, nullptr);
    }
}

void GestureArena::forget(GestureRecognizer* recognizer) {
    for (auto& f : feeds_) {
        f.recognizers.erase(std::remove_if(f.recognizers.begin(), f.recognizers.end(),
                                           [&](const auto& w) {
                                               auto p = w.lock();
                                               return !p || p.get() == recognizer;
                                           }),
                            f.recognizers.end());
    }
    auto it = std::find_if(members_.begin(), members_.end(),
                           [&](const auto& m) { return m.get() == recognizer; });
    if (it != members_.end()) {
        recognizer->setArena(nullptr);
        members_.erase(it);
    }
}

void GestureArena::cleanup() {
    if (inCleanup_)
        return;
    inCleanup_ = true;
    // Once every finger is up, recognisers that are done start afresh; those still
    // waiting (for more taps, or for another to fail) stay.
    for (auto& m : std::vector<std::shared_ptr<GestureRecognizer>>(members_)) {
        if (!isFinal(m->state()))
            continue;
        m->reset();
        m->resetState();
        forget(m.get());
    }
    inCleanup_ = false;
}

}  // namespace ui
