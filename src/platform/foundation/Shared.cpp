#include "platform/foundation/Shared.h"

#include <algorithm>
#include <vector>

namespace foundation {
namespace {
std::mutex& resetsMutex() {
    static std::mutex m;
    return m;
}
struct Registered {
    std::function<void()> reset;
    std::function<bool()> exists;  // empty: a reset of state, not of an instance
};
std::vector<Registered>& sharedResets() {
    static std::vector<Registered> resets;
    return resets;
}
std::vector<Registered> registeredSnapshot() {
    std::lock_guard lock(resetsMutex());
    return sharedResets();
}

// Rounds of releases at the orderly end: each further one releases what the teardown of the
// one before made again, which holds nothing yet; a chain longer than this is a cycle.
constexpr int kReleaseRounds = 8;
}  // namespace

void registerSharedReset(std::function<void()> reset) {
    registerSharedInstance(std::move(reset), {});
}

void registerSharedInstance(std::function<void()> reset, std::function<bool()> exists) {
    std::lock_guard lock(resetsMutex());
    sharedResets().push_back({std::move(reset), std::move(exists)});
}

void resetSharedInstances() {
    const auto resets = registeredSnapshot();
    for (auto it = resets.rbegin(); it != resets.rend(); ++it)
        it->reset();
}

void releaseSharedInstances() {
    for (int round = 0; round < kReleaseRounds; ++round) {
        resetSharedInstances();
        const auto registered = registeredSnapshot();
        if (std::none_of(registered.begin(), registered.end(),
                         [](const Registered& entry) { return entry.exists && entry.exists(); }))
            return;
    }
}

}  // namespace foundation
