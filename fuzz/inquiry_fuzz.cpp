// libFuzzer program: the inquiry file into inquiry categories and their archive.
//   build/<preset>/fuzz/inquiry_fuzz tests/fixtures/fuzz/inquiry

#include "fuzz_sandbox.h"
#include "inquiry_fuzz_entry.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::useThrowAwayDevice();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return inquiryfuzz::inquiryFuzzOneInput(data, size);
}
