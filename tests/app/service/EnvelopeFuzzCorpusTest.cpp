// The fuzz corpus of service answers, judged by their status envelope, run as an ordinary
// test.

#include <gtest/gtest.h>

#include "../../../fuzz/envelope_fuzz_entry.h"
#include "support/FuzzCorpus.h"
#include "support/TestFixture.h"

namespace {

class EnvelopeFuzzCorpusTest : public testsupport::Fixture {};

TEST_F(EnvelopeFuzzCorpusTest, EveryInputRunsCleanly) {
    testsupport::runFuzzCorpus("envelope", envelopefuzz::fuzzOneInput, 5);
}

}  // namespace
