#include "platform/foundation/Shared.h"

#include <vector>

namespace foundation {
namespace {
std::mutex& registryMutex() {
    static std::mutex m;
    return m;
}
std::vector<std::function<void()>>& registry() {
    static std::vector<std::function<void()>> resets;
    return resets;
}
}  // namespace

void registerSharedReset(std::function<void()> reset) {
    std::lock_guard lock(registryMutex());
    registry().push_back(std::move(reset));
}

void resetSharedInstances() {
    std::vector<std::function<void()>> resets;
    {
        std::lock_guard lock(registryMutex());
        resets = registry();
    }
    for (auto it = resets.rbegin(); it != resets.rend(); ++it)
        (*it)();
}

}  // namespace foundation
