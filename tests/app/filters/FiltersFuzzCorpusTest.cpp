// The filter fuzz corpus, run as an ordinary test: every input must go through the entry
// checks, the unpacking, the list models and merge and the alert checks without a crash
// or a sanitizer report.

#include <gtest/gtest.h>

#include <vector>

#include "../../../fuzz/filters_fuzz_entry.h"
#include "support/Fixtures.h"
#include "support/FuzzCorpus.h"
#include "support/TestFixture.h"

namespace {

namespace fs = std::filesystem;

class FiltersFuzzCorpusTest : public testsupport::Fixture {};

std::vector<fs::path> corpus() {
    return testsupport::fixtureFiles("fuzz/filters");
}

TEST_F(FiltersFuzzCorpusTest, EveryInputRunsCleanly) {
    testsupport::runFuzzCorpus("filters", filtersfuzz::fuzzOneInput, 12);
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
