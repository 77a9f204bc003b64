// The fuzz corpus of web pages, run as an ordinary test.

#include <gtest/gtest.h>

#include "../../../fuzz/html_fuzz_entry.h"
#include "support/FuzzCorpus.h"
#include "support/TestFixture.h"

namespace {

class FuzzCorpusTest : public testsupport::Fixture {};

TEST_F(FuzzCorpusTest, WebPages) {
    testsupport::runFuzzCorpus("html", htmlfuzz::fuzzOneInput, 6);
}

}  // namespace
