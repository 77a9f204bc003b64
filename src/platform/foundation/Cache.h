/*
 * Keeps values in a hash map and their keys in a list ordered by use, so that lookup, reordering
 * and eviction need no scan. Each map entry holds the list position of its key, and each list node
 * names a key in the map; the two containers and totalCost_ therefore change together under one
 * mutex. Reads through objectForKey and writes through setObject move a key to the front, and
 * evictLocked takes keys from the back whenever an insertion or a new limit may have pushed the
 * cache over.
 */
#pragma once

#include <cstddef>
#include <list>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>

namespace foundation {

// An evicting key → value cache holding at most countLimit() entries, and entries whose costs
// (given with each) add up to at most totalCostLimit() (0: no limit, for either); the entry used
// least recently goes first. Safe to use from any thread.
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
        // Splicing moves the node without copying the key, and the stored position stays valid.
        recency_.splice(recency_.begin(), recency_, found->second.position);
        return found->second.value;
    }

    void setObject(Value value, const Key& key, std::size_t cost = 0) {
        std::lock_guard lock(mutex_);
        auto found = entries_.find(key);
        if (found != entries_.end()) {
            found->second.value = std::move(value);
            // The old cost is already part of the total, so subtracting it first cannot wrap below
            // zero.
            totalCost_ = totalCost_ - found->second.cost + cost;
            found->second.cost = cost;
            recency_.splice(recency_.begin(), recency_, found->second.position);
        } else {
            recency_.push_front(key);
            entries_.emplace(key, Entry{std::move(value), recency_.begin(), cost});
            totalCost_ += cost;
        }
        // The new entry is at the front and goes last, yet it is not exempt: with a cost limit of
        // 10, an entry of cost 12 pushes out all the others and then itself.
        evictLocked();
    }

    void removeObjectForKey(const Key& key) {
        std::lock_guard lock(mutex_);
        auto found = entries_.find(key);
        if (found == entries_.end())
            return;
        // The list node goes first because its position is stored in the map entry erased below.
        recency_.erase(found->second.position);
        totalCost_ -= found->second.cost;
        entries_.erase(found);
    }

    // Removes every entry whose value `drop` accepts; how many went.
    template <class Predicate>
    std::size_t removeObjectsIf(Predicate drop) {
        // The lock is held while drop runs and the mutex is not recursive, so drop must not call
        // back into this cache.
        std::lock_guard lock(mutex_);
        std::size_t removed = 0;
        for (auto it = recency_.begin(); it != recency_.end();) {
            auto found = entries_.find(*it);
            // The predicate gets a const view, so it cannot alter a value whose cost is already
            // counted.
            if (drop(std::as_const(found->second.value))) {
                totalCost_ -= found->second.cost;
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
        totalCost_ = 0;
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

    std::size_t totalCost() const {
        std::lock_guard lock(mutex_);
        return totalCost_;
    }
    std::size_t totalCostLimit() const {
        std::lock_guard lock(mutex_);
        return costLimit_;
    }
    void setTotalCostLimit(std::size_t limit) {
        std::lock_guard lock(mutex_);
        costLimit_ = limit;
        evictLocked();
    }

  private:
    struct Entry {
        Value value;
        typename std::list<Key>::iterator position;
        std::size_t cost = 0;
    };

    // The caller must hold mutex_. With a cost limit of 10 and costs 4, 5 and 3 from newest to
    // oldest, the total of 12 drops to 9 by removing the last. The loop ends at the latest when
    // the cache is empty, since count and total are then 0. Values are destroyed under the lock,
    // so their destructors must not use this cache either.
    void evictLocked() {
        while ((limit_ > 0 && entries_.size() > limit_) ||
               (costLimit_ > 0 && totalCost_ > costLimit_)) {
            auto last = entries_.find(recency_.back());
            totalCost_ -= last->second.cost;
            entries_.erase(last);
            recency_.pop_back();
        }
    }

    mutable std::mutex mutex_;
    std::size_t limit_;
    std::size_t costLimit_ = 0;
    std::size_t totalCost_ = 0;
    std::list<Key> recency_;  // most recent first
    std::unordered_map<Key, Entry, Hash> entries_;
};

}  // namespace foundation
