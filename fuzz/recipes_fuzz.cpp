// libFuzzer program: recipes through the interpreter, chain assembly and static looks.
//   build/<preset>/fuzz/recipes_fuzz tests/fixtures/fuzz/recipes

#include <cstdlib>
#include <filesystem>
#include <string>

#include "recipes_fuzz_entry.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string root = (std::filesystem::temp_directory_path() / "lirvane-fuzz-XXXXXX").string();
    if (mkdtemp(root.data()))
        setenv("LIRVANE_HOME", (root + "/home").c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return recipesfuzz::recipesFuzzOneInput(data, size);
}
