// libFuzzer program: service JSON into the models and the mention renderer.
//   build/<preset>/fuzz/models_fuzz tests/fixtures/fuzz/models

#include <cstdlib>
#include <filesystem>
#include <string>

#include "models_fuzz_entry.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Followed users are written to the object database and the account is read from the
    // keychain: both go to a throw-away folder, never to the user's own.
    std::string root = (std::filesystem::temp_directory_path() / "lirvane-fuzz-XXXXXX").string();
    if (mkdtemp(root.data())) {
        setenv("LIRVANE_HOME", (root + "/home").c_str(), 1);
        setenv("LIRVANE_KEYCHAIN_DIR", (root + "/keychain").c_str(), 1);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return modelsfuzz::modelsFuzzOneInput(data, size);
}
