/*
 * Tracks the animations running on a layer and tells their callbacks when they stop. Both
 * addAnimation forms go through add, which stores the entry and schedules a main run loop timer
 * for its end; the timer calls finish, while early removal cancels it and goes through stopEntry.
 * entries_, serials_ and timers_ are parallel vectors, so an insertion or erasure in one must be
 * made in all three. Callbacks run after the lists are up to date, because they may add or remove
 * animations themselves.
 */
#include "platform/ui/Layer.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Transaction.h"
#include "platform/ui/View.h"

namespace ui {

double BasicAnimation::activeDuration() const {
    // A duration of 0.25 that autoreverses and repeats 3 times gives 1.5. A repeat count below 1,
    // including the default 0, still counts as one run.
    double once = duration * (autoreverses ? 2 : 1);
    // Returned before multiplying, since a zero duration times infinity would be NaN and not an
    // endless run.
    if (std::isinf(repeatCount))
        return kRepeatForever;
    return once * std::max(1.0, repeatCount);
}

void Layer::willChange() {
    // Must run before the new value is stored, while the old area can still be worked out. A layer
    // without an owner has nothing to redraw.
    if (owner_)
        owner_->damageSubtree();
}

void Layer::changed() {
    if (owner_)
        owner_->setNeedsDisplay();
}

Layer::~Layer() {
    for (auto id : timers_) {
        if (id)
            foundation::RunLoop::main().cancel(id);
    }
}

void Layer::addAnimation(BasicAnimation animation, const std::string& forKey) {
    double now = foundation::Clock::current().now();
    if (animation.beginTime <= 0)
        animation.beginTime = now;
    double total = animation.activeDuration();
    double begin = animation.beginTime;
    bool remove = animation.removedOnCompletion;
    add(forKey, std::move(animation), begin, total, remove);
}

void Layer::addAnimation(Transition transition, const std::string& forKey) {
    double now = foundation::Clock::current().now();
    if (transition.beginTime <= 0)
        transition.beginTime = now;
    double begin = transition.beginTime;
    double total = transition.duration;
    // A transition without a key gets the key "transition", so a second one replaces the first,
    // whereas basic animations without a key run side by side.
    add(forKey.empty() ? std::string("transition") : forKey, std::move(transition), begin, total,
        true);
}

void Layer::add(const std::string& key, Entry entry, double begin, double total, bool remove) {
    // The replaced animation's didStop(false) runs inside this call, before the new entry is in
    // the lists.
    if (!key.empty())
        removeAnimationForKey(key);
    // The timer carries a serial and not an index, because indexes shift when earlier entries are
    // erased.
    std::uint64_t serial = nextSerial_++;
    std::uint64_t timer = 0;
    // An endless animation gets no timer and keeps 0; it stays until it is removed.
    if (!std::isinf(total)) {
        double end = begin + total;
        Transaction::noteAnimationEnd(end);
        // The destructor cancels every timer, so `this` is alive when one fires.
        timer = foundation::RunLoop::main().schedule(end, [this, serial] { finish(serial); });
    }
    entries_.emplace_back(key, std::move(entry));
    serials_.push_back(serial);
    timers_.push_back(timer);
    (void)remove;
    changed();
}

void Layer::finish(std::uint64_t serial) {
    auto it = std::find(serials_.begin(), serials_.end(), serial);
    if (it == serials_.end())
        return;
    auto index = static_cast<std::size_t>(it - serials_.begin());
    // This timer has fired, so a later removal must not cancel its id.
    timers_[index] = 0;
    auto& entry = entries_[index];
    // Transitions are removed on completion; a basic animation may stay, and then has no timer and
    // no callback left.
    bool removeIt = true;
    if (auto* basic = std::get_if<BasicAnimation>(&entry.second))
        removeIt = basic->removedOnCompletion;
    std::function<void(bool)> didStop;
    std::visit(
        [&](auto& e) {
            didStop = std::move(e.didStop);
            // A moved-from std::function has an unspecified value, so it is emptied explicitly; an
            // entry that stays can't report its end twice.
            e.didStop = nullptr;
        },
        entry.second);
    if (removeIt) {
        entries_.erase(entries_.begin() + index);
        serials_.erase(serials_.begin() + index);
        timers_.erase(timers_.begin() + index);
    }
    changed();
    // Last, from a local copy: the callback may change the lists, and `entry` no longer refers to
    // a valid element after the erase.
    if (didStop)
        didStop(true);
}

void Layer::stopEntry(std::pair<std::string, Entry>& entry, bool finished) {
    std::function<void(bool)> didStop;
    std::visit(
        [&](auto& e) {
            didStop = std::move(e.didStop);
            e.didStop = nullptr;
        },
        entry.second);
    if (didStop)
        didStop(finished);
}

void Layer::removeAnimationForKey(const std::string& key) {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].first != key)
            continue;
        // Taken out of the vector first, so the callback in stopEntry works on a local entry and
        // sees lists without it.
        auto entry = std::move(entries_[i]);
        if (timers_[i])
            foundation::RunLoop::main().cancel(timers_[i]);
        entries_.erase(entries_.begin() + i);
        serials_.erase(serials_.begin() + i);
        timers_.erase(timers_.begin() + i);
        stopEntry(entry, false);
        return;
    }
}

void Layer::removeAllAnimations() {
    auto entries = std::move(entries_);
    for (auto id : timers_) {
        if (id)
            foundation::RunLoop::main().cancel(id);
    }
    entries_.clear();
    serials_.clear();
    timers_.clear();
    // The lists are already empty here, so an animation added by a callback is kept.
    for (auto& entry : entries)
        stopEntry(entry, false);
}

const BasicAnimation* Layer::animationForKey(const std::string& key) const {
    for (const auto& [k, e] : entries_) {
        // Gives null when the key belongs to a transition. The pointer is into entries_ and holds
        // only until the list changes.
        if (k == key)
            return std::get_if<BasicAnimation>(&e);
    }
    return nullptr;
}

const Transition* Layer::transitionForKey(const std::string& key) const {
    for (const auto& [k, e] : entries_) {
        if (k == key)
            return std::get_if<Transition>(&e);
    }
    return nullptr;
}

bool Layer::blocksInteraction() const {
    for (const auto& [k, e] : entries_) {
        if (auto* a = std::get_if<BasicAnimation>(&e); a && !a->allowsUserInteraction)
            return true;
    }
    return false;
}

std::vector<std::string> Layer::animationKeys() const {
    std::vector<std::string> keys;
    for (const auto& [k, e] : entries_) {
        if (!k.empty())
            keys.push_back(k);
    }
    return keys;
}

}  // namespace ui
