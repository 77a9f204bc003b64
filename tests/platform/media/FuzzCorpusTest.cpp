// The fuzz corpora of the media parsers (photo-library index, vCards), run as ordinary tests.

#include <gtest/gtest.h>

#include "../../../fuzz/photoindex_fuzz_entry.h"
#include "../../../fuzz/vcard_fuzz_entry.h"
#include "support/FuzzCorpus.h"
#include "support/TestFixture.h"

namespace {

class FuzzCorpusTest : public testsupport::Fixture {};

TEST_F(FuzzCorpusTest, PhotoLibraryIndex) {
    testsupport::runFuzzCorpus("photoindex", photoindexfuzz::fuzzOneInput, 4);
}

TEST_F(FuzzCorpusTest, VCards) {
    testsupport::runFuzzCorpus("vcard", vcardfuzz::fuzzOneInput, 5);
}

}  // namespace
