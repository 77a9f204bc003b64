// The filter fuzz corpus, run as an ordinary test: every input must go through the entry
// checks, the unpacking, the list models and merge and the alert checks without a crash
// or a sanitizer report.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

#include "../../../fuzz/filters_fuzz_entry.h"
#include "support/Fixtures.h"
#include "support/TestFixture.h"

namespace {

namespace fs = std::filesystem;

class FiltersFuzzCorpusTest : public testsupport::Fixture {};

std::vector<fs::path> corpus() {
    return testsupport::fixtureFiles("fuzz/filters");
}

TEST_F(FiltersFuzzCorpusTest, EveryInputRunsCleanly) {
    const auto files = corpus();
    ASSERT_GE(files.size(), 12u);
    for (const auto& file : files) {
        SCOPED_TRACE(file.filename().string());
        const auto bytes = testsupport::fileBytes(file);
        EXPECT_EQ(filtersfuzz::filtersFuzzOneInput(bytes.data(), bytes.size()), 0);
    }
    EXPECT_EQ(filtersfuzz::filtersFuzzOneInput(nullptr, 0), 0);
}

// The corpus's archives come from another zip writer than the tests' own: only the plain
// pack unpacks.
TEST_F(FiltersFuzzCorpusTest, OnlyThePlainArchiveUnpacks) {
    for (const auto& file : corpus()) {
        if (file.extension() != ".zip")
            continue;
        SCOPED_TRACE(file.filename().string());
        const auto out = sandbox() / "out" / file.stem();
        fs::create_directories(out);
        const bool unpacked =
            kits::ZipArchive::unzipFileAtPath(file, out, "pack", kits::ZipLimits{});
        if (file.stem() == "zip-pack") {
            EXPECT_TRUE(unpacked);
            EXPECT_EQ(fs::file_size(out / "pack/11/normal/b.png"), 100u);
        } else if (file.stem() != "zip-bomb") {  // the bomb is within the default limits
            EXPECT_FALSE(unpacked);
        }
    }
}

}  // namespace
