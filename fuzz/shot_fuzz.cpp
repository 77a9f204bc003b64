// libFuzzer program: camera and library pictures into the camera's square photo.
//   build/<preset>/fuzz/shot_fuzz tests/fixtures/fuzz/shot

#include "fuzz_sandbox.h"
#include "shot_fuzz_entry.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::useThrowAwayDevice();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return shotfuzz::shotFuzzOneInput(data, size);
}
