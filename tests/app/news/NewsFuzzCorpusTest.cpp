// The news fuzz corpus, run as an ordinary test: every input must go through the item
// parser, the archive and both sentence builders without a crash or a sanitizer report.

#include <gtest/gtest.h>

#include "../../../fuzz/news_fuzz_entry.h"
#include "app/service/LRVAccountTestSupport.h"
#include "support/FuzzCorpus.h"
#include "support/TestFixture.h"

namespace {

class NewsFuzzCorpusTest : public testsupport::Fixture {};

TEST_F(NewsFuzzCorpusTest, EveryInputRunsCleanly) {
    accounttest::becomeMember(2);
    testsupport::runFuzzCorpus("news", newsfuzz::fuzzOneInput, 7);
}

}  // namespace
