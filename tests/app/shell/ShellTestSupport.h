/*
 * Gives the shell's tests short access to the account signed in at the moment and to the calls the
 * outside kits recorded.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/service/LRVAccountManager.h"
#include "app/service/LRVAccountTestSupport.h"
#include "app/service/LRVMutableUserAccount.h"
#include "app/service/LRVUserAccount.h"
#include "platform/foundation/Json.h"
#include "platform/kits/KitRecorder.h"

namespace shelltest {

// Asks the manager anew at each call, so it follows a change of account.
inline LRVUserAccount& account() {
    return LRVAccountManager::currentAccount();
}

// The calls one outside kit received, as (call, arguments).
inline std::vector<kits::KitEvent> kitCalls(const std::string& kit) {
    return kits::KitRecorder::shared().events(kit);
}

// Compares the whole call name and keeps the recorded order; no match gives an empty vector.
inline std::vector<kits::KitEvent> kitCalls(const std::string& kit, const std::string& call) {
    std::vector<kits::KitEvent> found;
    for (auto& event : kits::KitRecorder::shared().events(kit)) {
        if (event.call == call)
            found.push_back(std::move(event));
    }
    return found;
}

}  // namespace shelltest
