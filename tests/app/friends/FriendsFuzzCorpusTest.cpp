// The friend-search fuzz corpus, run as an ordinary test: answers and scanned texts must
// go through the readers, rows and encoder without a crash or a sanitizer report.

#include <gtest/gtest.h>

#include "../../../fuzz/friends_fuzz_entry.h"
#include "support/FuzzCorpus.h"
#include "support/TestFixture.h"

namespace {

class FriendsFuzzCorpusTest : public testsupport::Fixture {};

TEST_F(FriendsFuzzCorpusTest, EveryInputRunsCleanly) {
    testsupport::runFuzzCorpus("friends", friendsfuzz::fuzzOneInput, 5);
}

}  // namespace
