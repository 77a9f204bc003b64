#pragma once

#include <cstddef>
#include <list>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>

namespace foundation {

// An evicting key → value cache holding at most countLimit() entries (0: no limit); the
// entry used least recently goes first. Safe to use from any thread.
template <class Key, class Value, class Hash = std::hash<Key>>
class Cache {
  public:
    explicit Cache(std::size_t countLimit = 0) : limit_(countLimit) {}
    Cache(const Cache&) = delete;
    Cache& operator=(const Cache&) = delete;

    // The value, which becomes the most recently used; nullopt when absent.
    std::optional<Value> objectForKey(const Key& key) {
        std::lock_guard lock(mutex_);
        auto found = entries_.find(key);
        if (found == entries_.end())
            return std::nullopt;
        recency_.splice(recency_.begin(), recency_, found->second.position);
        return found->second.value;
    }

    void setObject(Value value, const Key& key) {
        std::lock_guard lock(mutex_);
        auto found = entries_.find(key);
        if (found != entries_.end()) {
            found->second.value = std::move(value);
            recency_.splice(recency_.begin(), recency_, found->second.position);
            return;
        }
        recency_.push_front(key);
        entries_.emplace(key, Entry{std::move(value), recency_.begin()});
        evictLocked();
    }

    void removeObjectForKey(const Key& key) {
        std::lock_guard lock(mutex_);
        auto found = entries_.find(key);
        if (found == entries_.end())
            return;
        recency_.erase(found->second.position);
        entries_.erase(found);
    }

    // Removes every entry whose value `drop` accepts; how many went.
    template <class Predicate>
    std::size_t removeObjectsIf(Predicate drop) {
        std::lock_guard lock(mutex_);
        std::size_t removed = 0;
        for (auto it = recency_.begin(); it != recency_.end();) {
            auto found = entries_.find(*it);
            if (drop(std::as_const(found->second.value))) {
                entries_.erase(found);
                it = recency_.erase(it);
                ++removed;
            } else {
                ++it;
            }
        }
        return removed;
    }

    void removeAllObjects() {
        std::lock_guard lock(mutex_);
        entries_.clear();
        recency_.clear();
    }

    std::size_t count() const {
        std::lock_guard lock(mutex_);
        return entries_.size();
    }

    std::size_t countLimit() const {
        std::lock_guard lock(mutex_);
        return limit_;
    }
    void setCountLimit(std::size_t limit) {
        std::lock_guard lock(mutex_);
        limit_ = limit;
        evictLocked();
    }

  private:
    struct Entry {
        Value value;
        typename std::list<Key>::iterator position;
    };

    void evictLocked() {
        while (limit_ > 0 && entries_.size() > limit_) {
            entries_.erase(recency_.back());
            recency_.pop_back();
        }
    }

    mutable std::mutex mutex_;
    std::size_t limit_;
    std::list<Key> recency_;  // most recent first
    std::unordered_map<Key, Entry, Hash> entries_;
};

}  // namespace foundation
