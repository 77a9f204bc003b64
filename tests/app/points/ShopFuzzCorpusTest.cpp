// The shop answers' fuzz corpus, run as an ordinary test: every input must go through the
// product and shop readers without a crash or a sanitizer report.

#include <gtest/gtest.h>

#include "../../../fuzz/shop_fuzz_entry.h"
#include "support/FuzzCorpus.h"
#include "support/TestFixture.h"

namespace {

class ShopFuzzCorpusTest : public testsupport::Fixture {};

TEST_F(ShopFuzzCorpusTest, EveryInputRunsCleanly) {
    testsupport::runFuzzCorpus("shop", shopfuzz::fuzzOneInput, 5);
}

}  // namespace
