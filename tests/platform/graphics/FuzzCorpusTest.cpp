// The fuzz corpora of pictures (the general decoders', and the photo library's WebP and HEIC)
// and of the start fonts file, run as ordinary tests.

#include <gtest/gtest.h>

#include "../../../fuzz/heic_fuzz_entry.h"
#include "../../../fuzz/image_fuzz_entry.h"
#include "../../../fuzz/startfonts_fuzz_entry.h"
#include "../../../fuzz/webp_fuzz_entry.h"
#include "support/FuzzCorpus.h"

namespace {

TEST(FuzzCorpusTest, Pictures) {
    testsupport::runFuzzCorpus("image", imagefuzz::fuzzOneInput, 6);
}

TEST(FuzzCorpusTest, WebpPictures) {
    testsupport::runFuzzCorpus("webp", webpfuzz::fuzzOneInput, 5);
}

TEST(FuzzCorpusTest, HeicPictures) {
    testsupport::runFuzzCorpus("heic", heicfuzz::fuzzOneInput, 5);
}

TEST(FuzzCorpusTest, StartFonts) {
    testsupport::runFuzzCorpus("startfonts", startfontsfuzz::fuzzOneInput, 4);
}

}  // namespace
