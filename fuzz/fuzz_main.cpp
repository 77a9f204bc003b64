// The libFuzzer program of one target: built once per line of fuzz/targets, with
// LIRVANE_FUZZ_ENTRY naming the target's header and LIRVANE_FUZZ_NAMESPACE its namespace.
//   build/fuzz/fuzz/<name>_fuzz <scratch-corpus-dir> tests/fixtures/fuzz/<name>
// scripts/fuzz builds and runs them all.

#include <cstddef>
#include <cstdint>

#include "fuzz_sandbox.h"
#include LIRVANE_FUZZ_ENTRY

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Whatever a target writes (user defaults, the object database, the photo index, the
    // keychain) goes to a throw-away folder.
    fuzzsupport::useThrowAwayDevice();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return LIRVANE_FUZZ_NAMESPACE::fuzzOneInput(data, size);
}
