// libFuzzer program: service answers read as the popular screens' pages.
//   build/<preset>/fuzz/feeds_fuzz tests/fixtures/fuzz/feeds

#include <cstdlib>

#include "app/share/LRVUser.h"
#include "feeds_fuzz_entry.h"
#include "fuzz_sandbox.h"
#include "platform/foundation/Shared.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::useThrowAwayDevice();
    // The stores observe the account: everything shared is made now and released by an
    // exit handler registered after it, which runs while the account's own storage exists.
    PopularDataManager::sharedManager();
    LRVCelebritiesDataManager::sharedManager();
    (void)LRVUser::objectsWithPrefix("");
    std::atexit(foundation::resetSharedInstances);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return feedsfuzz::feedsFuzzOneInput(data, size);
}
