#include "platform/foundation/Shared.h"

#include <vector>

namespace foundation {
namespace {
std::mutex& resetsMutex() {
    static std::mutex m;
    return m;
}
std::vector<std::function<void()>>& sharedResets() {
    static std::vector<std::function<void()>> resets;
    return resets;
}
}  // namespace

void registerSharedReset(std::function<void()> reset) {
    std::lock_guard lock(resetsMutex());
    sharedResets().push_back(std::move(reset));
}

void resetSharedInstances() {
    std::vector<std::function<void()>> resets;
    {
        std::lock_guard lock(resetsMutex());
        resets = sharedResets();
    }
    for (auto it = resets.rbegin(); it != resets.rend(); ++it)
        (*it)();
}

}  // namespace foundation
