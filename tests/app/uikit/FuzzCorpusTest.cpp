// The fuzz corpora of URLs and query strings and of members' text (mentions, hashtags),
// run as ordinary tests.

#include <gtest/gtest.h>

#include "../../../fuzz/text_fuzz_entry.h"
#include "../../../fuzz/url_fuzz_entry.h"
#include "support/FuzzCorpus.h"

namespace {

TEST(FuzzCorpusTest, URLsAndQueryStrings) {
    testsupport::runFuzzCorpus("url", urlfuzz::fuzzOneInput, 5);
}

TEST(FuzzCorpusTest, MentionAndHashtagText) {
    testsupport::runFuzzCorpus("text", textfuzz::fuzzOneInput, 6);
}

}  // namespace
