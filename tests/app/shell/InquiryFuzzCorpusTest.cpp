// The inquiry file's fuzz corpus, run as an ordinary test: every input must go through the
// inquiry categories and their archive without a crash or a sanitizer report.

#include <gtest/gtest.h>

#include "../../../fuzz/inquiry_fuzz_entry.h"
#include "support/FuzzCorpus.h"
#include "support/TestFixture.h"

namespace {

class InquiryFuzzCorpusTest : public testsupport::Fixture {};

TEST_F(InquiryFuzzCorpusTest, EveryInputRunsCleanly) {
    testsupport::runFuzzCorpus("inquiry", inquiryfuzz::fuzzOneInput, 6);
}

}  // namespace
