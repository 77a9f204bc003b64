// libFuzzer program: recipes through the interpreter, chain assembly and static looks.
//   build/<preset>/fuzz/recipes_fuzz tests/fixtures/fuzz/recipes

#include "fuzz_sandbox.h"
#include "recipes_fuzz_entry.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Package folders are looked up in a throw-away sandbox, never the user's own.
    fuzzsupport::useThrowAwayDevice();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return recipesfuzz::recipesFuzzOneInput(data, size);
}
