// The camera picture's fuzz corpus, run as an ordinary test: every input must go through
// the decoder and the square photo without a crash or a sanitizer report.

#include <gtest/gtest.h>

#include "../../../fuzz/shot_fuzz_entry.h"
#include "support/FuzzCorpus.h"
#include "support/TestFixture.h"

namespace {

class ShotFuzzCorpusTest : public testsupport::Fixture {};

TEST_F(ShotFuzzCorpusTest, EveryInputRunsCleanly) {
    testsupport::runFuzzCorpus("shot", shotfuzz::fuzzOneInput, 6);
}

}  // namespace
