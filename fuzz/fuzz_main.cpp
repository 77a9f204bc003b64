// The libFuzzer program of one target: built once per line of fuzz/targets, with
// LIRVANE_FUZZ_ENTRY naming the target's header and LIRVANE_FUZZ_NAMESPACE its namespace.
//   build/fuzz/fuzz/<name>_fuzz <scratch-corpus-dir> tests/fixtures/fuzz/<name>
// scripts/fuzz builds and runs them all.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include LIRVANE_FUZZ_ENTRY

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Whatever a target writes (user defaults, the object database, the photo index, the
    // keychain) goes to a throw-away folder, never to the user's own.
    std::string root = (std::filesystem::temp_directory_path() / "lirvane-fuzz-XXXXXX").string();
    if (mkdtemp(root.data())) {
        setenv("LIRVANE_HOME", (root + "/home").c_str(), 1);
        setenv("LIRVANE_KEYCHAIN_DIR", (root + "/keychain").c_str(), 1);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return LIRVANE_FUZZ_NAMESPACE::fuzzOneInput(data, size);
}
