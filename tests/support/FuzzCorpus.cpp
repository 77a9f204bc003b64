/*
 * Replays a fuzz target's stored inputs inside a GoogleTest test, naming the input's file in each
 * failure.
 */
#include "support/FuzzCorpus.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/Fixtures.h"

namespace testsupport {

void runFuzzCorpus(const char* target, int (*fuzzOneInput)(const std::uint8_t*, std::size_t),
                   std::size_t atLeast) {
    const auto files = fixtureFiles(std::filesystem::path("fuzz") / target);
    // An empty folder would otherwise pass without running an input. The fatal assertion leaves
    // this function, not the calling test.
    ASSERT_GE(files.size(), atLeast) << target;
    for (const auto& file : files) {
        SCOPED_TRACE(file.filename().string());
        const auto bytes = fileBytes(file);
        EXPECT_EQ(fuzzOneInput(bytes.data(), bytes.size()), 0);
    }
    // The empty input too, which the fuzz program always tries.
    EXPECT_EQ(fuzzOneInput(nullptr, 0), 0);
}

}  // namespace testsupport
