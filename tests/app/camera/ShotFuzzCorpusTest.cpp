// The camera picture's fuzz corpus, run as an ordinary test: every input must go through
// the decoder and the square photo without a crash or a sanitizer report.

#include <gtest/gtest.h>

#include "../../../fuzz/shot_fuzz_entry.h"
#include "support/Fixtures.h"
#include "support/TestFixture.h"

namespace {

class ShotFuzzCorpusTest : public testsupport::Fixture {};

TEST_F(ShotFuzzCorpusTest, EveryInputRunsCleanly) {
    const auto files = testsupport::fixtureFiles("fuzz/shot");
    ASSERT_GE(files.size(), 6u);
    for (const auto& file : files) {
        SCOPED_TRACE(file.filename().string());
        const auto bytes = testsupport::fileBytes(file);
        EXPECT_EQ(shotfuzz::shotFuzzOneInput(bytes.data(), bytes.size()), 0);
    }
}

}  // namespace
