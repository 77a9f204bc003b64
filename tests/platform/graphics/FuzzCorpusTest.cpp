// The fuzz corpus of pictures, run as an ordinary test.

#include <gtest/gtest.h>

#include "../../../fuzz/image_fuzz_entry.h"
#include "support/FuzzCorpus.h"

namespace {

TEST(FuzzCorpusTest, Pictures) {
    testsupport::runFuzzCorpus("image", imagefuzz::fuzzOneInput, 6);
}

}  // namespace
