// libFuzzer program: service JSON into the models and the mention renderer.
//   build/<preset>/fuzz/models_fuzz tests/fixtures/fuzz/models

#include "fuzz_sandbox.h"
#include "models_fuzz_entry.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Followed users are written to the object database and the account is read from the
    // keychain.
    fuzzsupport::useThrowAwayDevice();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return modelsfuzz::modelsFuzzOneInput(data, size);
}
