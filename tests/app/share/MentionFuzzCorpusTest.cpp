// The mention input's fuzz corpus, run as an ordinary test: every editing session keeps
// its recorded mentions on their names and writes a wire text that reads back.

#include <gtest/gtest.h>

#include "../../../fuzz/mention_fuzz_entry.h"
#include "support/FuzzCorpus.h"
#include "support/TestFixture.h"

namespace {

class MentionFuzzCorpusTest : public testsupport::Fixture {};

TEST_F(MentionFuzzCorpusTest, EveryEditingSessionKeepsMentionsOnTheirNames) {
    testsupport::runFuzzCorpus("mention", mentionfuzz::fuzzOneInput, 12);
}

}  // namespace
