// The popular screens' fuzz corpus, run as an ordinary test: every input must go through
// the page parsers, the official lists and the mention merge without a crash or a
// sanitizer report.

#include <gtest/gtest.h>

#include "../../../fuzz/feeds_fuzz_entry.h"
#include "app/service/LRVUser.h"
#include "support/FuzzCorpus.h"
#include "support/TestFixture.h"

namespace {

class FeedsFuzzCorpusTest : public testsupport::Fixture {};

TEST_F(FeedsFuzzCorpusTest, EveryInputRunsCleanly) {
    testsupport::runFuzzCorpus("feeds", feedsfuzz::fuzzOneInput, 8);
    // The mention answer was merged on the way: its first user counts as mentioned.
    EXPECT_FALSE(LRVUser::objectForPrimaryKey("1"));
    EXPECT_TRUE(LRVUser::objectForPrimaryKey("2"));
}

}  // namespace
