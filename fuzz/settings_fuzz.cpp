// libFuzzer program: the server-driven settings file into the stored settings and records.
//   build/<preset>/fuzz/settings_fuzz tests/fixtures/fuzz/settings

#include "fuzz_sandbox.h"
#include "settings_fuzz_entry.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::useThrowAwayDevice();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return settingsfuzz::settingsFuzzOneInput(data, size);
}
