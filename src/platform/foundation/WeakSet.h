#pragma once

#include <algorithm>
#include <memory>
#include <vector>

namespace foundation {

// A set of weakly held objects: entries vanish when their object goes away. Iterate
// over snapshot(), so that members may add or remove themselves while being told.
template <class T>
class WeakSet {
  public:
    void add(const std::shared_ptr<T>& object) {
        if (!object || contains(object.get()))
            return;
        prune();
        entries_.push_back(object);
    }
    void remove(const T* object) {
        entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                      [&](const std::weak_ptr<T>& w) {
                                          auto p = w.lock();
                                          return !p || p.get() == object;
                                      }),
                       entries_.end());
    }
    bool contains(const T* object) const {
        return std::any_of(entries_.begin(), entries_.end(), [&](const std::weak_ptr<T>& w) {
            auto p = w.lock();
            return p && p.get() == object;
        });
    }
    // The live members, in the order they were added.
    std::vector<std::shared_ptr<T>> snapshot() const {
        std::vector<std::shared_ptr<T>> live;
        live.reserve(entries_.size());
        for (const auto& w : entries_) {
            if (auto p = w.lock())
                live.push_back(std::move(p));
        }
        return live;
    }
    std::size_t count() const { return snapshot().size(); }
    void clear() { entries_.clear(); }

  private:
    void prune() {
        entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                      [](const std::weak_ptr<T>& w) { return w.expired(); }),
                       entries_.end());
    }
    std::vector<std::weak_ptr<T>> entries_;
};

}  // namespace foundation
