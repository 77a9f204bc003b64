#include "support/FuzzCorpus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "support/Fixtures.h"

namespace testsupport {

void runFuzzCorpus(const char* target, int (*fuzzOneInput)(const std::uint8_t*, std::size_t),
                   std::size_t atLeast) {
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(fixturePath(fs::path("fuzz") / target))) {
        if (entry.is_regular_file())
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    ASSERT_GE(files.size(), atLeast) << target;
    for (const auto& file : files) {
        SCOPED_TRACE(file.filename().string());
        std::ifstream in(file, std::ios::binary);
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                              std::istreambuf_iterator<char>());
        EXPECT_EQ(fuzzOneInput(bytes.data(), bytes.size()), 0);
    }
    // The empty input too, which the fuzz program always tries.
    EXPECT_EQ(fuzzOneInput(nullptr, 0), 0);
}

}  // namespace testsupport
