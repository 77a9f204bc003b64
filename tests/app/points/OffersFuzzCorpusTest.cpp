// The point offers answers' fuzz corpus, run as an ordinary test: every input must go
// through the offer readers and the app-install records without a crash or a sanitizer
// report.

#include <gtest/gtest.h>

#include "../../../fuzz/offers_fuzz_entry.h"
#include "support/FuzzCorpus.h"
#include "support/TestFixture.h"

namespace {

class OffersFuzzCorpusTest : public testsupport::Fixture {};

TEST_F(OffersFuzzCorpusTest, EveryInputRunsCleanly) {
    testsupport::runFuzzCorpus("offers", offersfuzz::fuzzOneInput, 5);
}

}  // namespace
