#include "platform/foundation/MemoryAtRest.h"

#include <malloc.h>

#include <atomic>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace foundation {
namespace {

struct Release {
    std::function<void()> release;
    bool spares = false;  // a keeper of spare memory, asked after the caches
};

struct RestReleases {
    std::mutex mutex;
    std::map<MemoryAtRest::Token, Release> releases;
    MemoryAtRest::Token next = 1;
    std::atomic<std::uint64_t> rests{0};
};

// Never destroyed: caches that live until the exit remove themselves from it then.
RestReleases& restReleases() {
    static auto* instance = new RestReleases;
    return *instance;
}

MemoryAtRest::Token addRelease(std::function<void()> release, bool spares) {
    RestReleases& r = restReleases();
    std::lock_guard lock(r.mutex);
    const MemoryAtRest::Token token = r.next++;
    r.releases.emplace(token, Release{std::move(release), spares});
    return token;
}

}  // namespace

MemoryAtRest::Token MemoryAtRest::add(std::function<void()> release) {
    return addRelease(std::move(release), false);
}

MemoryAtRest::Token MemoryAtRest::addSpares(std::function<void()> release) {
    return addRelease(std::move(release), true);
}

void MemoryAtRest::remove(Token token) {
    RestReleases& r = restReleases();
    std::lock_guard lock(r.mutex);
    r.releases.erase(token);
}

void MemoryAtRest::giveBack() {
    RestReleases& r = restReleases();
    std::vector<std::function<void()>> caches, spares;
    {
        std::lock_guard lock(r.mutex);
        for (const auto& [token, entry] : r.releases)
            (entry.spares ? spares : caches).push_back(entry.release);
    }
    // Outside the lock: a release may take a cache's own lock, and that cache may register. The
    // spares last: the pictures a cache lets go of are kept for the next of their size, and
    // would stay kept until the next rest.
    for (const auto& release : caches)
        release();
    for (const auto& release : spares)
        release();
    // What the caches freed sits in the allocator's heaps, mostly between blocks still in use,
    // where only a trim's walk over the free blocks finds whole pages to return.
    ::malloc_trim(0);
    r.rests.fetch_add(1, std::memory_order_relaxed);
}

std::uint64_t MemoryAtRest::restCount() {
    return restReleases().rests.load(std::memory_order_relaxed);
}

}  // namespace foundation
