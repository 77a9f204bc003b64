// The fuzz corpora of pictures and of the start fonts file, run as ordinary tests.

#include <gtest/gtest.h>

#include "../../../fuzz/image_fuzz_entry.h"
#include "../../../fuzz/startfonts_fuzz_entry.h"
#include "support/FuzzCorpus.h"

namespace {

TEST(FuzzCorpusTest, Pictures) {
    testsupport::runFuzzCorpus("image", imagefuzz::fuzzOneInput, 6);
}

TEST(FuzzCorpusTest, StartFonts) {
    testsupport::runFuzzCorpus("startfonts", startfontsfuzz::fuzzOneInput, 4);
}

}  // namespace
