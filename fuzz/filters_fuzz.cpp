// libFuzzer program: zip entries and archives, the filter list and the alert file.
//   build/<preset>/fuzz/filters_fuzz tests/fixtures/fuzz/filters

#include <cstdlib>
#include <filesystem>
#include <string>

#include "filters_fuzz_entry.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Archives are unpacked into a throw-away sandbox, never the user's own.
    std::string root = (std::filesystem::temp_directory_path() / "lirvane-fuzz-XXXXXX").string();
    if (mkdtemp(root.data()))
        setenv("LIRVANE_HOME", (root + "/home").c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return filtersfuzz::filtersFuzzOneInput(data, size);
}
