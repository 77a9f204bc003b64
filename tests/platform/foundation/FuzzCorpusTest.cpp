// The fuzz corpora of the foundation's parsers, run as ordinary tests.

#include <gtest/gtest.h>

#include "../../../fuzz/archive_fuzz_entry.h"
#include "../../../fuzz/format_fuzz_entry.h"
#include "../../../fuzz/json_fuzz_entry.h"
#include "support/FuzzCorpus.h"
#include "support/TestFixture.h"

namespace {

class FuzzCorpusTest : public testsupport::Fixture {};

// Each case pairs a corpus name with the fuzz entry of the same parser. The two must agree,
// because inputs collected for one parser hardly exercise another.
TEST_F(FuzzCorpusTest, Json) {
    testsupport::runFuzzCorpus("json", jsonfuzz::fuzzOneInput, 6);
}

TEST_F(FuzzCorpusTest, ArchivesAndUserDefaults) {
    testsupport::runFuzzCorpus("archive", archivefuzz::fuzzOneInput, 6);
}

TEST_F(FuzzCorpusTest, Format) {
    testsupport::runFuzzCorpus("format", formatfuzz::fuzzOneInput, 4);
}

}  // namespace
