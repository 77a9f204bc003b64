#include "platform/foundation/MemoryAtRest.h"

#include <malloc.h>

#include <atomic>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace foundation {
namespace {

struct RestReleases {
    std::mutex mutex;
    std::map<MemoryAtRest::Token, std::function<void()>> releases;
    MemoryAtRest::Token next = 1;
    std::atomic<std::uint64_t> rests{0};
};

// Never destroyed: caches that live until the exit remove themselves from it then.
RestReleases& restReleases() {
    static auto* instance = new RestReleases;
    return *instance;
}

}  // namespace

MemoryAtRest::Token MemoryAtRest::add(std::function<void()> release) {
    RestReleases& r = restReleases();
    std::lock_guard lock(r.mutex);
    const Token token = r.next++;
    r.releases.emplace(token, std::move(release));
    return token;
}

void MemoryAtRest::remove(Token token) {
    RestReleases& r = restReleases();
    std::lock_guard lock(r.mutex);
    r.releases.erase(token);
}

void MemoryAtRest::giveBack() {
    RestReleases& r = restReleases();
    std::vector<std::function<void()>> releases;
    {
        std::lock_guard lock(r.mutex);
        for (const auto& [token, release] : r.releases)
            releases.push_back(release);
    }
    // Outside the lock: a release may take a cache's own lock, and that cache may register.
    for (const auto& release : releases)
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
