// libFuzzer program: URLs handed to the application and push payloads opened by the user.
//   build/<preset>/fuzz/urlscheme_fuzz tests/fixtures/fuzz/urlscheme

#include "fuzz_sandbox.h"
#include "urlscheme_fuzz_entry.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::useThrowAwayDevice();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return urlschemefuzz::urlSchemeFuzzOneInput(data, size);
}
