/*
 * Holds one process-wide record of switched-off mechanisms and two counters for each. The first
 * call to on, count or countOther builds it, reads the environment and registers the exit report.
 * After that the flags are only read and the counters are atomic, so threads may call in without a
 * lock.
 */
#include "platform/gpu/PoolSwitches.h"

#ifdef LIRVANE_POOL_SWITCHES

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace gpu::poolswitch {

namespace {

// Indexed by Mechanism, so the order must follow the enum: "maker" at 6 is Maker.
constexpr const char* kNames[kMechanisms] = {"spin",  "adaptive", "split",     "ring",
                                             "help",  "hurry",    "maker",     "giveway",
                                             "queueturn", "steps", "alone"};

struct State {
    std::array<bool, kMechanisms> off{};
    std::array<std::atomic<long>, kMechanisms> acted{};
    std::array<std::atomic<long>, kMechanisms> other{};
};

void print();

State& state() {
    // Never deleted, so a thread still counting during exit finds it alive.
    static State* s = [] {
        auto* made = new State();
        if (const char* list = std::getenv("LIRVANE_POOL_OFF")) {
            // Commas around list and name make whole names match; a space after a comma prevents
            // the match.
            const std::string all = std::string(",") + list + ",";
            for (int m = 0; m < kMechanisms; ++m)
                made->off[std::size_t(m)] =
                    all.find(std::string(",") + kNames[m] + ",") != std::string::npos;
        }
        std::atexit(print);
        return made;
    }();
    return *s;
}

void print() {
    State& s = state();
    std::fprintf(stderr, "pool:");
    for (int m = 0; m < kMechanisms; ++m)
        std::fprintf(stderr, " %s%s=%ld/%ld", s.off[std::size_t(m)] ? "-" : "", kNames[m],
                     s.acted[std::size_t(m)].load(), s.other[std::size_t(m)].load());
    std::fprintf(stderr, "\n");
}

}  // namespace

bool on(Mechanism m) {
    return !state().off[std::size_t(m)];
}

void count(Mechanism m, long n) {
    state().acted[std::size_t(m)].fetch_add(n, std::memory_order_relaxed);
}

void countOther(Mechanism m, long n) {
    state().other[std::size_t(m)].fetch_add(n, std::memory_order_relaxed);
}

}  // namespace gpu::poolswitch

#endif
